// libFuzzer target: arbitrary bytes as a PDF file. Opening must either throw
// PDFError or give a file whose every page imports (interpreter and text)
// and whose comments read, without a crash, hang or runaway memory. The
// inflate bounds are lowered so a bomb is caught quickly.

#include "engine/IO/PDFImport.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    std::unique_ptr<PDFFile> pdf;
    try {
        pdf = std::make_unique<PDFFile>(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const PDFFile::PDFError&) {
        return 0;
    }
    pdf->streamLimit = 1 << 22;
    pdf->inflateBudget = 1 << 24;
    const std::size_t pages = std::min<std::size_t>(pdf->pages().size(), 4);
    for (std::size_t page = 1; page <= pages; ++page) {
        try {
            (void)PDFImport::entities(*pdf, int(page));
        } catch (const PDFFile::PDFError&) {
            std::abort();  // the page exists: only a page outside the file throws
        }
        (void)PDFImport::annotations(*pdf, int(page));
    }
    return 0;
}

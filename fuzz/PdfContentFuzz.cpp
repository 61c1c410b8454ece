// libFuzzer target: arbitrary bytes as a page's content stream and as a
// ToUnicode CMap. The interpreter runs them against a small file holding a
// self-invoking form and a font, within a small budget.

#include "engine/IO/PDFImport.h"

#include <cstdint>
#include <string>

namespace {

zorva::PDFFile& pdfContentFixture() {
    static zorva::PDFFile pdf(
        "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
        "2 0 obj << /Type /Pages /Kids [3 0 R] >> endobj\n"
        "3 0 obj << /Type /Page /Resources << /XObject << /F1 4 0 R >> /Font << /T 5 0 R >> "
        "/Properties << /L << /Name (Walls) >> >> >> >> endobj\n"
        "4 0 obj << /Subtype /Form /Length 15 /Resources << /XObject << /F1 4 0 R >> >> >>\nstream\n"
        "0 0 m 1 1 l S\n/F1 Do\nendstream endobj\n"
        "5 0 obj << /Subtype /Type0 >> endobj\n");
    return pdf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    PDFFile& pdf = pdfContentFixture();
    const auto& page = pdf.pages().at(0);
    std::vector<Entity> out;
    PDFImport::Budget budget;
    budget.operators = 100'000;
    budget.entities = 10'000;
    PDFImport::run(bytes, page.resources, pdf, {}, page.mediaBox, {}, out, 0, budget);
    const PDFImport::FontMap font = PDFImport::readCMap(bytes, 1);
    (void)PDFImport::decodeText(bytes.substr(0, 64), &font);
    return 0;
}

// libFuzzer target for the repairing reader and the journal replay: any
// bytes must repair into a document or fail with an exception; never crash,
// hang or leak. The closing of a cut-off text runs on its own too.

#include "engine/IO/DocumentHistory.h"
#include "engine/IO/ZorvaFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zorva::ZorvaFile::repairTruncatedJSON(bytes);
    try {
        auto repaired = zorva::ZorvaFile::recover(bytes);
        // What a repair gives must save and read back.
        zorva::ZorvaFile::decode(zorva::ZorvaFile::encode(repaired.first));
    } catch (const std::exception&) {
    }
    static const std::filesystem::path journal =
        std::filesystem::temp_directory_path() / ("zorva-recovery-fuzz-" + std::to_string(::getpid()) + ".zorvajournal");
    {
        std::ofstream out(journal, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    try {
        zorva::DocumentJournal::recover(journal);
    } catch (const std::exception&) {
    }
    std::error_code ec;
    std::filesystem::remove(journal, ec);
    return 0;
}

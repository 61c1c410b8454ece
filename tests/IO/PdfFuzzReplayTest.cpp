// The inputs the PDF reader's fuzz target once failed on, run again.

#include "fuzz/PdfFuzz.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace zorva {
namespace {

TEST(PdfFuzzReplayTest, KeptInputsRunClean) {
    const std::filesystem::path folder = std::filesystem::path(ZORVA_TEST_DATA) / "pdf-fuzz";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path().filename();
        ++count;
    }
    EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace zorva

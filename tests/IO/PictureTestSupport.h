#pragma once
// Fixtures and outside checkers shared by the picture tests.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace zorva::PictureTest {

inline std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(ZORVA_TEST_DATA) / "pictures" / name;
}

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

inline bool toolInstalled(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A folder of this process for files outside programs read.
inline std::filesystem::path scratchFile(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("zorva-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// The samples of a binary PGM or PPM with maxval 255 as the fixture script
// writes it ("P5\n<w> <h>\n255\n"), read here without the decoder under test.
struct PNMFixture {
    int width = 0, height = 0, channels = 1;
    std::vector<std::uint8_t> samples;
};
inline PNMFixture readPNMFixture(const std::filesystem::path& file) {
    const auto bytes = readBytes(file);
    PNMFixture out;
    out.channels = bytes.at(1) == '6' ? 3 : 1;
    std::size_t at = 2;
    int numbers[3] = {0, 0, 0};
    for (int& n : numbers) {
        while (bytes.at(at) < '0' || bytes.at(at) > '9') ++at;
        while (bytes.at(at) >= '0' && bytes.at(at) <= '9') n = n * 10 + (bytes.at(at++) - '0');
    }
    out.width = numbers[0];
    out.height = numbers[1];
    out.samples.assign(bytes.begin() + std::ptrdiff_t(at + 1), bytes.end());
    return out;
}

}  // namespace zorva::PictureTest

// libFuzzer target: arbitrary bytes as a ZIP archive. The reader must either
// throw ZipError or return entries; every name it returns is either refused
// by safeRelativePath or made into a path that stays inside its folder, and
// the entries survive a write and read.

#include "engine/IO/ZipArchive.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkName(const std::string& name) {
    auto safe = zorva::ZipArchive::safeRelativePath(name);
    if (!safe) return;
    const std::string& p = *safe;
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string::npos || p.find('\0') != std::string::npos) std::abort();
    std::size_t at = 0;
    while (at <= p.size()) {
        std::size_t slash = p.find('/', at);
        if (slash == std::string::npos) slash = p.size();
        if (p.compare(at, slash - at, "..") == 0 && slash - at == 2) std::abort();
        at = slash + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    std::vector<ZipArchive::Entry> entries;
    try {
        entries = ZipArchive::read(std::span(data, size), std::size_t(1) << 26);
    } catch (const ZipArchive::ZipError&) {
        return 0;
    }
    for (const auto& e : entries) checkName(e.name);
    if (ZipArchive::read(ZipArchive::write(entries)) != entries) std::abort();
    return 0;
}

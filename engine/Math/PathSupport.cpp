#include "engine/Math/PathSupport.h"

#include "engine/Math/TextScan.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace zorva::PathSupport {

namespace {


// Byte length of the first user-perceived character, or 0 when ICU cannot say.
std::size_t firstClusterLength(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (!iterator || U_FAILURE(status)) return 0;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) return 0;
    iterator->setText(ut, status);
    int32_t end = U_SUCCESS(status) ? iterator->next() : 0;
    utext_close(ut);
    return end > 0 ? static_cast<std::size_t>(end) : 0;
}

bool startsWithDrive(std::string_view path) {
    if (path.size() < 2) return false;
    // Common case without ICU: an ASCII letter, a colon, and no combining mark
    // after the colon (a mark would make the colon part of another character).
    bool plainNext = path.size() == 2 || static_cast<unsigned char>(path[2]) < 0x80;
    if (isAsciiLetter(path[0]) && path[1] == ':' && plainNext) return true;
    int32_t offset = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(path.data()), offset, static_cast<int32_t>(path.size()), c);
    if (c < 0 || !(U_GET_GC_MASK(c) & U_GC_L_MASK)) return false;
    std::size_t cluster = firstClusterLength(path);
    // The colon must be the whole second character: "é:" yes, "é:\u0301" no.
    if (cluster == 0 || cluster >= path.size() || path[cluster] != ':') return false;
    std::size_t second = firstClusterLength(path.substr(cluster));
    return second == 1;
}

}  // namespace

bool isAbsolute(std::string_view path) {
    if (path.empty()) return false;
    char first = path.front();
    if (first == '/' || first == '\\' || first == '~') return true;
    return startsWithDrive(path);
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

std::string expandHome(std::string_view typed) {
    std::string text(typed);
    // "~" and "~/..." only; another user's "~name" is left as typed.
    if (text == "~" || text.starts_with("~/")) {
        if (std::string home = homeFolder(); !home.empty()) text = home + text.substr(1);
    }
    return text;
}

namespace {

// "<$variable>/Velquara Zorva Tool", else "<home>/<fallback>/Velquara Zorva Tool".
std::optional<std::filesystem::path> xdgApplicationFolder(const char* variable, const char* fallback) {
    namespace fs = std::filesystem;
    fs::path base;
    const char* xdg = std::getenv(variable);
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const std::string homeText = homeFolder();
        if (homeText.empty() || !fs::path(homeText).is_absolute()) return std::nullopt;
        base = fs::path(homeText) / fallback;
    }
    return base / "Velquara Zorva Tool";
}

}  // namespace

std::optional<std::filesystem::path> applicationDataFolder() { return xdgApplicationFolder("XDG_DATA_HOME", ".local/share"); }

std::optional<std::filesystem::path> applicationCacheFolder() { return xdgApplicationFolder("XDG_CACHE_HOME", ".cache"); }

}  // namespace zorva::PathSupport

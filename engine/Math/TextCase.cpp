#include "engine/Math/TextCase.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <memory>

namespace zorva::TextCase {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

using CaseFunction = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// Runs one ICU UTF-8 case mapping; on any ICU failure the text is returned as
// it came, so a bad byte never loses a name.
std::string mapCase(std::string_view text, CaseFunction function, uint32_t options) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, void (*)(UCaseMap*)> map(ucasemap_open("", options, &status), ucasemap_close);
    if (U_FAILURE(status)) return std::string(text);
    std::string out(text.size() + 8, '\0');
    status = U_ZERO_ERROR;
    int32_t length = function(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                              static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(length), '\0');
        status = U_ZERO_ERROR;
        length = function(map.get(), out.data(), length, text.data(), static_cast<int32_t>(text.size()), &status);
    }
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

int32_t foldCase(const UCaseMap* map, char* dest, int32_t capacity, const char* src, int32_t length, UErrorCode* status) {
    return ucasemap_utf8FoldCase(map, dest, capacity, src, length, status);
}

}  // namespace

std::string upper(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (auto& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return out;
    }
    return mapCase(text, ucasemap_utf8ToUpper, 0);
}

std::string lower(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (auto& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return out;
    }
    return mapCase(text, ucasemap_utf8ToLower, 0);
}

std::string folded(std::string_view text) {
    if (isAscii(text)) return lower(text);
    return mapCase(text, foldCase, U_FOLD_CASE_DEFAULT);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
            if (x != y) return false;
        }
        return true;
    }
    return folded(a) == folded(b);
}

}  // namespace zorva::TextCase

#include "engine/Math/Utf8.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace zorva::Utf8 {

std::u32string codePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    int32_t i = 0;
    const auto n = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    while (i < n) {
        UChar32 c = 0;
        U8_NEXT(text.data(), i, n, c);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

void append(std::string& out, char32_t c) {
    char buf[4];
    int32_t len = 0;
    UBool error = false;
    U8_APPEND(buf, len, 4, static_cast<UChar32>(c), error);
    if (error)
        out += "\xEF\xBF\xBD";
    else
        out.append(buf, static_cast<std::size_t>(len));
}

std::string fromCodePoints(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) append(out, c);
    return out;
}

bool isValid(std::string_view text) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const auto remaining = static_cast<std::int32_t>(std::min<std::size_t>(n - i, 4));
        std::int32_t j = 0;
        UChar32 c;
        U8_NEXT(p + i, j, remaining, c);
        if (c < 0) return false;
        i += static_cast<std::size_t>(j);
    }
    return true;
}

}  // namespace zorva::Utf8

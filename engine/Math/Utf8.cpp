#include "engine/Math/Utf8.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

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

namespace {

// The length of the valid sequence starting at `i`, or 0.
std::size_t utf8SequenceAt(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    std::size_t extra = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) extra = 1;
    else if (c == 0xE0) extra = 2, lo = 0xA0;
    else if (c == 0xED) extra = 2, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) extra = 2;
    else if (c == 0xF0) extra = 3, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) extra = 3;
    else if (c == 0xF4) extra = 3, hi = 0x8F;
    else return 0;
    if (i + extra >= s.size()) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
    }
    return extra + 1;
}

}  // namespace

std::optional<std::size_t> firstInvalid(std::string_view text) {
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
        const std::size_t len = utf8SequenceAt(text, i);
        if (len == 0) return i;
        i += len;
    }
    return std::nullopt;
}

bool isValid(std::string_view text) { return !firstInvalid(text); }

std::string clipped(std::string_view text, std::size_t limit) {
    std::size_t at = 0;
    for (std::size_t count = 0; at < text.size(); ++count) {
        if (count == limit) return std::string(text.substr(0, at)) + "\u2026";
        // A byte that begins no valid sequence counts as one character.
        at += std::max<std::size_t>(utf8SequenceAt(text, at), 1);
    }
    return std::string(text);
}


std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        std::size_t width = 0;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f') width = 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) width = 2;
        else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
            width = 3;
        if (width == 0) {
            ++i;
            continue;
        }
        out.push_back(text.substr(start, i - start));
        i += width;
        start = i;
    }
    out.push_back(text.substr(start));
    return out;
}

static bool utf8IsAsciiText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII text needs no segmentation beyond its one two-byte cluster, CR LF.
std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
    std::vector<std::size_t> bounds;
    bounds.reserve(text.size() + 1);
    if (utf8IsAsciiText(text)) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (i == 0 || text[i - 1] != '\r' || text[i] != '\n') bounds.push_back(i);
        bounds.push_back(text.size());
        return bounds;
    }

    if (text.size() < static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        // One iterator per thread: creating it loads the break rules.
        thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::BreakIterator> created(
                icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
            return U_SUCCESS(status) ? std::move(created) : nullptr;
        }();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UText, UText* (*)(UText*)> utext(
            utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), utext_close);
        if (iterator && U_SUCCESS(status)) {
            iterator->setText(utext.get(), status);
            if (U_SUCCESS(status)) {
                for (int32_t p = iterator->first(); p != icu::BreakIterator::DONE; p = iterator->next())
                    bounds.push_back(static_cast<std::size_t>(p));
                if (!bounds.empty() && bounds.front() == 0 && bounds.back() == text.size()) return bounds;
                bounds.clear();
            }
        }
    }

    // Without ICU's rules, every code point (or stray byte) is a character.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int64_t>(text.size());
    for (int64_t i = 0; i < length;) {
        bounds.push_back(static_cast<std::size_t>(i));
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        (void)c;
    }
    bounds.push_back(text.size());
    return bounds;
}

std::string repaired(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const std::uint8_t c = static_cast<std::uint8_t>(in[i]);
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        int need;
        std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) need = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k <= std::size_t(need); ++k) {
            if (i + k >= in.size()) break;
            const std::uint8_t d = static_cast<std::uint8_t>(in[i + k]);
            if (k == 1 ? (d < lo || d > hi) : (d < 0x80 || d > 0xBF)) break;
        }
        if (k == std::size_t(need) + 1) out.append(in.data() + i, k);
        else out += "\xEF\xBF\xBD";
        i += k;
    }
    return out;
}

}  // namespace zorva::Utf8

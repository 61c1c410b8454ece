#include "engine/Model/FormulaText.h"

#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"

#include <unicode/bytestream.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace zorva::Constraints {

// The text is cut into grapheme clusters, the characters a user sees, so an
// accent typed as a combining mark stays with its letter and "é" never counts
// as "e" followed by something else. Candidates are compared lower-cased and
// in canonical composition (NFC), so "é" typed precomposed or as e + U+0301
// is the same name.

namespace {

bool isAsciiFormula(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Letters, digits of any script and "_", judged by the cluster's first
// scalar, as for an identifier's own characters.
bool isIdentifierCharacter(std::string_view cluster) {
    if (cluster == "_") return true;
    const auto* bytes = reinterpret_cast<const uint8_t*>(cluster.data());
    const auto length = static_cast<int64_t>(cluster.size());
    int64_t i = 0;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Lower case in canonical composition; on a normaliser failure the lower-cased
// text alone, which still compares correctly for composed input.
std::string comparableIdentifier(std::string_view text) {
    std::string lowered = TextCase::lower(text);
    if (isAsciiFormula(lowered)) return lowered;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || lowered.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return lowered;
    std::string out;
    icu::StringByteSink<std::string> sink(&out);
    nfc->normalizeUTF8(0, icu::StringPiece(lowered.data(), static_cast<int32_t>(lowered.size())), sink, nullptr,
                       status);
    return U_SUCCESS(status) ? out : lowered;
}

bool equalsLowerAsciiIdentifier(std::string_view window, std::string_view lowered) {
    if (window.size() != lowered.size()) return false;
    for (std::size_t i = 0; i < window.size(); ++i) {
        char c = window[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != lowered[i]) return false;
    }
    return true;
}

}  // namespace

std::string replaceIdentifier(std::string_view text, std::string_view identifier, std::string_view replacement) {
    if (text.empty()) return {};
    if (identifier.empty()) return std::string(text);

    const std::string loweredIdentifier = TextCase::lower(identifier);
    const std::size_t k = Utf8::graphemeBoundaries(loweredIdentifier).size() - 1;
    if (k == 0) return std::string(text);
    const std::string wanted = comparableIdentifier(identifier);
    const bool wantedIsAscii = isAsciiFormula(wanted);

    const std::vector<std::size_t> bounds = Utf8::graphemeBoundaries(text);
    const std::size_t n = bounds.size() - 1;
    auto cluster = [&](std::size_t i) { return text.substr(bounds[i], bounds[i + 1] - bounds[i]); };
    std::vector<bool> identifierCharacter(n);
    for (std::size_t i = 0; i < n; ++i) identifierCharacter[i] = isIdentifierCharacter(cluster(i));

    auto matchesAt = [&](std::size_t i) {
        if (i + k > n) return false;
        if (i > 0 && identifierCharacter[i - 1]) return false;
        if (i + k < n && (identifierCharacter[i + k] || cluster(i + k) == "(")) return false;
        const std::string_view window = text.substr(bounds[i], bounds[i + k] - bounds[i]);
        // Lower-casing ASCII gives ASCII, which only an ASCII name can equal.
        if (isAsciiFormula(window)) return wantedIsAscii && equalsLowerAsciiIdentifier(window, wanted);
        return comparableIdentifier(window) == wanted;
    };

    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < n;) {
        if (matchesAt(i)) {
            out.append(replacement);
            i += k;
        } else {
            out.append(cluster(i));
            ++i;
        }
    }
    return out;
}

}  // namespace zorva::Constraints

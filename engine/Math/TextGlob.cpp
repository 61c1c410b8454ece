// The wildcard matcher works on user-perceived characters, so "?" takes an
// "é" written as e plus a combining accent as one character. It fills a table
// of pattern prefix by name prefix instead of recursing, so several stars
// against a long name cost one cell per pair of positions and never more, and
// no name is long enough to exhaust the stack.

#include "engine/Math/TextGlob.h"

#include "engine/Math/TextCase.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace zorva::SettingsCommands {

namespace {

bool isPlainAsciiPattern(std::string_view text) {
    // "\r\n" is one user-perceived character, so a carriage return leaves the
    // byte-per-character shortcut.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; });
}

// User-perceived characters of a UTF-8 text, each as its own UTF-8 text.
std::vector<std::string> patternCharacters(const std::string& text) {
    std::vector<std::string> out;
    if (isPlainAsciiPattern(text)) {
        for (char c : text) out.emplace_back(1, c);
        return out;
    }
    const icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    auto add = [&](int32_t start, int32_t length) {
        std::string piece;
        icu::UnicodeString(u, start, length).toUTF8String(piece);
        out.push_back(std::move(piece));
    };
    if (U_FAILURE(status) || !it) {
        // Without break data, code points are the next best unit.
        for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) add(i, u.moveIndex32(i, 1) - i);
        return out;
    }
    it->setText(u);
    for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        add(start, end - start);
    return out;
}

}  // namespace

bool glob(std::string_view pattern, std::string_view name) {
    const std::vector<std::string> p = patternCharacters(TextCase::lower(pattern));
    const std::vector<std::string> t = patternCharacters(TextCase::lower(name));
    // previous[j]: the pattern so far matches the first j characters of the name.
    std::vector<char> previous(t.size() + 1, 0), row(t.size() + 1, 0);
    previous[0] = 1;
    for (const std::string& c : p) {
        for (std::size_t j = 0; j <= t.size(); ++j) {
            if (c == "*")
                row[j] = previous[j] || (j > 0 && row[j - 1]);
            else
                row[j] = j > 0 && previous[j - 1] && (c == "?" || c == t[j - 1]);
        }
        std::swap(previous, row);
    }
    return previous[t.size()] != 0;
}

}  // namespace zorva::SettingsCommands

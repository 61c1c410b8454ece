// List markers of text paragraphs.

#include "engine/Drafting/TextLists.h"

#include "engine/Math/TextScan.h"

#include <vector>

namespace zorva::TextLists {

namespace {

constexpr std::string_view kBullet = "\xE2\x80\xA2";  // U+2022

bool isListGap(char c) { return c == ' ' || c == '\t'; }


}  // namespace

std::string_view strip(std::string_view p) {
    if (p.starts_with(kBullet) && p.size() > kBullet.size() && isListGap(p[kBullet.size()]))
        return p.substr(kBullet.size() + 1);
    std::size_t digits = 0;
    while (digits < p.size() && isAsciiDigit(p[digits])) ++digits;
    if (digits > 0 && digits + 1 < p.size() && p[digits] == '.' && isListGap(p[digits + 1]))
        return p.substr(digits + 2);
    if (p.size() >= 3 && isAsciiLetter(p[0]) && p[1] == '.' && isListGap(p[2])) return p.substr(3);
    return p;
}

std::string letters(std::int64_t counter, bool upper) {
    if (counter < 1) return std::to_string(counter);
    std::string out;
    std::uint64_t n = std::uint64_t(counter) - 1;
    for (;;) {
        out.insert(out.begin(), char((upper ? 'A' : 'a') + n % 26));
        if (n <= 25) break;
        n = n / 26 - 1;
    }
    return out;
}

std::string apply(std::string_view content, Style style, std::int64_t start) {
    const bool paragraphCodes = content.find("\\P") != std::string_view::npos;
    std::string text(content);
    for (std::size_t at = 0; (at = text.find("\\P", at)) != std::string::npos;) text.replace(at, 2, "\n");
    std::vector<std::string> out;
    std::int64_t counter = start;
    for (std::string_view paragraph : splitText(text, '\n', true)) {
        const std::string_view rest = strip(paragraph);
        if (style == Style::off || trimBlanks(rest).empty()) {
            out.emplace_back(rest);
            continue;
        }
        std::string marker;
        switch (style) {
        case Style::bullet: marker = std::string(kBullet) + " "; break;
        case Style::number: marker = std::to_string(counter) + ". "; break;
        case Style::letter: marker = letters(counter, false) + ". "; break;
        case Style::upperLetter: marker = letters(counter, true) + ". "; break;
        case Style::off: break;
        }
        out.push_back(marker + std::string(rest));
        // Past the largest counter the numbering stops rather than overflows.
        if (counter < INT64_MAX) ++counter;
    }
    return joinTexts(out, paragraphCodes ? "\\P" : "\n");
}

}  // namespace zorva::TextLists

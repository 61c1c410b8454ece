// Decoding and encoding formatted-text codes. Both directions read whole
// characters: a code letter is the one character after the backslash, and a
// caret code consumes the character after the caret, whatever its length in
// UTF-8.

#include "engine/Math/TextScan.h"
#include "engine/Render/TextCodes.h"

#include "engine/Math/Utf8.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace zorva {

namespace {

using Utf8::append;
using Utf8::codePoints;

bool isSeparator(char32_t c) { return c == U'/' || c == U'#' || c == U'^'; }

int hexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9') return int(c - U'0');
    if (c >= U'a' && c <= U'f') return int(c - U'a') + 10;
    if (c >= U'A' && c <= U'F') return int(c - U'A') + 10;
    return -1;
}


constexpr std::string_view kBullet = "•";

// CR LF and the two characters "\P" become line feeds.
std::string unifyBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'P') {
            out += '\n';
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> out;
    while (true) {
        const auto cut = text.find('\n');
        out.emplace_back(text.substr(0, cut));
        if (cut == std::string_view::npos) return out;
        text.remove_prefix(cut + 1);
    }
}

// The number of a list line before its tab: "•", digits or one letter, then
// "." or ")".
bool isListNumber(std::string_view s) {
    if (s == kBullet) return true;
    if (s.size() < 2 || (s.back() != '.' && s.back() != ')')) return false;
    const auto body = s.substr(0, s.size() - 1);
    if (body.size() == 1 && isAsciiLetter(body[0])) return true;
    return std::all_of(body.begin(), body.end(), isAsciiDigit);
}

template <class T>
std::string joined(const std::vector<T>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

}  // namespace

namespace TextStacks {

std::vector<Run> runs(std::string_view text) {
    std::vector<Run> out;
    std::string plain;
    auto flush = [&] {
        if (!plain.empty()) out.push_back({Run::Plain{std::move(plain)}});
        plain.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'S') {
            const auto semi = text.find(';', i + 2);
            if (semi != std::string_view::npos) {
                const auto content = text.substr(i + 2, semi - i - 2);
                const auto sep = content.find_first_of("/#^");
                if (sep != std::string_view::npos) {
                    flush();
                    out.push_back({Run::Stack{std::string(content.substr(0, sep)), std::string(content.substr(sep + 1)), content[sep]}});
                    i = semi + 1;
                    continue;
                }
            }
            plain += "\\S";
            i += 2;
            continue;
        }
        plain += text[i++];
    }
    flush();
    return out;
}

namespace {

bool isStackWordChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool isStackSeparator(char c) { return c == '/' || c == '#' || c == '^'; }

}  // namespace

std::string autoStack(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const bool startsRun = text[i] >= '0' && text[i] <= '9' &&
                               (i == 0 || !(isStackWordChar((unsigned char)text[i - 1]) || text[i - 1] == '\\' ||
                                            text[i - 1] == '.' || isStackSeparator(text[i - 1])));
        if (!startsRun) {
            out += text[i++];
            continue;
        }
        std::size_t upperEnd = i;
        while (upperEnd < text.size() && text[upperEnd] >= '0' && text[upperEnd] <= '9') ++upperEnd;
        std::size_t lowerEnd = upperEnd + 1;
        while (lowerEnd < text.size() && text[lowerEnd] >= '0' && text[lowerEnd] <= '9') ++lowerEnd;
        const bool fraction = upperEnd < text.size() && isStackSeparator(text[upperEnd]) && lowerEnd > upperEnd + 1 &&
                              (lowerEnd == text.size() || !(isStackWordChar((unsigned char)text[lowerEnd]) ||
                                                            isStackSeparator(text[lowerEnd])));
        if (fraction) {
            out += "\\S";
            out += text.substr(i, lowerEnd - i);
            out += ';';
            i = lowerEnd;
        } else {
            out += text.substr(i, upperEnd - i);
            i = upperEnd;
        }
    }
    return out;
}

std::string unstack(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const Run& run : runs(text)) {
        if (const auto* plain = run.asPlain()) {
            out += plain->text;
        } else if (const auto* stack = run.asStack()) {
            out += stack->upper;
            out += stack->separator;
            out += stack->lower;
        }
    }
    return out;
}

}  // namespace TextStacks

namespace MTextCodes {

std::string decode(std::string_view content) {
    const std::u32string s = codePoints(content);
    const std::size_t n = s.size();
    std::string out;
    out.reserve(content.size());
    std::size_t i = 0;
    while (i < n) {
        const char32_t c = s[i];
        if (c == U'^') {
            if (i + 1 >= n) {
                out += '^';
                ++i;
                continue;
            }
            switch (s[i + 1]) {
            case U' ': out += '^'; break;
            case U'I': out += '\t'; break;
            case U'J':
            case U'M': out += '\n'; break;
            default: break;
            }
            i += 2;
            continue;
        }
        if (c == U'{' || c == U'}') {
            ++i;
            continue;
        }
        if (c != U'\\' || i + 1 >= n) {
            append(out, c);
            ++i;
            continue;
        }
        const char32_t code = s[i + 1];
        switch (code) {
        case U'P':
        case U'X': out += '\n'; i += 2; break;
        case U'~': out += ' '; i += 2; break;
        case U'\\':
        case U'{':
        case U'}': append(out, code); i += 2; break;
        case U'L': case U'l': case U'O': case U'o': case U'K': case U'k': case U'N': i += 2; break;
        case U'f': case U'F': case U'H': case U'W': case U'Q': case U'T': case U'A': case U'C': case U'c': case U'p': {
            // The switch's value runs to the next ";" (to the end without one).
            std::size_t j = i + 2;
            while (j < n && s[j] != U';') ++j;
            i = std::min(n, j + 1);
            break;
        }
        case U'U': {
            bool read = false;
            if (n - i >= 7 && s[i + 2] == U'+') {
                int value = 0;
                bool hex = true;
                for (std::size_t k = 3; k < 7 && hex; ++k) {
                    const int d = hexDigit(s[i + k]);
                    hex = d >= 0;
                    value = value * 16 + std::max(d, 0);
                }
                if (hex && value < 0x110000 && (value < 0xD800 || value > 0xDFFF)) {
                    append(out, static_cast<char32_t>(value));
                    i += 7;
                    read = true;
                }
            }
            if (!read) {
                out += 'U';  // "+XXXX" follows as plain text
                i += 2;
            }
            break;
        }
        case U'M': i = std::min(n, i + 8); break;  // "\M+" and five more characters
        case U'S': {
            std::string upper, lower;
            char32_t separator = 0;
            std::size_t j = i + 2;
            while (j < n && s[j] != U';') {
                if (s[j] == U'\\' && j + 1 < n) {
                    append(separator ? lower : upper, s[j + 1]);
                    j += 2;
                    continue;
                }
                if (!separator && isSeparator(s[j])) {
                    separator = s[j];
                    if (separator == U'^' && j + 1 < n && s[j + 1] == U' ') ++j;
                    ++j;
                    continue;
                }
                append(separator ? lower : upper, s[j]);
                ++j;
            }
            i = std::min(n, j + 1);
            if (separator) {
                out += "\\S";
                out += upper;
                append(out, separator);
                out += lower;
                out += ';';
            } else {
                out += upper;
            }
            break;
        }
        default: append(out, code); i += 2; break;
        }
    }

    auto lines = splitLines(unifyBreaks(out));
    for (auto& line : lines) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string number = line.substr(0, tab);
        if (!isListNumber(number)) continue;
        if (number.back() == ')') number.back() = '.';
        line = number + " " + line.substr(tab + 1);
    }
    return joined(lines, "\n");
}

std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        case '^': out += "^ "; break;
        case '\t': out += "^I"; break;
        default: out += c;
        }
    }
    return out;
}

std::string escapeStackPart(std::string_view part) {
    std::string out;
    out.reserve(part.size());
    for (char c : part) {
        if (std::string_view("/#^;\\{}").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

std::string encodeRuns(std::string_view line) {
    if (line.find("\\S") == std::string_view::npos) return escape(line);
    std::string out;
    for (const auto& run : TextStacks::runs(line)) {
        if (const auto* plain = run.asPlain()) {
            out += escape(plain->text);
        } else if (const auto* stack = run.asStack()) {
            out += "\\S";
            out += escapeStackPart(stack->upper);
            out += stack->separator == '^' ? std::string("^ ") : std::string(1, stack->separator);
            out += escapeStackPart(stack->lower);
            out += ';';
        }
    }
    return out;
}

std::string listParagraphCode(double indent) {
    const std::string n = num(indent);
    return "\\pxi-" + n + ",l" + n + ",t" + n + ";";
}

std::optional<std::pair<std::string, std::string>> listItem(std::string_view line) {
    std::size_t end = 0;
    if (line.starts_with(kBullet)) {
        end = kBullet.size();
    } else if (!line.empty() && isAsciiDigit(line[0])) {
        while (end < line.size() && isAsciiDigit(line[end])) ++end;
        if (end >= line.size() || line[end] != '.') return std::nullopt;
        ++end;
    } else if (line.size() >= 2 && isAsciiLetter(line[0]) && line[1] == '.') {
        end = 2;
    } else {
        return std::nullopt;
    }
    if (end >= line.size() || (line[end] != ' ' && line[end] != '\t')) return std::nullopt;
    return std::pair{std::string(line.substr(0, end)), std::string(line.substr(end + 1))};
}

std::vector<std::string> paragraphs(std::string_view text) { return splitLines(unifyBreaks(text)); }

std::string encode(std::string_view content, double listIndent) {
    std::vector<std::string> out, group;
    auto close = [&] {
        if (group.empty()) return;
        out.push_back("{" + listParagraphCode(listIndent) + joined(group, "\\P") + "}");
        group.clear();
    };
    for (const auto& line : paragraphs(content)) {
        if (auto item = listItem(line)) {
            group.push_back(escape(item->first) + "^I" + encodeRuns(item->second));
        } else {
            close();
            out.push_back(encodeRuns(line));
        }
    }
    close();
    return joined(out, "\\P");
}

std::string num(double value) {
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::round(value)) {
        const long long whole = static_cast<long long>(value);
        return std::to_string(whole);  // -0 prints as "0"
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", value);
    std::string text = buf;
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

}  // namespace MTextCodes
}  // namespace zorva

// The formatting that governs an MText string as a whole: the codes standing
// before its first content. "{\fArial|b1;\H2.5x;Room}" is Arial, bold, 2.5
// times the base height. Codes are recognised along the whole string, so a
// code anywhere marks the string as formatted and no code argument is ever
// read as content.

#include "engine/IO/DxfExtras.h"

#include "engine/IO/DxfWriterText.h"
#include "engine/Math/Utf8.h"

namespace zorva {

namespace {

// A whole decimal integer (no blanks), or nothing.
std::optional<std::int64_t> mtfInteger(const std::string& text) {
    if (text.empty() || dxfTrim(text).size() != text.size()) return std::nullopt;
    return dxfDecimal(text);
}

void mtfApply(MTextFormat& f, char32_t code, const std::string& argument) {
    switch (code) {
    case U'f':
    case U'F': {
        std::vector<std::string> pieces;
        std::size_t start = 0;
        while (start <= argument.size()) {
            const std::size_t bar = argument.find('|', start);
            const std::string piece = argument.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            if (!piece.empty()) pieces.push_back(piece);
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        if (pieces.empty()) return;
        f.font = code == U'f' ? pieces[0] : DXFFonts::family(pieces[0]);
        for (std::size_t k = 1; k < pieces.size(); ++k) {
            if (pieces[k] == "b1") f.bold = true;
            if (pieces[k] == "i1") f.italic = true;
        }
        return;
    }
    case U'H':
        if (!argument.empty() && (argument.back() == 'x' || argument.back() == 'X')) {
            f.height = dxfNumber(std::string_view(argument).substr(0, argument.size() - 1));
            f.heightRelative = true;
        } else {
            f.height = dxfNumber(argument);
        }
        return;
    case U'W':
    case U'T': {
        std::string_view a = argument;
        if (!a.empty() && a.back() == 'x') a.remove_suffix(1);
        (code == U'W' ? f.widthFactor : f.tracking) = dxfNumber(a);
        return;
    }
    case U'Q': f.oblique = dxfNumber(argument); return;
    case U'C':
        if (const auto n = mtfInteger(argument))
            f.color = *n == 256 ? ColorRef::byLayer() : *n == 0 ? ColorRef::byBlock() : ColorRef::aci(dxfNarrow(*n, 7));
        return;
    case U'c':
        if (const auto n = mtfInteger(argument))
            f.color = ColorRef::rgb(static_cast<std::uint8_t>(*n & 0xFF), static_cast<std::uint8_t>((*n >> 8) & 0xFF),
                                    static_cast<std::uint8_t>((*n >> 16) & 0xFF));
        return;
    default: return;  // \A, \p and \S set nothing
    }
}

bool mtfTakesArgument(char32_t c) {
    switch (c) {
    case U'f': case U'F': case U'H': case U'W': case U'Q': case U'T': case U'C': case U'c': case U'A': case U'p':
    case U'S':
        return true;
    default: return false;
    }
}

}  // namespace

void hashAppend(Hasher& h, const MTextFormat& v) {
    hashAppend(h, v.font);
    hashAppend(h, v.bold);
    hashAppend(h, v.italic);
    hashAppend(h, v.underline);
    hashAppend(h, v.overline);
    hashAppend(h, v.strike);
    hashAppend(h, v.height);
    hashAppend(h, v.heightRelative);
    hashAppend(h, v.widthFactor);
    hashAppend(h, v.oblique);
    hashAppend(h, v.tracking);
    hashAppend(h, v.color);
    hashAppend(h, v.hasFormatting);
}

namespace MTextFormatting {

MTextFormat leading(std::string_view text) {
    MTextFormat f;
    if (text.find_first_of("\\{}") == std::string_view::npos) return f;
    const std::u32string s = Utf8::codePoints(text);
    const std::size_t n = s.size();
    bool done = false;
    std::size_t i = 0;
    while (i < n) {
        const char32_t c = s[i];
        if (c == U'{') {
            f.hasFormatting = true;
            ++i;
            continue;
        }
        if (c == U'}') {
            f.hasFormatting = true;
            done = true;
            ++i;
            continue;
        }
        if (c != U'\\' || i + 1 >= n) {
            done = true;
            ++i;
            continue;
        }
        const char32_t code = s[i + 1];
        switch (code) {
        case U'P': case U'X': case U'~': case U'\\': case U'{': case U'}':
            done = true;
            i += 2;
            continue;
        case U'U':
            done = true;
            i += 7;
            continue;
        case U'L': case U'O': case U'K':
            f.hasFormatting = true;
            if (!done) (code == U'L' ? f.underline : code == U'O' ? f.overline : f.strike) = true;
            i += 2;
            continue;
        default: break;
        }
        if (mtfTakesArgument(code)) {
            std::size_t j = i + 2;
            while (j < n && s[j] != U';') ++j;
            const std::string argument = Utf8::fromCodePoints(std::u32string_view(s).substr(i + 2, j - i - 2));
            i = j + 1;
            f.hasFormatting = true;
            if (code == U'S') done = true;  // stacked text is content
            else if (!done) mtfApply(f, code, argument);
            continue;
        }
        f.hasFormatting = true;  // \N and any other code: no setting, the run goes on
        i += 2;
    }
    return f;
}

std::string encode(std::string_view text, const std::optional<std::string>& font, bool bold, bool italic,
                   bool underline, const std::optional<ColorRef>& color, bool strike) {
    std::string prefix;
    if (font || bold || italic) {
        prefix += "\\f" + font.value_or("Arial");
        prefix += bold ? "|b1" : "|b0";
        prefix += italic ? "|i1" : "|i0";
        prefix += "|c0|p34;";
    }
    if (color) {
        if (const auto* aci = color->asAci()) {
            prefix += "\\C" + std::to_string(aci->index) + ";";
        } else if (const auto* rgb = color->asRgb()) {
            prefix += "\\c" + std::to_string(rgb->r + 256 * rgb->g + 65536 * rgb->b) + ";";
        }
    }
    if (underline) prefix += "\\L";
    if (strike) prefix += "\\K";
    const std::string escaped = DXFWriter::mtextEscape(text);
    if (prefix.empty()) return escaped;
    return "{" + prefix + escaped + "}";
}

}  // namespace MTextFormatting
}  // namespace zorva

// Laying out text in the stroke font: glyph lookup (with accents composed
// from canonical decompositions), measuring, wrapping and placing strokes.

#include "engine/Render/StrokeFont.h"

#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace zorva::StrokeFont {

namespace {

using Strokes = std::vector<std::vector<Vec2>>;

std::optional<double> readNumber(std::string_view text) {
    double v = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    while (true) {
        const auto cut = text.find(sep);
        if (auto piece = text.substr(0, cut); !piece.empty()) out.push_back(piece);
        if (cut == std::string_view::npos) return out;
        text.remove_prefix(cut + 1);
    }
}

Strokes parseStrokes(std::string_view text) {
    Strokes out;
    for (auto piece : split(text, '|')) {
        std::vector<Vec2> stroke;
        for (auto point : split(piece, ' ')) {
            const auto xy = split(point, ',');
            if (xy.size() != 2) continue;
            auto x = readNumber(xy[0]), y = readNumber(xy[1]);
            if (x && y) stroke.push_back({*x, *y});
        }
        if (stroke.size() >= 2) out.push_back(std::move(stroke));
    }
    return out;
}

// Parsed once; a function-local static is initialised thread-safely.
const std::unordered_map<std::string_view, Glyph>& parsed() {
    static const auto map = [] {
        std::unordered_map<std::string_view, Glyph> m;
        for (const auto& row : table()) m.emplace(row.character, Glyph{row.width, parseStrokes(row.strokes)});
        return m;
    }();
    return map;
}

using Utf8::codePoints;

std::string utf8(char32_t c) {
    char buf[4];
    int32_t len = 0;
    UBool error = false;
    U8_APPEND(buf, len, 4, static_cast<UChar32>(c), error);
    if (error) return "\xEF\xBF\xBD";
    return std::string(buf, static_cast<std::size_t>(len));
}

// The canonical decomposition (NFD) of a text as code points.
std::u32string decomposed(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !nfd) return codePoints(text);
    const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const auto result = nfd->normalize(source, status);
    if (U_FAILURE(status)) return codePoints(text);
    std::string out;
    result.toUTF8String(out);
    return codePoints(out);
}

bool isCombiningMark(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

void replaceAllIgnoringAsciiCase(std::string& text, std::string_view code, std::string_view by) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool match = i + code.size() <= text.size();
        for (std::size_t k = 0; match && k < code.size(); ++k)
            match = std::tolower(static_cast<unsigned char>(text[i + k])) == std::tolower(static_cast<unsigned char>(code[k]));
        if (match) {
            out += by;
            i += code.size();
        } else {
            out += text[i++];
        }
    }
    text = std::move(out);
}

}  // namespace

const Glyph& missing() {
    static const Glyph box{5, {{{0, 0}, {0, 9}, {5, 9}, {5, 0}, {0, 0}}}};
    return box;
}

std::vector<std::vector<Vec2>> accent(char32_t mark, double width, double top) {
    const double c = width / 2, t = top + 1;
    switch (mark) {
    case 0x300: return {{{c + 0.7, t}, {c - 0.9, t + 1.6}}};
    case 0x301: return {{{c - 0.7, t}, {c + 0.9, t + 1.6}}};
    case 0x302: return {{{c - 1.4, t}, {c, t + 1.5}, {c + 1.4, t}}};
    case 0x303: return {{{c - 2, t + 0.5}, {c - 1, t + 1.3}, {c + 1, t + 0.5}, {c + 2, t + 1.3}}};
    case 0x304: return {{{c - 1.5, t + 0.8}, {c + 1.5, t + 0.8}}};
    case 0x306: return {{{c - 1.4, t + 1.4}, {c - 0.7, t}, {c + 0.7, t}, {c + 1.4, t + 1.4}}};
    case 0x307: return {{{c, t + 0.3}, {c, t + 1.1}}};
    case 0x308: return {{{c - 1.2, t + 0.4}, {c - 1.2, t + 1.2}}, {{c + 1.2, t + 0.4}, {c + 1.2, t + 1.2}}};
    case 0x30A: return {{{c - 0.7, t}, {c + 0.7, t}, {c + 0.7, t + 1.4}, {c - 0.7, t + 1.4}, {c - 0.7, t}}};
    case 0x30C: return {{{c - 1.4, t + 1.5}, {c, t}, {c + 1.4, t + 1.5}}};
    case 0x326: return {{{c, -0.8}, {c - 0.5, -2}}};
    case 0x327:
    case 0x328: return {{{c, 0}, {c + 1, -1}, {c - 0.5, -2}}};
    default: return {};
    }
}

Glyph glyph(std::string_view character) {
    const auto& map = parsed();
    if (auto it = map.find(character); it != map.end()) return it->second;
    const auto points = decomposed(character);
    if (points.size() < 2) return missing();
    const std::string base = utf8(points[0]);
    auto it = map.find(base);
    if (it == map.end()) return missing();
    Glyph out = it->second;
    double top = 6;
    bool any = false;
    for (const auto& stroke : out.strokes)
        for (Vec2 p : stroke) {
            top = any ? std::max(top, p.y) : p.y;
            any = true;
        }
    // The dot of "i" and "j" gives way to the accent, which then sits where
    // it would on any other lower-case letter.
    const bool dotted = base == "i" || base == "j";
    if (dotted) top = 6;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const char32_t mark = points[k];
        if (dotted && mark >= 0x300 && mark <= 0x314)
            std::erase_if(out.strokes, [](const std::vector<Vec2>& s) {
                return std::all_of(s.begin(), s.end(), [](Vec2 p) { return p.y > 7; });
            });
        for (auto& s : accent(mark, out.width, top)) out.strokes.push_back(std::move(s));
    }
    return out;
}

std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    int32_t i = 0;
    const auto n = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    while (i < n) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(text.data(), i, n, c);
        // Marks that follow a base belong to its glyph.
        while (i < n) {
            int32_t j = i;
            UChar32 m = 0;
            U8_NEXT(text.data(), j, n, m);
            if (m < 0 || !isCombiningMark(static_cast<char32_t>(m))) break;
            i = j;
        }
        out.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

double advance(std::string_view character) { return glyph(character).width + letterGap; }

double lineWidth(std::string_view line) {
    if (line.empty()) return 0;
    double w = 0;
    for (auto c : characters(line)) w += advance(c);
    return w - letterGap;
}

std::string stripFormatting(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '{' || ch == '}') continue;
        if (ch != '\\' || i + 1 >= text.size()) {
            out += ch;
            continue;
        }
        const char code = text[i + 1];
        if (code == '\\' || code == '{' || code == '}') {
            out += code;
            ++i;
        } else if (std::string_view("LlOoKk").find(code) != std::string_view::npos) {
            ++i;
        } else if (std::string_view("fFHhCcTtQqWwAap").find(code) != std::string_view::npos) {
            const auto semi = text.find(';', i + 2);
            if (semi == std::string_view::npos) out += ch;  // kept; the letter is read next
            else i = semi;
        } else if (code == 'S') {
            const auto semi = text.find(';', i + 2);
            if (semi == std::string_view::npos) {
                out += ch;
            } else {
                std::string stack(text.substr(i + 2, semi - i - 2));
                std::replace(stack.begin(), stack.end(), '^', '/');
                std::replace(stack.begin(), stack.end(), '#', '/');
                out += stack;
                i = semi;
            }
        } else {
            out += ch;
        }
    }
    return out;
}

std::vector<std::string> lines(const TextGeom& text, double widthFactor) {
    std::string content;
    content.reserve(text.content.size());
    for (std::size_t i = 0; i < text.content.size(); ++i) {
        if (text.content[i] == '\\' && i + 1 < text.content.size() && text.content[i + 1] == 'P') {
            content += '\n';
            ++i;
        } else {
            content += text.content[i];
        }
    }
    replaceAllIgnoringAsciiCase(content, "%%d", "°");
    replaceAllIgnoringAsciiCase(content, "%%p", "±");
    replaceAllIgnoringAsciiCase(content, "%%c", "Ø");
    replaceAllIgnoringAsciiCase(content, "%%%", "%");
    content = stripFormatting(content);

    std::vector<std::string> paragraphs;
    for (std::string_view rest = content;;) {
        const auto cut = rest.find('\n');
        paragraphs.emplace_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    const double wf = widthFactor > 0 && std::isfinite(widthFactor) ? widthFactor : 1;
    if (!(text.width > 0 && text.height > 0)) return paragraphs;

    const double limit = text.width / (wf * text.height / capHeight);
    std::vector<std::string> out;
    for (const auto& paragraph : paragraphs) {
        std::string current;
        std::string_view rest = paragraph;
        while (true) {
            const auto cut = rest.find(' ');
            const std::string_view word = rest.substr(0, cut);
            if (current.empty()) {
                current = word;
            } else {
                std::string joined = current + " " + std::string(word);
                if (lineWidth(joined) <= limit) {
                    current = std::move(joined);
                } else {
                    out.push_back(std::move(current));
                    current = word;
                }
            }
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 1);
        }
        out.push_back(std::move(current));
    }
    return out;
}

std::vector<std::vector<Vec2>> strokes(const TextGeom& text, double widthFactor, double oblique) {
    const double h = text.height;
    if (!(h > 0) || !std::isfinite(h)) return {};
    const double s = h / capHeight;
    const double wf = widthFactor > 0 && std::isfinite(widthFactor) ? widthFactor : 1;
    const double slant = std::isfinite(oblique) ? std::tan(oblique) : 0;
    const auto rows = lines(text, wf);
    const double pitch = lineSpacing * h;
    const double extent = double(rows.size() - 1) * pitch;
    double y0 = 0;
    switch (text.valign) {
    case VAlign::baseline: y0 = 0; break;
    case VAlign::bottom: y0 = 3 * s + extent; break;
    case VAlign::middle: y0 = (extent + h) / 2 - h; break;
    case VAlign::top: y0 = -h; break;
    }
    const Vec2 u = Vec2::polar(1, text.rotation), v = Vec2::polar(1, text.rotation + kPi / 2);
    auto place = [&](double x, double y) { return text.position + u * x + v * y; };

    std::vector<std::vector<Vec2>> out;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const double baseline = y0 - double(k) * pitch;
        const double w = lineWidth(rows[k]) * s * wf;
        double x = text.halign == HAlign::center ? -0.5 * w : text.halign == HAlign::right ? -w : 0;
        for (auto c : characters(rows[k])) {
            const Glyph g = glyph(c);
            for (const auto& stroke : g.strokes) {
                std::vector<Vec2> points;
                points.reserve(stroke.size());
                for (Vec2 p : stroke) points.push_back(place(x + (wf * p.x + slant * p.y) * s, baseline + p.y * s));
                out.push_back(std::move(points));
            }
            x += (g.width + letterGap) * s * wf;
        }
    }
    return out;
}

std::vector<Geometry> geometry(const TextGeom& text, double widthFactor, double oblique) {
    std::vector<Geometry> out;
    for (auto& stroke : strokes(text, widthFactor, oblique)) {
        if (stroke.size() == 2) out.emplace_back(LineGeom{stroke[0], stroke[1]});
        else out.emplace_back(PolylineGeom::fromPoints(stroke, false));
    }
    return out;
}

std::vector<Geometry> geometry(const TextGeom& text, const ZorvaDocument& doc) {
    for (const TextStyle& style : doc.textStyles)
        if (TextCase::equalIgnoringCase(style.name, text.style))
            return geometry(text, style.effectiveWidthFactor(), style.effectiveOblique());
    return geometry(text, 1, 0);
}

}  // namespace zorva::StrokeFont

// Text style fonts: which texts the stroke font draws, and the shaped box of
// a text under its style.

#include "engine/Render/StrokeFontStyles.h"

#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Math/TextValues.h"
#include "engine/Render/StrokeFont.h"

#include <array>
#include <cmath>

namespace zorva::TextStyleFonts {

namespace {

constexpr std::array<std::string_view, 20> kShxNames = {
    "txt",      "simplex", "romans",  "romand", "romanc",  "romant",   "isocp",       "isocpeur",     "iso",    "isoct",
    "iso3098", "monotxt", "complex", "italic", "gothice", "scripts", "archquik", "zorvastroke", "zorva stroke", "stroke"};

std::string trimmedLower(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return TextValues::lower(text);
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

std::optional<TextStyle> style(std::string_view name, const ZorvaDocument& doc) {
    for (const TextStyle& s : doc.textStyles)
        if (TextCase::equalIgnoringCase(s.name, name)) return s;
    if (doc.textStyles.empty()) return std::nullopt;
    return doc.textStyles.front();
}

double obliqueRadians(const TextStyle& style) { return style.effectiveOblique(); }
double widthFactor(const TextStyle& style) { return style.effectiveWidthFactor(); }

bool isStrokeFont(std::string_view font) {
    const std::string name = trimmedLower(font);
    if (endsWith(name, ".shx")) return true;
    for (auto known : kShxNames)
        if (name == known) return true;
    return false;
}

bool usesStrokes(const TextStyle& style, const ZorvaDocument& doc) {
    if (isStrokeFont(style.font)) return true;
    if (TextValues::lower(TextValues::trim(doc.variable(std::string(shxModeVariable)).value_or(""))) == "truetype")
        return false;
    const auto file = doc.variable("DXFFONT:" + style.name);
    if (!file) return false;
    const std::string lowered = TextValues::lower(*file);
    if (!endsWith(lowered, ".shx")) return false;
    // The family a mapped SHX file stands for is its file name without the
    // folder and the extension.
    std::string_view stem(*file);
    if (auto slash = stem.find_last_of("/\\"); slash != std::string_view::npos) stem.remove_prefix(slash + 1);
    stem.remove_suffix(4);
    return TextCase::equalIgnoringCase(stem, TextValues::trim(style.font));
}

bool drawsStrokes(const TextGeom& text, const ZorvaDocument& doc) {
    auto s = style(text.style, doc);
    return s && usesStrokes(*s, doc);
}

std::vector<Vec2> boxCorners(const TextGeom& text, const ZorvaDocument& doc) {
    auto corners = GeometryOps::textBoxCorners(text, 1);
    const auto s = style(text.style, doc);
    if (!s) return corners;
    const double wf = widthFactor(*s), oblique = obliqueRadians(*s);
    if (std::fabs(oblique) < 1e-9 && std::fabs(wf - 1) < 1e-9) return corners;
    const double factor = text.width > 0 ? 1 : wf;
    const double slant = std::tan(oblique);
    if (factor == 1 && slant == 0) return corners;
    const Vec2 u = Vec2::polar(1, text.rotation), v = Vec2::polar(1, text.rotation + kPi / 2);
    for (Vec2& p : corners) {
        const Vec2 d = p - text.position;
        const double x = d.dot(u), y = d.dot(v);
        p = text.position + u * (factor * x + slant * y) + v * y;
    }
    return corners;
}

std::optional<std::vector<DrawItem>> strokeItems(const TextGeom& text, const ZorvaDocument& doc, RGBA color,
                                                 double lineweight) {
    const auto s = style(text.style, doc);
    if (!s || !usesStrokes(*s, doc)) return std::nullopt;
    TextGeom sized = text;
    sized.height = text.height > 0 ? text.height : (s->height > 0 ? s->height : 2.5);
    std::vector<DrawItem> out;
    for (auto& stroke : StrokeFont::strokes(sized, widthFactor(*s), obliqueRadians(*s)))
        if (stroke.size() >= 2) out.push_back(DrawItem::stroke(std::move(stroke), false, StrokeStyle{color, lineweight, {}}));
    return out;
}

}  // namespace zorva::TextStyleFonts

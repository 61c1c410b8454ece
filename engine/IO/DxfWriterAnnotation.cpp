// DXF records of texts (TEXT, MTEXT with columns and background masks,
// ATTDEF), and the records of dimensions, hatches and building elements.

#include "engine/IO/DxfWriterState.h"

#include "engine/Drafting/TextCodes.h"
#include "engine/Drafting/TextColumns.h"
#include "engine/IO/DxfText.h"
#include "engine/Render/HatchPatterns.h"
#include "engine/Render/TextMaskExchange.h"

#include "engine/Math/TextValues.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorva::DXFWriter {

namespace {

double dxfwTextDegrees(double a) {
    if (!std::isfinite(a)) return 0;
    const double twoPi = 2 * std::numbers::pi;
    double r = std::fmod(a, twoPi);
    if (r < 0) r += twoPi;
    if (r >= twoPi) r = 0;
    return r * 180 / std::numbers::pi;
}

std::string dxfwTextStyle(const std::string& style) { return enc(safeName(style.empty() ? "Standard" : style)); }

int dxfwHCode(HAlign h) { return h == HAlign::center ? 1 : h == HAlign::right ? 2 : 0; }
int dxfwVCode(VAlign v) { return v == VAlign::bottom ? 1 : v == VAlign::middle ? 2 : v == VAlign::top ? 3 : 0; }

std::string dxfwPropOr(const std::map<std::string, std::string>& props, const std::string& key,
                       const std::string& fallback) {
    auto it = props.find(key);
    return it == props.end() ? fallback : it->second;
}

}  // namespace

void Writer::text(const TextGeom& t, const Style& style, std::string_view owner) {
    const bool mtext = t.content.find('\n') != std::string::npos || t.width > 0 || entityProps.count("mtext") ||
                       entityProps.count("textMask");
    if (!mtext) {
        head("TEXT", style, owner, "AcDbText");
        gNum(10, t.position.x), gNum(20, t.position.y), gNum(30, 0);
        gNum(40, t.height);
        g(1, enc(t.content));
        if (t.rotation != 0) gNum(50, dxfwTextDegrees(t.rotation));
        g(7, dxfwTextStyle(t.style));
        if (t.halign == HAlign::left && t.valign == VAlign::baseline) {
            g(100, "AcDbText");
            return;
        }
        if (t.halign != HAlign::left) gInt(72, dxfwHCode(t.halign));
        gNum(11, t.position.x), gNum(21, t.position.y), gNum(31, 0);
        g(100, "AcDbText");
        if (t.valign != VAlign::baseline) gInt(73, dxfwVCode(t.valign));
        return;
    }

    head("MTEXT", style, owner, "AcDbMText");
    if (auto spec = entityProps.find("textColumns"); spec != entityProps.end())
        if (auto columns = MTextCodes::columns(spec->second, t, 1))
            for (const auto& [code, value] : MTextCodes::columnXData(*columns)) pendingXData.push_back({code, enc(value)});
    gNum(10, t.position.x), gNum(20, t.position.y), gNum(30, 0);
    gNum(40, t.height);
    if (t.width > 0) gNum(41, t.width);
    const int h = t.halign == HAlign::left ? 1 : t.halign == HAlign::center ? 2 : 3;
    const int v = t.valign == VAlign::top ? 0 : t.valign == VAlign::middle ? 3 : 6;
    gInt(71, h + v);
    gInt(72, 1);

    // Escapes the codes already hold ("\U+" of a symbol) stay as they are.
    std::string codes = MTextCodes::encode(t.content, 3);
    std::string marked;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes.compare(i, 3, "\\U+") == 0) {
            marked += '\x01';
            i += 2;
        } else {
            marked += codes[i];
        }
    }
    std::string coded;
    for (char c : enc(marked)) {
        if (c == '\x01')
            coded += "\\U+";
        else
            coded += c;
    }
    if (auto kept = entityProps.find("mtext"); kept != entityProps.end()) {
        const std::string plain =
            DXFReader::decodeSpecial(MTextCodes::decode(DXFReader::combineSurrogates(kept->second)));
        if (plain == t.content) coded = enc(kept->second);
    }
    std::string piece;
    for (char c : coded) {
        piece += c;
        if (piece.size() >= 240 && c != '\\') {
            g(3, piece);
            piece.clear();
        }
    }
    g(1, piece);
    g(7, dxfwTextStyle(t.style));
    gNum(11, std::cos(t.rotation)), gNum(21, std::sin(t.rotation)), gNum(31, 0);
    for (const auto& group : TextMaskExchange::mtextGroups(entityProps)) g(static_cast<int>(group.code), group.value);
}

void Writer::attdef(const TextGeom& t, const std::string& tag, const Style& style, std::string_view owner) {
    head("ATTDEF", style, owner, "AcDbText");
    gNum(10, t.position.x), gNum(20, t.position.y), gNum(30, 0);
    gNum(40, t.height);
    g(1, enc(dxfwPropOr(entityProps, "default", "")));
    if (t.rotation != 0) gNum(50, dxfwTextDegrees(t.rotation));
    g(7, dxfwTextStyle(t.style));
    if (t.halign != HAlign::left) gInt(72, dxfwHCode(t.halign));
    if (t.halign != HAlign::left || t.valign != VAlign::baseline)
        gNum(11, t.position.x), gNum(21, t.position.y), gNum(31, 0);
    g(100, "AcDbAttributeDefinition");
    g(3, enc(dxfwPropOr(entityProps, "prompt", tag)));
    std::string name = enc(safeName(tag));
    std::replace(name.begin(), name.end(), ' ', '_');
    g(2, name);
    gInt(70, dxfwPropOr(entityProps, "invisible", "") == "1" ? 1 : 0);
    if (t.valign != VAlign::baseline) gInt(74, dxfwVCode(t.valign));
}

// Dimensions and building elements have no records in this writer
// yet: the anonymous dimension blocks are written empty and the cursor kept
// in step, so each later dimension record still finds its own block.
void Writer::dimension(const DimensionGeom&, const Style&, std::string_view) {
    if (dimCursor < dimBlocks.size()) ++dimCursor;
}

void Writer::dimensionPrimitives(const DimensionGeom&, const std::string&, std::string_view) {}

const std::map<std::string, std::vector<HatchPatterns::Family>>& patterns() {
    using F = HatchPatterns::Family;
    static const std::map<std::string, std::vector<F>> table = {
        {"ANSI31", {F{45, {0, 0}, {0, 3.175}, {}}}},
        {"ANSI32", {F{45, {0, 0}, {0, 9.525}, {}}, F{45, {4.49013, 0}, {0, 9.525}, {3.175, -6.35}}}},
        {"ANSI33", {F{45, {0, 0}, {0, 6.35}, {}}, F{45, {4.49013, 0}, {4.49013, 6.35}, {3.175, -1.5875}}}},
        {"ANSI37", {F{45, {0, 0}, {0, 3.175}, {}}, F{135, {0, 0}, {0, 3.175}, {}}}},
        {"LINE", {F{0, {0, 0}, {0, 3.175}, {}}}},
        {"NET", {F{0, {0, 0}, {0, 3.175}, {}}, F{90, {0, 0}, {0, 3.175}, {}}}},
        {"DOTS", {F{0, {0, 0}, {0.79375, 1.5875}, {0, -1.5875}}}},
        {"AR-SAND", {F{37.5, {0, 0}, {1.123, 1.567}, {0, -1.52}}, F{7.5, {0, 0}, {2.2, 1.73}, {0, -1.72}}}},
        {"AR-CONC", {F{50, {0, 0}, {4.12, -4.12}, {0.75, -8.25}}, F{355, {0, 0}, {-2.2, 5.5}, {0.6, -7}}}},
        {"INSUL", {F{0, {0, 0}, {0, 3.175}, {}}, F{0, {0, 1.0583}, {0, 3.175}, {1.0583, -1.0583}}}},
    };
    return table;
}

std::vector<HatchPatterns::Family> patternDefinition(std::string_view name, const ZorvaDocument& doc) {
    const std::string upper = TextValues::upper(name);
    const std::string key = "HPPAT:" + upper;
    std::optional<std::string> text = doc.variable(key);
    if (!text)
        for (const auto& [k, v] : *doc.variables)
            if (TextValues::upper(k) == key) {
                text = v;
                break;
            }
    if (text) {
        std::vector<HatchPatterns::Family> families;
        for (std::size_t start = 0; start <= text->size();) {
            std::size_t end = text->find('\n', start);
            if (end == std::string::npos) end = text->size();
            if (auto f = HatchPatterns::familyFromLine(std::string_view(*text).substr(start, end - start)))
                families.push_back(*f);
            start = end + 1;
        }
        if (!families.empty()) return families;
    }
    if (auto it = patterns().find(upper); it != patterns().end()) return it->second;
    if (auto it = HatchPatterns::families().find(upper); it != HatchPatterns::families().end() && !it->second.empty())
        return it->second;
    return patterns().at("ANSI31");
}

void Writer::hatch(const HatchGeom& h, const Style& style, std::string_view owner) {
    std::vector<std::vector<PolyVertex>> loops;
    for (const auto& loop : h.loops)
        if (loop.size() >= 2) loops.push_back(loop);
    if (loops.empty()) {
        armedXData.reset();
        return;
    }
    const std::string name = TextValues::upper(h.pattern);
    const bool solid = name.empty() || name == "SOLID";
    head("HATCH", style, owner, "AcDbHatch");
    gNum(10, 0), gNum(20, 0), gNum(30, 0);
    gNum(210, 0), gNum(220, 0), gNum(230, 1);
    g(2, enc(safeName(solid ? "SOLID" : name)));
    gInt(70, solid ? 1 : 0);
    gInt(71, 0);
    gInt(91, static_cast<std::int64_t>(loops.size()));
    for (std::size_t i = 0; i < loops.size(); ++i) {
        auto& loop = loops[i];
        if (loop.size() > 2 && std::abs(loop.front().p.x - loop.back().p.x) <= 1e-9 &&
            std::abs(loop.front().p.y - loop.back().p.y) <= 1e-9)
            loop.pop_back();
        const bool bulges = std::any_of(loop.begin(), loop.end(), [](const PolyVertex& v) { return v.bulge != 0; });
        gInt(92, i == 0 ? 3 : 2);
        gInt(72, bulges ? 1 : 0);
        gInt(73, 1);
        gInt(93, static_cast<std::int64_t>(loop.size()));
        for (const PolyVertex& v : loop) {
            gNum(10, v.p.x), gNum(20, v.p.y);
            if (bulges) gNum(42, v.bulge);
        }
        gInt(97, 0);
    }
    gInt(75, 0);
    gInt(76, 1);
    if (!solid) {
        const auto families = patternDefinition(name, doc);
        const double s = h.scale == 0 ? 1 : h.scale;
        const double H = h.angle;
        gNum(52, H * 180 / std::numbers::pi);
        gNum(41, s);
        gInt(77, 0);
        gInt(78, static_cast<std::int64_t>(families.size()));
        for (const auto& f : families) {
            const double A = f.angle * std::numbers::pi / 180 + H;
            gNum(53, A * 180 / std::numbers::pi);
            gNum(43, (f.origin.x * std::cos(H) - f.origin.y * std::sin(H)) * s);
            gNum(44, (f.origin.x * std::sin(H) + f.origin.y * std::cos(H)) * s);
            gNum(45, (f.delta.x * std::cos(A) - f.delta.y * std::sin(A)) * s);
            gNum(46, (f.delta.x * std::sin(A) + f.delta.y * std::cos(A)) * s);
            gInt(79, static_cast<std::int64_t>(f.dashes.size()));
            for (double d : f.dashes) gNum(49, d * s);
        }
    }
    gInt(98, 0);
}

void Writer::element(const BIMElement&) {}

}  // namespace zorva::DXFWriter

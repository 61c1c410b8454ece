// DXF records of texts (TEXT, MTEXT with columns and background masks,
// ATTDEF), dimensions with the drawing of their anonymous blocks, and hatches
// with their pattern lines.

#include "engine/IO/DxfWriterState.h"

#include "engine/Render/TextCodes.h"
#include "engine/Drafting/TextColumns.h"
#include "engine/IO/DxfText.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Layers.h"
#include "engine/Model/WallRecords.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Render/DimensionMeasure.h"
#include "engine/Render/DimensionPrimitives.h"
#include "engine/Render/HatchPatterns.h"
#include "engine/Render/PlanRepresentation.h"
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

// ---- dimensions ------------------------------------------------------------------

namespace {

struct DxfwDimPoints {
    Vec2 p0, p1, p2, p3;
};

DxfwDimPoints dxfwDimPoints(const DimensionGeom& d) {
    const auto& p = d.points;
    if (p.empty()) return {};
    const Vec2 last = p.back();
    return {p[0], p.size() >= 2 ? p[1] : p[0], p.size() >= 3 ? p[2] : last, p.size() >= 4 ? p[3] : last};
}

}  // namespace

std::pair<double, Vec2> linearFrame(const DimensionGeom& d) {
    const DxfwDimPoints n = dxfwDimPoints(d);
    const Vec2 A = n.p0, B = n.p1, L = n.p2;
    auto between = [](double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    double angle;
    if (d.rotation)
        angle = *d.rotation;
    else if (between(L.x, A.x, B.x))
        angle = 0;
    else if (between(L.y, A.y, B.y))
        angle = std::numbers::pi / 2;
    else
        angle = std::abs(B.y - A.y) <= std::abs(B.x - A.x) ? 0 : std::numbers::pi / 2;
    const Vec2 u{std::cos(angle), std::sin(angle)};
    const double h = u.x * (B.x - L.x) + u.y * (B.y - L.y);
    return {angle, L + u * h};
}

const DimensionPrimitives& Writer::dimensionDrawing(std::size_t index) {
    if (dimDrawings.size() < dimBlocks.size()) dimDrawings.resize(dimBlocks.size());
    auto& slot = dimDrawings[index];
    if (!slot) {
        const DimensionGeom& d = dimBlocks[index].dim;
        slot = DimensionRenderer::primitives(d, doc.dimStyle(d.style));
    }
    return *slot;
}

void Writer::dimension(const DimensionGeom& d, const Style& style, std::string_view owner) {
    if (dimCursor >= dimBlocks.size()) return;
    const std::size_t index = dimCursor++;
    const std::string name = dimBlocks[index].name;
    if (d.points.empty()) return;
    // The block was collected from this very dimension; its drawing is shared.
    DimensionPrimitives own;
    if (!(dimBlocks[index].dim == d)) own = DimensionRenderer::primitives(d, doc.dimStyle(d.style));
    const DimensionPrimitives& drawing = dimBlocks[index].dim == d ? dimensionDrawing(index) : own;
    const DxfwDimPoints n = dxfwDimPoints(d);
    Vec2 T;
    if (drawing.text)
        T = drawing.text->position;
    else if (d.kind == DimKind::radius || d.kind == DimKind::diameter)
        T = n.p2;
    else {
        for (Vec2 p : d.points) T = T + p;
        T = T * (1.0 / static_cast<double>(d.points.size()));
    }
    Vec2 D;
    int type = 32;
    const char* subclass = "AcDbAlignedDimension";
    switch (d.kind) {
    case DimKind::linear: D = linearFrame(d).second; break;
    case DimKind::aligned: {
        const Vec2 dv = n.p1 - n.p0;
        const double len = std::hypot(dv.x, dv.y);
        if (len < 1e-9 || !std::isfinite(len)) {
            D = n.p2;
        } else {
            const Vec2 nv{-dv.y / len, dv.x / len};
            const Vec2 w = n.p2 - n.p1;
            D = n.p1 + nv * (w.x * nv.x + w.y * nv.y);
        }
        type = 33;
        break;
    }
    case DimKind::angular: D = n.p3, type = 37, subclass = "AcDb3PointAngularDimension"; break;
    case DimKind::radius: D = n.p0, type = 36, subclass = "AcDbRadialDimension"; break;
    case DimKind::diameter: D = n.p0 * 2 - n.p1, type = 35, subclass = "AcDbDiametricDimension"; break;
    case DimKind::ordinate:
        D = n.p2;
        type = d.rotation && *d.rotation == 0 ? 102 : 38;
        subclass = "AcDbOrdinateDimension";
        break;
    case DimKind::arcLength:
        head("INSERT", style, owner, "AcDbBlockReference");
        g(2, name);
        gNum(10, 0), gNum(20, 0), gNum(30, 0);
        return;
    }
    head("DIMENSION", style, owner, "AcDbDimension");
    g(2, name);
    gNum(10, D.x), gNum(20, D.y), gNum(30, 0);
    gNum(11, T.x), gNum(21, T.y), gNum(31, 0);
    gInt(70, type);
    if (d.textOverride) g(1, enc(*d.textOverride));
    g(3, enc(safeName(d.style)));
    if (const double m = DimensionRenderer::measurement(d); m != 0 && std::isfinite(m)) gNum(42, m);
    switch (d.kind) {
    case DimKind::linear:
        g(100, "AcDbAlignedDimension");
        gNum(13, n.p0.x), gNum(23, n.p0.y), gNum(33, 0);
        gNum(14, n.p1.x), gNum(24, n.p1.y), gNum(34, 0);
        gNum(50, linearFrame(d).first * 180 / std::numbers::pi);
        g(100, "AcDbRotatedDimension");
        break;
    case DimKind::aligned:
    case DimKind::ordinate:
        g(100, subclass);
        gNum(13, n.p0.x), gNum(23, n.p0.y), gNum(33, 0);
        gNum(14, n.p1.x), gNum(24, n.p1.y), gNum(34, 0);
        break;
    case DimKind::angular:
        g(100, subclass);
        gNum(13, n.p1.x), gNum(23, n.p1.y), gNum(33, 0);
        gNum(14, n.p2.x), gNum(24, n.p2.y), gNum(34, 0);
        gNum(15, n.p0.x), gNum(25, n.p0.y), gNum(35, 0);
        break;
    case DimKind::radius:
    case DimKind::diameter:
        g(100, subclass);
        gNum(15, n.p1.x), gNum(25, n.p1.y), gNum(35, 0);
        gNum(40, 0);
        break;
    case DimKind::arcLength: break;
    }
}

void Writer::dimensionPrimitives(const DimensionGeom& d, const std::string&, std::string_view owner) {
    // The block being written is the one at the cursor of the collection
    // order; find it by identity to share the drawing with the record.
    const DimensionPrimitives* drawing = nullptr;
    DimensionPrimitives own;
    for (std::size_t i = 0; i < dimBlocks.size(); ++i)
        if (&dimBlocks[i].dim == &d) drawing = &dimensionDrawing(i);
    if (!drawing) {
        own = DimensionRenderer::primitives(d, doc.dimStyle(d.style));
        drawing = &own;
    }
    const Style byBlock{"0", ColorRef::byBlock(), std::string("ByBlock"), std::nullopt};
    for (const auto& run : drawing->lines)
        for (std::size_t i = 0; i + 1 < run.size(); ++i)
            if (std::abs(run[i].x - run[i + 1].x) > 1e-7 || std::abs(run[i].y - run[i + 1].y) > 1e-7)
                geometry(Geometry(LineGeom{run[i], run[i + 1]}), byBlock, owner);
    auto blockHead = [&](std::string_view type, std::string_view subclass) {
        g(0, type);
        g(5, newHandle());
        g(330, owner);
        g(100, "AcDbEntity");
        if (paperSpace) gInt(67, 1);
        g(8, "0");
        g(6, "ByBlock");
        gInt(62, 0);
        if (entityTransparency) gInt(440, *entityTransparency);
        g(100, subclass);
        if (armedXData) {
            pendingXData = std::move(*armedXData);
            armedXData.reset();
        }
    };
    for (const auto& arrow : drawing->arrows) {
        if (arrow.size() <= 2) continue;
        blockHead("SOLID", "AcDbTrace");
        const Vec2 third = arrow[2], fourth = arrow.size() > 3 ? arrow[3] : arrow[2];
        gNum(10, arrow[0].x), gNum(20, arrow[0].y), gNum(30, 0);
        gNum(11, arrow[1].x), gNum(21, arrow[1].y), gNum(31, 0);
        gNum(12, fourth.x), gNum(22, fourth.y), gNum(32, 0);
        gNum(13, third.x), gNum(23, third.y), gNum(33, 0);
    }
    for (const auto& arrow : drawing->arrows)
        if (arrow.size() == 2) geometry(Geometry(LineGeom{arrow[0], arrow[1]}), byBlock, owner);
    if (!drawing->text) return;
    const TextGeom& t = *drawing->text;
    std::string content = t.content;
    if (d.textOverride && !d.textOverride->empty()) {
        const std::string measured = DimensionRenderer::formatted(d, doc.dimStyle(d.style));
        content.clear();
        const std::string& o = *d.textOverride;
        for (std::size_t i = 0; i < o.size();) {
            if (o.compare(i, 2, "<>") == 0) {
                content += measured;
                i += 2;
            } else {
                content += o[i++];
            }
        }
    }
    if (content.empty()) return;
    blockHead("MTEXT", "AcDbMText");
    gNum(10, t.position.x), gNum(20, t.position.y), gNum(30, 0);
    gNum(40, t.height);
    const int h = t.halign == HAlign::left ? 1 : t.halign == HAlign::center ? 2 : 3;
    const int v = t.valign == VAlign::top ? 0 : t.valign == VAlign::middle ? 3 : 6;
    gInt(71, h + v);
    gInt(72, 1);
    g(1, enc(mtextEscape(content)));
    gNum(11, std::cos(t.rotation)), gNum(21, std::sin(t.rotation)), gNum(31, 0);
}

// ---- building elements -----------------------------------------------------------

std::vector<Vec2> wallOutline(const WallGeom& wall) {
    const double h = wall.thickness / 2;
    if (!(std::abs(wall.bulge) >= 1e-9)) {
        const Vec2 d = wall.end - wall.start;
        const double length = std::hypot(d.x, d.y);
        const Vec2 n = length < 1e-9 || !std::isfinite(length) ? Vec2{0, 0} : Vec2{-d.y / length * h, d.x / length * h};
        const Vec2 cs = wall.centerStart(), ce = wall.centerEnd();
        return {cs + n, ce + n, ce - n, cs - n};
    }
    const BulgeArc arc = GeometryOps::bulgeArc(wall.start, wall.end, wall.bulge);
    const double j = wall.justification == WallJustification::left    ? -h
                     : wall.justification == WallJustification::right ? h
                                                                       : 0;
    const double rc = wall.bulge > 0 ? arc.radius - j : arc.radius + j;
    auto points = [&](double radius) {
        const int n = std::max(1, GeometryOps::segments(radius, arc.sweep));
        std::vector<Vec2> out;
        out.reserve(static_cast<std::size_t>(n) + 1);
        for (int i = 0; i <= n; ++i) {
            const double a = arc.start + i * arc.sweep / n;
            out.push_back(arc.center + Vec2{std::cos(a), std::sin(a)} * radius);
        }
        return out;
    };
    std::vector<Vec2> outline = points(rc + h);
    const std::vector<Vec2> inner = points(std::max(rc - h, 0.0));
    outline.insert(outline.end(), inner.rbegin(), inner.rend());
    return outline;
}

// The element's plan symbols on its layer; properties equal to the layer's
// (within a byte of colour, 1e-6 mm of weight) are left to the layer.
void Writer::element(const BIMElement& e) {
    const auto layer = doc.layer(e.layer);
    const RGBA layerColor = layer ? layer->color : RGBA(1, 1, 1, 1);
    const double layerWeight = layer ? layer->lineweight : 0.25;
    auto byte = [](double x) { return static_cast<std::uint8_t>(std::round(std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 1.0) * 255)); };
    elevation = 0;
    std::vector<DrawItem> planItems = PlanRepresentation::items(e, doc);
    if (planItems.empty()) planItems = DXFWriter::fallbackPlan(e, doc);
    for (const DrawItem& item : planItems) {
        Style style{e.layer, ColorRef::byLayer(), std::nullopt, std::nullopt};
        auto colour = [&](const RGBA& c) {
            constexpr double tolerance = 1.0 / 255;
            if (!(std::abs(c.r - layerColor.r) <= tolerance) || !(std::abs(c.g - layerColor.g) <= tolerance) ||
                !(std::abs(c.b - layerColor.b) <= tolerance))
                style.color = ColorRef::rgb(byte(c.r), byte(c.g), byte(c.b));
        };
        if (const auto* stroke = std::get_if<DrawItem::Stroke>(&item.value)) {
            if (stroke->points.size() < 2) continue;
            colour(stroke->style.color);
            if (std::abs(stroke->style.lineweight - layerWeight) > 1e-6) style.lineweight = stroke->style.lineweight;
            if (!stroke->style.dash.empty()) {
                style.linetype = "Dashed";
                for (const Linetype& lt : doc.linetypes)
                    if (lt.pattern == stroke->style.dash) {
                        style.linetype = lt.name;
                        break;
                    }
            }
            std::vector<PolyVertex> vertices;
            vertices.reserve(stroke->points.size());
            for (Vec2 p : stroke->points) vertices.push_back({p, 0});
            lwpolyline(vertices, stroke->closed, 0, style, "1F");
        } else if (const auto* fill = std::get_if<DrawItem::Fill>(&item.value)) {
            colour(fill->color);
            HatchGeom h;
            for (const auto& loop : fill->loops) {
                std::vector<PolyVertex> vertices;
                for (Vec2 p : loop) vertices.push_back({p, 0});
                h.loops.push_back(std::move(vertices));
            }
            hatch(h, style, "1F");
        } else if (const auto* label = std::get_if<DrawItem::Text>(&item.value)) {
            colour(label->color);
            text(label->text, style, "1F");
        }
    }
}

// ---- hatches --------------------------------------------------------------------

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


}  // namespace zorva::DXFWriter

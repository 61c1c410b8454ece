// DXF releases: the version words, the later releases made from the R2000
// text, and the R12 writer of its own (no handles, no objects, every kind
// reduced to the entities R12 has).

#include "engine/IO/DxfWriter.h"

#include "engine/BIM/Triangulator.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"
#include "engine/IO/DxfExtras.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layers.h"
#include "engine/Model/Layouts.h"
#include "engine/Model/Solid.h"
#include "engine/Render/PlanRepresentation.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace zorva {

// ---- releases ----------------------------------------------------------------------

namespace DXFWriter {

const std::vector<DXFVersion>& allVersions() {
    static const std::vector<DXFVersion> all = {DXFVersion::r12,   DXFVersion::r2000, DXFVersion::r2004,
                                                DXFVersion::r2007, DXFVersion::r2010, DXFVersion::r2013,
                                                DXFVersion::r2018};
    return all;
}

std::string_view acadVer(DXFVersion version) {
    switch (version) {
    case DXFVersion::r12: return "AC1009";
    case DXFVersion::r2000: return "AC1015";
    case DXFVersion::r2004: return "AC1018";
    case DXFVersion::r2007: return "AC1021";
    case DXFVersion::r2010: return "AC1024";
    case DXFVersion::r2013: return "AC1027";
    case DXFVersion::r2018: return "AC1032";
    }
    return "AC1015";
}

bool isUTF8(DXFVersion version) {
    return version == DXFVersion::r2007 || version == DXFVersion::r2010 || version == DXFVersion::r2013 ||
           version == DXFVersion::r2018;
}

std::optional<DXFVersion> parseVersion(std::string_view word) {
    std::string text = TextValues::upper(word);
    for (std::size_t at; (at = text.find("DXF")) != std::string::npos;) text.erase(at, 3);
    std::string_view trimmed = text;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
    for (DXFVersion v : allVersions()) {
        const std::string_view raw = enumName(v);
        if (trimmed == raw || "R" + std::string(trimmed) == raw || trimmed == acadVer(v)) return v;
    }
    return std::nullopt;
}

std::string decodeUnicodeEscapes(std::string_view text) {
    if (text.find("\\U+") == std::string_view::npos) return std::string(text);
    // The value of a well-formed escape at byte i, or -1.
    auto escapeAt = [&](std::size_t i) -> long {
        if (i + 7 > text.size() || text.compare(i, 3, "\\U+") != 0) return -1;
        long value = 0;
        for (std::size_t k = i + 3; k < i + 7; ++k) {
            const char c = text[k];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            if (digit < 0) return -1;
            value = value * 16 + digit;
        }
        return value;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const long value = escapeAt(i);
        long code = -1;
        std::size_t used = 7;
        if (value >= 0xD800 && value <= 0xDBFF) {
            const long low = escapeAt(i + 7);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = (value - 0xD800) * 0x400 + (low - 0xDC00) + 0x10000;
                used = 14;
            }
        } else if (value >= 0x20 && (value < 0xD800 || value > 0xDFFF)) {
            code = value;
        }
        if (code < 0) {
            out += text[i++];
            continue;
        }
        char buf[4];
        int32_t n = 0;
        UBool error = false;
        U8_APPEND(buf, n, 4, static_cast<UChar32>(code), error);
        (void)error;  // a scalar below U+110000 outside the surrogates always fits
        out.append(buf, static_cast<std::size_t>(n));
        i += used;
    }
    return out;
}

std::string write(const ZorvaDocument& doc, DXFVersion version, const LevelFilter& levels) {
    const auto resolved = levels.resolve(doc);
    if (version == DXFVersion::r12) return DXFR12Writer::write(doc, resolved);
    std::string text = write(doc, levels);
    if (version == DXFVersion::r2000) return text;
    static constexpr std::string_view stamp = "$ACADVER\n  1\nAC1015";
    if (const auto at = text.find(stamp); at != std::string::npos)
        text.replace(at + stamp.size() - 6, 6, acadVer(version));
    return isUTF8(version) ? decodeUnicodeEscapes(text) : text;
}

}  // namespace DXFWriter

// ---- R12 ----------------------------------------------------------------------------

namespace DXFR12Writer {

namespace {

using DXFWriter::enc;
using DXFWriter::safeName;

std::string r12Name(std::string_view name) {
    std::string out = enc(safeName(name));
    std::replace(out.begin(), out.end(), ' ', '_');
    return out;
}

std::string r12Lower(std::string_view text) { return TextValues::lower(text); }

struct R12Style {
    std::string layer;
    std::optional<int> color;
    std::optional<std::string> linetype;
};

bool r12Near(Vec2 a, Vec2 b, double tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

class R12 {
public:
    explicit R12(const ZorvaDocument& d) : doc(d) {}

    std::string run(const std::optional<std::set<std::int64_t>>& levels);

private:
    const ZorvaDocument& doc;
    std::string out;
    double elevation = 0;

    void g(int code, std::string_view value) {
        char buf[16];
        const int n = std::snprintf(buf, sizeof buf, "%3d\n", code);
        out.append(buf, static_cast<std::size_t>(n));
        out.append(value);
        out += '\n';
    }
    void gNum(int code, double value) {
        std::string text = std::isfinite(value) ? fmt(value, 8) : "0";
        if (text.find('.') == std::string::npos) text += ".0";
        g(code, text);
    }
    void gInt(int code, std::int64_t value) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%6lld", static_cast<long long>(value));
        g(code, buf);
    }

    std::optional<std::string> linetype(const std::optional<std::string>& name) const {
        if (!name) return std::nullopt;
        const std::string lower = r12Lower(*name);
        if (lower == "bylayer") return "BYLAYER";
        if (lower == "byblock") return "BYBLOCK";
        if (lower == "continuous") return "CONTINUOUS";
        if (auto lt = doc.linetype(*name)) return TextValues::upper(r12Name(lt->name));
        return std::nullopt;
    }

    R12Style style(const Entity& e) const {
        R12Style s{e.layer, std::nullopt, std::nullopt};
        switch (e.color.kind()) {
        case ColorRef::Kind::aci: s.color = std::clamp(std::get<ColorRef::Aci>(e.color.value).index, 1, 255); break;
        case ColorRef::Kind::rgb: {
            const auto c = std::get<ColorRef::Rgb>(e.color.value);
            s.color = DXFColors::nearest(RGBA(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1));
            break;
        }
        case ColorRef::Kind::byBlock: s.color = 0; break;
        case ColorRef::Kind::byLayer: break;
        }
        if (e.linetype && r12Lower(*e.linetype) != "bylayer") s.linetype = linetype(e.linetype);
        return s;
    }

    void head(std::string_view kind, const R12Style& s, bool paper) {
        g(0, kind);
        g(8, r12Name(s.layer));
        if (s.linetype) g(6, *s.linetype);
        if (s.color) gInt(62, *s.color);
        if (paper) gInt(67, 1);
    }

    void tables();
    void entity(const Entity& e, bool paper);
    void geometry(const Geometry& geom, const R12Style& s, bool paper, const std::map<std::string, std::string>& props,
                  int depth);
    void polyline(const std::vector<PolyVertex>& vertices, bool closed, const R12Style& s, bool paper);
    void points(const std::vector<Vec2>& pts, bool closed, const R12Style& s, bool paper) {
        std::vector<PolyVertex> vertices;
        vertices.reserve(pts.size());
        for (Vec2 p : pts) vertices.push_back({p, 0});
        polyline(vertices, closed, s, paper);
    }
    void text(const TextGeom& t, const R12Style& s, bool paper, const std::optional<std::string>& tag);
    void solidFill(const std::vector<std::vector<Vec2>>& loops, const R12Style& s, bool paper);
    void element(const BIMElement& e);
};

std::string R12::run(const std::optional<std::set<std::int64_t>>& levels) {
    g(0, "SECTION");
    g(2, "HEADER");
    g(9, "$ACADVER");
    g(1, "AC1009");
    g(9, "$INSBASE");
    gNum(10, 0), gNum(20, 0), gNum(30, 0);
    BBox2 box = GeometryOps::bounds(doc, true);
    if (box.isEmpty()) box = BBox2({0, 0}, {1000, 1000});
    g(9, "$EXTMIN");
    gNum(10, box.min.x), gNum(20, box.min.y), gNum(30, 0);
    g(9, "$EXTMAX");
    gNum(10, box.max.x), gNum(20, box.max.y), gNum(30, 0);
    g(9, "$LTSCALE");
    const auto ltscale = TextValues::number(doc.variable("LTSCALE").value_or("1"));
    gNum(40, ltscale && std::isfinite(*ltscale) ? *ltscale : 1.0);
    g(9, "$HANDLING");
    gInt(70, 0);
    g(0, "ENDSEC");

    tables();

    g(0, "SECTION");
    g(2, "BLOCKS");
    for (const auto& [key, block] : *doc.blocks) {
        g(0, "BLOCK");
        g(8, "0");
        g(2, r12Name(key));
        const bool attdefs = std::any_of(block.entities.begin(), block.entities.end(),
                                         [](const Entity& e) { return e.props.count("attdef") > 0; });
        gInt(70, attdefs ? 2 : 0);
        gNum(10, block.basePoint.x), gNum(20, block.basePoint.y), gNum(30, 0);
        g(3, r12Name(key));
        for (const Entity& e : block.entities) entity(e, false);
        g(0, "ENDBLK");
        g(8, "0");
    }
    g(0, "ENDSEC");

    g(0, "SECTION");
    g(2, "ENTITIES");
    for (const Entity& e : doc.entities) entity(e, false);
    for (const BIMElement& e : doc.elements)
        if (!levels || levels->count(e.level)) element(e);
    for (const Layout& layout : doc.layouts)
        if (!layout.entities.empty()) {
            for (const Entity& e : layout.entities) entity(e, true);
            break;
        }
    g(0, "ENDSEC");
    g(0, "EOF");
    return std::move(out);
}

void R12::tables() {
    g(0, "SECTION");
    g(2, "TABLES");
    std::vector<const Linetype*> linetypes;
    for (const Linetype& lt : doc.linetypes) {
        const std::string lower = r12Lower(lt.name);
        if (lower != "continuous" && lower != "bylayer" && lower != "byblock") linetypes.push_back(&lt);
    }
    g(0, "TABLE");
    g(2, "LTYPE");
    gInt(70, static_cast<std::int64_t>(linetypes.size() + 1));
    g(0, "LTYPE");
    g(2, "CONTINUOUS");
    gInt(70, 0);
    g(3, "Solid line");
    gInt(72, 65);
    gInt(73, 0);
    gNum(40, 0);
    for (const Linetype* lt : linetypes) {
        g(0, "LTYPE");
        g(2, TextValues::upper(r12Name(lt->name)));
        gInt(70, 0);
        g(3, enc(lt->description));
        gInt(72, 65);
        gInt(73, static_cast<std::int64_t>(lt->pattern.size()));
        double total = 0;
        for (double e : lt->pattern) total += std::abs(e);
        gNum(40, total);
        for (double e : lt->pattern) gNum(49, e);
    }
    g(0, "ENDTAB");

    g(0, "TABLE");
    g(2, "LAYER");
    gInt(70, static_cast<std::int64_t>(doc.layers.size()));
    for (const Layer& layer : doc.layers) {
        g(0, "LAYER");
        g(2, r12Name(layer.name));
        gInt(70, (layer.frozen ? 1 : 0) + (layer.locked ? 4 : 0));
        const int index = DXFColors::nearest(layer.color);
        gInt(62, layer.visible ? index : -index);
        g(6, linetype(layer.linetype.empty() ? std::nullopt : std::optional(layer.linetype)).value_or("CONTINUOUS"));
    }
    g(0, "ENDTAB");

    g(0, "TABLE");
    g(2, "STYLE");
    gInt(70, 1);
    g(0, "STYLE");
    g(2, "STANDARD");
    gInt(70, 0);
    gNum(40, 0), gNum(41, 1), gNum(50, 0);
    gInt(71, 0);
    gNum(42, 2.5);
    g(3, "txt");
    g(4, "");
    g(0, "ENDTAB");
    g(0, "ENDSEC");
}

void R12::entity(const Entity& e, bool paper) {
    elevation = DXFWriter::elevation(e);
    const R12Style s = style(e);
    geometry(e.geometry, s, paper, e.props, 0);
    elevation = 0;
    const auto* solid = e.geometry.as<SolidGeom>();
    auto topo = e.props.find("topo");
    if (!solid || topo == e.props.end() || topo->second != "1") return;
    for (const auto& [z, lines] : DXFWriter::topoContours(*solid, e.props)) {
        elevation = z;
        for (std::vector<Vec2> line : lines) {
            if (line.size() < 2) continue;
            bool closed = false;
            if (line.size() > 3 && r12Near(line.front(), line.back(), 1e-9)) {
                line.pop_back();
                closed = true;
            }
            points(line, closed, s, paper);
        }
    }
    elevation = 0;
}

void R12::geometry(const Geometry& geom, const R12Style& s, bool paper, const std::map<std::string, std::string>& props,
                   int depth) {
    if (depth > 7) return;
    const double e = elevation;
    constexpr double twoPi = 2 * std::numbers::pi;
    auto degrees = [&](double a) {
        if (!std::isfinite(a)) return 0.0;
        double r = std::fmod(a, twoPi);
        if (r < 0) r += twoPi;
        return r * 180 / std::numbers::pi;
    };
    switch (geom.kind()) {
    case Geometry::Kind::point: {
        const Vec2 p = *geom.as<Vec2>();
        head("POINT", s, paper);
        gNum(10, p.x), gNum(20, p.y), gNum(30, e);
        break;
    }
    case Geometry::Kind::line: {
        const auto& l = *geom.as<LineGeom>();
        head("LINE", s, paper);
        gNum(10, l.a.x), gNum(20, l.a.y), gNum(30, e), gNum(11, l.b.x), gNum(21, l.b.y), gNum(31, e);
        break;
    }
    case Geometry::Kind::circle: {
        const auto& c = *geom.as<CircleGeom>();
        head("CIRCLE", s, paper);
        gNum(10, c.center.x), gNum(20, c.center.y), gNum(30, e), gNum(40, c.radius);
        break;
    }
    case Geometry::Kind::arc: {
        const auto& a = *geom.as<ArcGeom>();
        head("ARC", s, paper);
        gNum(10, a.center.x), gNum(20, a.center.y), gNum(30, e), gNum(40, a.radius);
        gNum(50, degrees(a.start)), gNum(51, degrees(a.end));
        break;
    }
    case Geometry::Kind::ellipse: {
        const auto& el = *geom.as<EllipseGeom>();
        std::vector<Vec2> pts = GeometryOps::ellipsePoints(el);
        const double sweep = el.end - el.start;
        double reduced = std::fmod(sweep, twoPi);
        if (reduced < 0) reduced += twoPi;
        const bool full = reduced < 1e-9 || std::abs(sweep - twoPi) < 1e-9;
        if (full && pts.size() >= 3 && r12Near(pts.front(), pts.back(), 1e-7)) pts.pop_back();
        points(pts, full, s, paper);
        break;
    }
    case Geometry::Kind::polyline: {
        const auto& p = *geom.as<PolylineGeom>();
        polyline(p.vertices, p.closed, s, paper);
        break;
    }
    case Geometry::Kind::spline: {
        const auto& sp = *geom.as<SplineGeom>();
        std::vector<Vec2> pts = GeometryOps::splinePoints(sp, 16);
        if (sp.closed && pts.size() > 2 && r12Near(pts.front(), pts.back(), 1e-7)) pts.pop_back();
        points(pts, sp.closed, s, paper);
        break;
    }
    case Geometry::Kind::text: {
        auto tag = props.find("attdef");
        text(*geom.as<TextGeom>(), s, paper, tag == props.end() ? std::nullopt : std::optional(tag->second));
        break;
    }
    case Geometry::Kind::dimension:
    case Geometry::Kind::leader:
    case Geometry::Kind::table:
        if (auto parts = Modify::explode(geom, doc))
            for (const Geometry& part : *parts) geometry(part, s, paper, {}, depth + 1);
        break;
    case Geometry::Kind::hatch: {
        const auto& h = *geom.as<HatchGeom>();
        if (TextValues::upper(h.pattern) == "SOLID") {
            std::vector<std::vector<Vec2>> loops;
            for (const auto& loop : h.loops) loops.push_back(GeometryOps::polylinePoints(loop, true));
            solidFill(loops, s, paper);
        } else {
            for (const auto& loop : h.loops) polyline(loop, true, s, paper);
        }
        break;
    }
    case Geometry::Kind::insert: {
        const auto& ins = *geom.as<InsertGeom>();
        head("INSERT", s, paper);
        if (!ins.attributes.empty()) gInt(66, 1);
        g(2, r12Name(ins.block));
        gNum(10, ins.position.x), gNum(20, ins.position.y), gNum(30, 0);
        if (ins.scale.x != 1) gNum(41, ins.scale.x);
        if (ins.scale.y != 1) gNum(42, ins.scale.y);
        if (std::abs(ins.rotation) > 1e-12) gNum(50, ins.rotation * 180 / std::numbers::pi);
        if (ins.attributes.empty()) break;
        for (const auto& [tag, value] : ins.attributes) {
            g(0, "ATTRIB");
            g(8, r12Name(s.layer));
            gNum(10, ins.position.x), gNum(20, ins.position.y), gNum(30, 0);
            gNum(40, 2.5);
            g(1, enc(value));
            g(2, r12Name(tag));
            gInt(70, 0);
        }
        g(0, "SEQEND");
        g(8, r12Name(s.layer));
        break;
    }
    case Geometry::Kind::image: {
        const auto& im = *geom.as<ImageGeom>();
        const Transform2D r = Transform2D::rotation(im.rotation, {0, 0});
        points({im.origin + r.apply({0, 0}), im.origin + r.apply({im.size.x, 0}), im.origin + r.apply(im.size),
                im.origin + r.apply({0, im.size.y})},
               true, s, paper);
        break;
    }
    case Geometry::Kind::solid: {
        const auto footprint = GeometryOps::solidFootprint(*geom.as<SolidGeom>());
        if (footprint.size() >= 2) points(footprint, true, s, paper);
        break;
    }
    }
}

void R12::polyline(const std::vector<PolyVertex>& vertices, bool closed, const R12Style& s, bool paper) {
    if (vertices.size() < 2) return;
    head("POLYLINE", s, paper);
    gInt(66, 1);
    gNum(10, 0), gNum(20, 0), gNum(30, elevation);
    gInt(70, closed ? 1 : 0);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        g(0, "VERTEX");
        g(8, r12Name(s.layer));
        gNum(10, vertices[i].p.x), gNum(20, vertices[i].p.y), gNum(30, elevation);
        if (std::abs(vertices[i].bulge) > 1e-12 && (closed || i + 1 < vertices.size())) gNum(42, vertices[i].bulge);
    }
    g(0, "SEQEND");
    g(8, r12Name(s.layer));
}

void R12::text(const TextGeom& t, const R12Style& s, bool paper, const std::optional<std::string>& tag) {
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = t.content.find('\n', start);
        lines.push_back(t.content.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const double n = static_cast<double>(lines.size());
    const double spacing = 1.667 * t.height;
    const double offset = t.valign == VAlign::baseline || t.valign == VAlign::bottom ? (n - 1) * spacing
                          : t.valign == VAlign::middle                              ? (n - 1) * spacing * 0.5
                                                                                    : 0;
    const int hcode = t.halign == HAlign::center ? 1 : t.halign == HAlign::right ? 2 : 0;
    const int vcode = t.valign == VAlign::bottom ? 1 : t.valign == VAlign::middle ? 2 : t.valign == VAlign::top ? 3 : 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (tag && i > 0) break;
        if (!tag && lines[i].empty()) continue;
        const double along = static_cast<double>(i) * spacing - offset;
        const Vec2 anchor = t.position + Vec2{std::sin(t.rotation), -std::cos(t.rotation)} * along;
        head(tag ? "ATTDEF" : "TEXT", s, paper);
        gNum(10, anchor.x), gNum(20, anchor.y), gNum(30, 0);
        gNum(40, t.height);
        // The tag goes through the encoder like every text: a line break in
        // it would otherwise start a group of its own.
        g(1, enc(tag ? *tag : lines[i]));
        if (std::abs(t.rotation) > 1e-12) gNum(50, t.rotation * 180 / std::numbers::pi);
        if (t.halign != HAlign::left || t.valign != VAlign::baseline) {
            gInt(72, hcode);
            gNum(11, anchor.x), gNum(21, anchor.y), gNum(31, 0);
        }
        if (tag) {
            g(3, "Enter " + enc(*tag));
            g(2, r12Name(*tag));
            gInt(70, 0);
            if (t.valign != VAlign::baseline) gInt(74, vcode);
        } else if (t.valign != VAlign::baseline) {
            gInt(73, vcode);
        }
    }
}

void R12::solidFill(const std::vector<std::vector<Vec2>>& loops, const R12Style& s, bool paper) {
    if (loops.empty() || loops.front().size() < 3) return;
    const auto result =
        Triangulator::triangulateWithPoints(loops.front(), std::vector<std::vector<Vec2>>(loops.begin() + 1, loops.end()));
    const auto count = static_cast<int>(result.points.size());
    for (const auto& tri : result.triangles) {
        if (std::any_of(tri.begin(), tri.end(), [&](int k) { return k < 0 || k >= count; })) continue;
        const Vec2 a = result.points[static_cast<std::size_t>(tri[0])], b = result.points[static_cast<std::size_t>(tri[1])],
                   c = result.points[static_cast<std::size_t>(tri[2])];
        head("SOLID", s, paper);
        gNum(10, a.x), gNum(20, a.y), gNum(30, 0);
        gNum(11, b.x), gNum(21, b.y), gNum(31, 0);
        gNum(12, c.x), gNum(22, c.y), gNum(32, 0);
        gNum(13, c.x), gNum(23, c.y), gNum(33, 0);
    }
}

void R12::element(const BIMElement& e) {
    const RGBA reference = doc.layer(e.layer) ? doc.layer(e.layer)->color : RGBA(1, 1, 1, 1);
    auto colorOf = [&](const RGBA& c) -> std::optional<int> {
        constexpr double tolerance = 1.0 / 255;
        if (std::abs(c.r - reference.r) <= tolerance && std::abs(c.g - reference.g) <= tolerance &&
            std::abs(c.b - reference.b) <= tolerance)
            return std::nullopt;
        return DXFColors::nearest(c);
    };
    elevation = 0;
    std::vector<DrawItem> planItems = PlanRepresentation::items(e, doc);
    if (planItems.empty()) planItems = DXFWriter::fallbackPlan(e, doc);
    for (const DrawItem& item : planItems) {
        if (const auto* stroke = std::get_if<DrawItem::Stroke>(&item.value)) {
            const R12Style s{e.layer, colorOf(stroke->style.color), std::nullopt};
            if (stroke->points.size() == 2 && !stroke->closed) {
                head("LINE", s, false);
                gNum(10, stroke->points[0].x), gNum(20, stroke->points[0].y), gNum(30, 0);
                gNum(11, stroke->points[1].x), gNum(21, stroke->points[1].y), gNum(31, 0);
            } else {
                points(stroke->points, stroke->closed, s, false);
            }
        } else if (const auto* fill = std::get_if<DrawItem::Fill>(&item.value)) {
            solidFill(fill->loops, {e.layer, colorOf(fill->color), std::nullopt}, false);
        } else if (const auto* label = std::get_if<DrawItem::Text>(&item.value)) {
            text(label->text, {e.layer, colorOf(label->color), std::nullopt}, false, std::nullopt);
        }
    }
}

}  // namespace

std::string write(const ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& levels) {
    return R12(doc).run(levels);
}

}  // namespace DXFR12Writer
}  // namespace zorva

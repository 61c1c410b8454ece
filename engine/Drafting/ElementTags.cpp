// Element tags. Every text and shape here is derived from the document on
// each call; nothing is cached, so drawing threads may call in freely.
//
// Metrics of a tag of text height h with n lines of at most c characters:
// the text block is max(h, 0.62·c·h) wide (a rough mean glyph width) and
// (1 + 1.5·(n − 1))·h tall, and the built-in shapes grow around it.

#include "engine/Drafting/ElementTags.h"

#include <algorithm>
#include <cmath>

#include "engine/BIM/WallFrame.h"
#include "engine/Drafting/PropertyAccess.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextScan.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Model/FamilyExpr.h"
#include "engine/Model/Families.h"
#include "engine/Render/DrawList.h"
#include "engine/Render/LabelPlacement.h"
#include "engine/Render/PlanRepresentation.h"
#include "engine/Render/RenderHooks.h"

namespace zorva::Annotations {

namespace {

constexpr double kTagLineweight = 0.18;
constexpr std::string_view kFamilyPrefix = "family:";

std::optional<BIMElement> taggedElement(const Entity& tag, const ZorvaDocument& doc) {
    const auto it = tag.props.find("tagOf");
    if (it == tag.props.end()) return std::nullopt;
    const auto id = TextValues::integer(it->second);
    if (!id) return std::nullopt;
    return doc.element(*id);
}

std::string tagFieldOf(const Entity& tag) {
    const auto it = tag.props.find("tagField");
    return it == tag.props.end() ? std::string("mark") : it->second;
}

std::string propsMarkOrId(const BIMElement& el) {
    if (auto it = el.props.find("mark"); it != el.props.end()) return it->second;
    return std::to_string(el.id);
}

std::string propOrEmpty(const BIMElement& el, const std::string& key) {
    const auto it = el.props.find(key);
    return it == el.props.end() ? std::string() : it->second;
}

std::string tagRoomArea(const SpaceGeom& room, const ZorvaDocument& doc) {
    return PlanRepresentation::formatArea(doc, std::fabs(GeometryOps::signedArea(room.boundary)));
}

std::string openingSize(const OpeningGeom& o, std::string_view field, const ZorvaDocument& doc) {
    double k = 1;
    std::string suffix;
    const double mmPerUnit = mm(doc.units);
    if (field == "sizemm") k = mmPerUnit, suffix = " mm";
    else if (field == "sizecm") k = mmPerUnit / 10, suffix = " cm";
    else if (field == "sizem") k = mmPerUnit / 1000, suffix = " m";
    return fmt(o.width * k, 4) + "\u00D7" + fmt(o.height * k, 4) + suffix;
}

// The family named after "family:" in a field, when there is one.
std::optional<FamilyDefinition> tagFamily(std::string_view loweredField, std::string_view field,
                                          const ZorvaDocument& doc) {
    if (!loweredField.starts_with(kFamilyPrefix)) return std::nullopt;
    return Families::family(doc, std::string(field.substr(kFamilyPrefix.size())));
}

std::vector<std::string> tagLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::size_t characterCount(std::string_view utf8) {
    return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::vector<Vec2> tagCorners(Vec2 at, double halfWidth, double halfHeight) {
    return {at + Vec2(-halfWidth, -halfHeight), at + Vec2(halfWidth, -halfHeight), at + Vec2(halfWidth, halfHeight),
            at + Vec2(-halfWidth, halfHeight)};
}

// The family's symbolic lines at the tag, their coordinates evaluated with
// the tag's size parameters; points whose coordinates do not evaluate are
// left out.
std::vector<std::pair<std::vector<Vec2>, const FamilySymbolic*>> symbolicAt(const FamilyDefinition& family, Vec2 at,
                                                                           double width, double height, double h) {
    const std::map<std::string, double> variables = {{"width", width}, {"height", height}, {"textheight", h}};
    std::vector<std::pair<std::vector<Vec2>, const FamilySymbolic*>> out;
    for (const auto& line : family.symbolic) {
        std::vector<Vec2> points;
        for (const auto& p : line.points) {
            if (p.size() < 2) continue;
            const auto x = FamilyExpr::evaluate(p[0], variables);
            const auto y = FamilyExpr::evaluate(p[1], variables);
            if (x && y) points.push_back(at + Vec2(*x, *y));
        }
        out.emplace_back(std::move(points), &line);
    }
    return out;
}

}  // namespace

std::string_view rawValue(TagKind kind) {
    switch (kind) {
    case TagKind::door: return "door";
    case TagKind::window: return "window";
    case TagKind::room: return "room";
    case TagKind::keynote: return "keynote";
    case TagKind::element: return "element";
    }
    return "element";
}

std::optional<TagKind> tagKindNamed(std::string_view raw) {
    for (auto kind : allTagKinds)
        if (rawValue(kind) == raw) return kind;
    return std::nullopt;
}

std::string text(const Entity& tag, const ZorvaDocument& doc) {
    if (auto it = tag.props.find("tagTextOverride"); it != tag.props.end()) return it->second;
    if (auto el = taggedElement(tag, doc)) return tagText(*el, tagFieldOf(tag), doc);
    if (const auto* t = tag.geometry.as<TextGeom>()) return t->content;
    return {};
}

std::string tagText(const BIMElement& el, std::string_view field, const ZorvaDocument& doc) {
    const std::string key = TextValues::lower(field);
    if (key.starts_with(kFamilyPrefix)) {
        const auto family = tagFamily(key, field, doc);
        if (!family) return "?";
        return fillLabel(family->label.value_or("{Mark}"), el, doc);
    }
    const auto* opening = std::get_if<OpeningGeom>(&el.geometry.value);
    const auto* room = std::get_if<SpaceGeom>(&el.geometry.value);
    if (key == "mark") {
        if (opening && opening->mark) return *opening->mark;
        if (room) return room->number.empty() ? room->name : room->number;
        return propsMarkOrId(el);
    }
    if (key == "type") {
        if (opening) return opening->typeName.value_or(el.name);
        if (const auto* wall = std::get_if<WallGeom>(&el.geometry.value)) return wall->wallType.value_or("Generic");
        return el.name;
    }
    if (key == "name") return room ? room->name : el.name;
    if (key == "number") return room ? room->number : propsMarkOrId(el);
    if (key == "area") {
        if (room) return tagRoomArea(*room, doc);
        if (const auto* slab = std::get_if<SlabGeom>(&el.geometry.value))
            return PlanRepresentation::formatArea(doc, std::fabs(GeometryOps::signedArea(slab->boundary)));
        return {};
    }
    if (key == "room") {
        if (!room) return el.name;
        std::string second = room->number;
        const std::string area = tagRoomArea(*room, doc);
        if (!area.empty()) second += (second.empty() ? "" : "  ") + area;
        return room->name + "\n" + second;
    }
    if (key == "keynote") return propOrEmpty(el, "keynote");
    if (key == "size" || key == "sizemm" || key == "sizecm" || key == "sizem")
        return opening ? openingSize(*opening, key, doc) : std::string();
    const std::string exact(field);
    if (auto it = el.props.find(exact); it != el.props.end()) return it->second;
    if (auto value = PropertyAccess::getProperty(el, field)) return *value;
    return {};
}

std::string fillLabel(std::string_view label, const BIMElement& el, const ZorvaDocument& doc) {
    std::string out, name;
    bool open = false;
    for (char c : label) {
        if (c == '{') {
            if (open) name += c;
            else open = true, name.clear();
        } else if (c == '}' && open) {
            open = false;
            if (!name.starts_with(kFamilyPrefix)) out += tagText(el, trimBlanks(name), doc);
        } else if (open) {
            name += c;
        } else {
            out += c;
        }
    }
    if (open) out += "{" + name;
    for (std::size_t at = out.find("\\n"); at != std::string::npos; at = out.find("\\n", at + 1)) out.replace(at, 2, "\n");
    return out;
}

TagKind tagKind(const BIMElement& el, std::string_view field) {
    if (TextValues::lower(field) == "keynote") return TagKind::keynote;
    if (std::holds_alternative<SpaceGeom>(el.geometry.value)) return TagKind::room;
    if (const auto* opening = std::get_if<OpeningGeom>(&el.geometry.value))
        return opening->kind == OpeningKind::window ? TagKind::window : TagKind::door;
    return TagKind::element;
}

Vec2 anchor(const BIMElement& el, const ZorvaDocument& doc) {
    if (const auto* room = std::get_if<SpaceGeom>(&el.geometry.value)) {
        if (!room->boundary.empty()) return LabelPlacement::pole(room->boundary).point;
    } else if (const auto* opening = std::get_if<OpeningGeom>(&el.geometry.value)) {
        if (auto host = doc.element(opening->hostWall))
            if (const auto* wall = std::get_if<WallGeom>(&host->geometry.value))
                if (auto frame = WallFrame::make(host->id, host->level, *wall)) return frame->pos(opening->offset);
    }
    const BBox2 box = PlanRepresentation::bounds(el, doc);
    return box.isEmpty() ? Vec2{0, 0} : box.center();
}

std::vector<DrawItem> tagItems(const Entity& tag, const TextGeom& geom, const ZorvaDocument& doc, RGBA color) {
    const std::string field = tagFieldOf(tag);
    const auto el = taggedElement(tag, doc);
    if (!el) {
        TextGeom unknown;
        unknown.position = geom.position;
        unknown.height = geom.height;
        unknown.content = "?";
        unknown.style = "Standard";
        unknown.halign = HAlign::center;
        unknown.valign = VAlign::middle;
        return {DrawItem::text(std::move(unknown), "Helvetica", color)};
    }
    const double h = std::max(geom.height, 1e-9);
    TextGeom base = geom;
    base.content = text(tag, doc);
    base.halign = HAlign::center;
    base.valign = VAlign::middle;
    const auto lines = tagLines(base.content);
    const double n = double(lines.size());
    std::size_t c = 0;
    for (const auto& line : lines) c = std::max(c, characterCount(line));
    if (c == 0) c = 1;
    const double textWidth = std::max(h, 0.62 * double(c) * h);
    const double textHeight = (1 + 1.5 * (n - 1)) * h;
    const double m = std::max(textWidth, textHeight);
    const Vec2 at = geom.position;
    const StrokeStyle pen{color, kTagLineweight, {}};

    std::vector<DrawItem> items;
    auto addTexts = [&] {
        if (lines.size() < 2) return items.push_back(DrawItem::text(base, "Helvetica", color));
        for (std::size_t k = 0; k < lines.size(); ++k) {
            TextGeom line = base;
            line.content = lines[k];
            line.position = at + Vec2(0, (textHeight - h) / 2 - 1.5 * h * double(k));
            items.push_back(DrawItem::text(std::move(line), "Helvetica", color));
        }
    };
    std::vector<Vec2> outline;
    const std::string key = TextValues::lower(field);
    const auto family = tagFamily(key, field, doc);
    if (family && !family->symbolic.empty()) {
        BBox2 box;
        for (auto& [points, line] : symbolicAt(*family, at, textWidth + h, textHeight + 0.8 * h, h)) {
            for (Vec2 p : points) box.add(p);
            std::vector<double> dash;
            if (line->dashed) dash = {0.4 * h, -0.3 * h};
            items.push_back(DrawItem::stroke(std::move(points), line->closed, {color, kTagLineweight, dash}));
        }
        outline = box.isEmpty() ? std::vector<Vec2>{at}
                                        : std::vector<Vec2>{box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
        addTexts();
    } else {
        switch (tagKind(*el, field)) {
        case TagKind::door: outline = RG::circle(at, 0.45 * h + m / 2, 32); break;
        case TagKind::window:
            for (int k = 0; k < 6; ++k) {
                const double t = k * 3.141592653589793 / 3;
                outline.push_back(at + Vec2(std::cos(t), std::sin(t)) * (0.5 * h + m / 2));
            }
            break;
        case TagKind::keynote: outline = tagCorners(at, 0.4 * h + m / 2, 0.4 * h + m / 2); break;
        case TagKind::room:
        case TagKind::element: outline = tagCorners(at, 0.5 * h + textWidth / 2, 0.4 * h + textHeight / 2); break;
        }
        addTexts();
        items.push_back(DrawItem::stroke(outline, true, pen));
    }
    const Vec2 a = anchor(*el, doc);
    const auto leader = tag.props.find("leader");
    const bool allowed = leader == tag.props.end() || leader->second != "0";
    if (outline.size() > 2 && allowed && !GeometryOps::pointInPolygon(a, outline) && a.distance(at) > 1.2 * m) {
        Vec2 nearest = outline.front();
        for (Vec2 p : outline)
            if (p.distance(a) < nearest.distance(a)) nearest = p;
        items.push_back(DrawItem::stroke({nearest, a}, false, pen));
    }
    return items;
}

void installTags() {
    RenderServices::hooks().tagItems = [](const Entity& e, const ZorvaDocument& doc, RGBA color) {
        const auto* geom = e.geometry.as<TextGeom>();
        return geom ? tagItems(e, *geom, doc, color) : std::vector<DrawItem>{};
    };
}

}  // namespace zorva::Annotations

#include "engine/Drafting/AssociativeMarks.h"

#include "engine/Drafting/NumberInput.h"
#include "engine/Drafting/DraftGeometry.h"
#include "engine/Model/Document.h"

#include <charconv>
#include <cmath>

namespace zorva::AssociativeMarks {

namespace {

std::optional<std::int64_t> markID(std::string_view text) {
    std::int64_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}

std::optional<std::string_view> markProp(const Entity& e, const char* key) {
    const auto it = e.props.find(key);
    if (it == e.props.end()) return std::nullopt;
    return std::string_view(it->second);
}

// The new line of a centre mark; nothing when the mark stays as it is. Sets
// `decided` when the centre mark names an existing entity, so the centre
// line prop is not consulted.
std::optional<LineGeom> centreMarkLine(const ZorvaDocument& doc, const Entity& mark, double ext, bool& decided) {
    decided = false;
    const auto of = markProp(mark, "centermarkOf");
    if (!of) return std::nullopt;
    const auto id = markID(*of);
    if (!id) return std::nullopt;
    const auto index = doc.entityIndex(*id);
    if (!index) return std::nullopt;
    decided = true;
    const Geometry& source = doc.entities[*index].geometry;
    Vec2 c;
    double r = 0;
    if (const auto* circle = source.as<CircleGeom>()) {
        c = circle->center;
        r = circle->radius;
    } else if (const auto* arc = source.as<ArcGeom>()) {
        c = arc->center;
        r = arc->radius;
    } else {
        return std::nullopt;
    }
    const double h = r + ext;
    if (markProp(mark, "centermarkAxis") == std::optional<std::string_view>("v")) return LineGeom{{c.x, c.y - h}, {c.x, c.y + h}};
    return LineGeom{{c.x - h, c.y}, {c.x + h, c.y}};
}

std::optional<LineGeom> centreLine(const ZorvaDocument& doc, const Entity& mark, double ext) {
    const auto of = markProp(mark, "centerlineOf");
    if (!of) return std::nullopt;
    std::vector<std::int64_t> ids;
    for (std::size_t start = 0; start <= of->size();) {
        auto comma = of->find(',', start);
        if (comma == std::string_view::npos) comma = of->size();
        if (const auto id = markID(of->substr(start, comma - start))) ids.push_back(*id);
        start = comma + 1;
    }
    if (ids.size() != 2) return std::nullopt;
    const auto first = doc.entity(ids[0]);
    const auto second = doc.entity(ids[1]);
    if (!first || !second) return std::nullopt;
    const auto* a = first->geometry.as<LineGeom>();
    const auto* b = second->geometry.as<LineGeom>();
    if (!a || !b) return std::nullopt;
    return DraftGeometry::centerLine(*a, *b, ext);
}

bool farFrom(const LineGeom& l, const LineGeom& m) {
    return std::fabs(l.a.x - m.a.x) > 1e-9 || std::fabs(l.a.y - m.a.y) > 1e-9 || std::fabs(l.b.x - m.b.x) > 1e-9 ||
           std::fabs(l.b.y - m.b.y) > 1e-9;
}

}  // namespace

bool updateAll(ZorvaDocument& doc) {
    bool changed = false;
    for (std::size_t i = 0; i < doc.entities.size(); ++i) {
        const Entity& mark = doc.entities[i];
        if (!mark.props.count("centermarkOf") && !mark.props.count("centerlineOf")) continue;
        const auto* current = mark.geometry.as<LineGeom>();
        if (!current) continue;
        double ext = 0;
        if (const auto text = markProp(mark, "centerExt")) {
            const auto value = InputParser::readDecimal(*text);
            if (value && std::isfinite(*value)) ext = *value;
        }
        bool decided = false;
        std::optional<LineGeom> target = centreMarkLine(doc, mark, ext, decided);
        if (!decided) target = centreLine(doc, mark, ext);
        if (!target || !farFrom(*current, *target)) continue;
        doc.entities.mut(i).geometry = Geometry(*target);
        changed = true;
    }
    return changed;
}

}  // namespace zorva::AssociativeMarks

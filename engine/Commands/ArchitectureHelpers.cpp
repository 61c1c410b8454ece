// Routines the architecture command bodies share: asking for polygons,
// boundaries and elements, resolving typed levels, and turning clipped draw
// lists into drawing entities for stored views.

#include "engine/Commands/ArchitectureCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/EditorServices.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/PointLists.h"
#include "engine/Math/SignedDigits.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace zorva::ArchitectureCommands {

namespace {

using Kind = InputRequest::Kind;

bool nearlySamePoint(Vec2 a, Vec2 b) { return std::abs(a.x - b.x) <= 1e-9 && std::abs(a.y - b.y) <= 1e-9; }

bool sameIgnoringCase(std::string_view a, std::string_view b) { return TextCase::equalIgnoringCase(a, b); }

std::uint8_t overWhite(double c, double a) {
    const double alpha = std::clamp(a, 0.0, 1.0);
    const double v = std::round((c * alpha + 1 - alpha) * 255);
    if (!(v >= 0)) return 0;  // also NaN
    return static_cast<std::uint8_t>(std::min(v, 255.0));
}

Entity viewEntity(Geometry geometry, RGBA color) {
    Entity e;
    e.layer = "0";
    e.color = ColorRef::rgb(overWhite(color.r, color.a), overWhite(color.g, color.a), overWhite(color.b, color.a));
    e.geometry = std::move(geometry);
    return e;
}

std::vector<PolyVertex> straightVertices(const std::vector<Vec2>& points) {
    std::vector<PolyVertex> out;
    out.reserve(points.size());
    for (Vec2 p : points) out.push_back({p, 0});
    return out;
}

}  // namespace

Task<std::optional<std::vector<Vec2>>> polygonInput(Editor& ed, Vec2 first) {
    std::vector<Vec2> vertices{first};
    for (;;) {
        InputRequest req;
        req.message = "Specify next point";
        req.kinds = {Kind::point, Kind::keyword};
        req.keywords = vertices.size() <= 2 ? std::vector<std::string>{"Undo"} : std::vector<std::string>{"Close", "Undo"};
        req.base = vertices.back();
        req.allowEmpty = true;
        req.preview = [vertices](Vec2 cursor) {
            auto ring = vertices;
            ring.push_back(cursor);
            return std::vector<Geometry>{Geometry(PolylineGeom::fromPoints(ring, true))};
        };
        CommandInput answer = co_await ed.ask(std::move(req));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const auto* p = std::get_if<CommandInput::Point>(&answer.value)) {
            if (!nearlySamePoint(p->p, vertices.back())) vertices.push_back(p->p);
            continue;
        }
        if (const auto* n = std::get_if<CommandInput::Number>(&answer.value)) {
            const Vec2 last = vertices.back();
            Vec2 direction(1, 0);
            if (ed.cursor && !nearlySamePoint(*ed.cursor, last)) direction = (*ed.cursor - last).normalized();
            const Vec2 next = last + direction * n->value;
            if (!nearlySamePoint(next, last) && std::isfinite(next.x) && std::isfinite(next.y)) vertices.push_back(next);
            continue;
        }
        if (const auto* k = answer.asKeyword(); k && *k == "Undo") {
            if (vertices.size() >= 2) vertices.pop_back();
            continue;
        }
        break;
    }
    auto simple = CommandHelpers::simplify(vertices, 1e-6);
    if (simple.size() < 3 || std::abs(GeometryOps::signedArea(simple)) <= 1e-9) co_return std::nullopt;
    co_return simple;
}

Task<std::optional<std::vector<Vec2>>> selectBoundary(Editor& ed) {
    PickHelpers::Filter entitiesOnly = [&ed](std::int64_t id) { return ed.doc().entityIndex(id).has_value(); };
    Task<PickHelpers::PickAnswer> prompt =
        PickHelpers::pickObject(ed, "Select a closed polyline, circle or ellipse", std::vector<std::string>{}, entitiesOnly);
    PickHelpers::PickAnswer answer = co_await std::move(prompt);
    if (const auto* pick = answer.pick())
        if (auto entity = ed.doc().entity(pick->id))
            if (auto loop = CommandHelpers::closedLoop(entity->geometry)) co_return CommandHelpers::loopPoints(*loop);
    ed.print("Not a closed object.");
    co_return std::nullopt;
}

Task<std::optional<std::vector<Vec2>>> wallsBoundary(Editor& ed, bool outside) {
    InputRequest req;
    req.message = "Pick a point inside the walls or [Pick walls]";
    req.kinds = {Kind::point, Kind::keyword};
    req.keywords = {"Pick"};
    req.allowEmpty = true;
    CommandInput answer = co_await ed.ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    const auto& services = editorServices();
    if (const auto* p = std::get_if<CommandInput::Point>(&answer.value)) {
        const ZorvaDocument& doc = ed.doc();
        const auto level = doc.currentLevel;
        std::optional<std::vector<Vec2>> boundary;
        if (services.roomBoundary) boundary = services.roomBoundary(doc, level, p->p);
        if (!boundary) {
            ed.print("No closed wall loop found around that point.");
            co_return std::nullopt;
        }
        if (!outside) co_return boundary;
        if (services.outerWallOutline)
            if (auto outer = services.outerWallOutline(doc, level, p->p)) co_return outer;
        double thickest = 0;
        for (const auto& e : doc.elements)
            if (const auto* w = std::get_if<WallGeom>(&e.geometry.value); w && e.level == level)
                thickest = std::max(thickest, w->thickness);
        co_return CommandHelpers::offsetPolygon(ccw(*boundary), thickest);
    }
    if (const auto* k = answer.asKeyword(); k && *k == "Pick") {
        auto isWall = [](const BIMGeometry& g) { return g.kind() == BIMGeometry::Case::wall; };
        std::vector<std::int64_t> walls = co_await elements(ed, "Select the bounding walls", isWall);
        std::optional<std::vector<Vec2>> outline;
        if (services.wallsOutline) outline = services.wallsOutline(ed.doc(), walls, !outside);
        if (!outline) ed.print("The selected walls do not form a closed loop.");
        co_return outline;
    }
    co_return std::nullopt;
}

Task<std::vector<std::int64_t>> elements(Editor& ed, std::string message, std::function<bool(const BIMGeometry&)> accepts) {
    auto keep = [&ed, &accepts](std::int64_t id) {
        const auto index = ed.doc().elementIndex(id);
        return index && accepts(ed.doc().elements[*index].geometry);
    };
    std::set<std::int64_t> kept;
    for (auto id : ed.selection())
        if (keep(id)) kept.insert(id);
    ed.setSelection(std::move(kept));
    std::vector<std::int64_t> chosen = co_await ObjectSelection::getSelection(ed, std::move(message));
    std::vector<std::int64_t> out;
    for (auto id : chosen)
        if (keep(id)) out.push_back(id);
    co_return out;
}

std::optional<std::int64_t> topLevelID(const ZorvaDocument& doc, std::string_view spec, std::int64_t from) {
    if (spec.empty()) return std::nullopt;
    if (sameIgnoringCase(spec, "next")) {
        const auto base = doc.level(from);
        const double e = base ? base->elevation : 0;
        const Level* best = nullptr;
        for (const auto& l : doc.levels)
            if (l.elevation > e + 1e-9 && (!best || l.elevation < best->elevation)) best = &l;
        if (!best) return std::nullopt;
        return best->id;
    }
    for (const auto& l : doc.levels)
        if (sameIgnoringCase(l.name, spec)) return l.id;
    if (auto id = TextScan::signedDigits(spec); id && doc.level(*id)) return id;
    return std::nullopt;
}

std::optional<Level> levelLookup(const ZorvaDocument& doc, std::string_view text) {
    for (const auto& l : doc.levels)
        if (sameIgnoringCase(l.name, text)) return l;
    if (auto id = TextScan::signedDigits(text)) return doc.level(*id);
    return std::nullopt;
}

std::vector<Vec2> ccw(std::vector<Vec2> points) {
    if (points.size() >= 3 && GeometryOps::signedArea(points) < 0) std::reverse(points.begin(), points.end());
    return points;
}

std::optional<std::string> wallMaterial(const ZorvaDocument& doc, const std::optional<std::string>& typeName) {
    if (!typeName) return std::nullopt;
    for (const auto& type : doc.wallTypes) {
        if (type.name != *typeName) continue;
        if (type.plies.empty()) return std::nullopt;
        for (const auto& ply : type.plies)
            if (ply.function == "Structure") return ply.material;
        return type.plies.front().material;
    }
    return std::nullopt;
}

std::vector<Geometry> separators(const ZorvaDocument& doc, std::int64_t level) {
    std::vector<Geometry> out;
    for (const Entity& e : doc.entities) {
        if (TextCase::upper(e.layer).find("SEP") == std::string::npos) continue;
        if (const auto layer = doc.layer(e.layer); layer && (!layer->visible || layer->frozen)) continue;
        if (auto it = e.props.find("level"); it != e.props.end())
            if (auto id = TextScan::signedDigits(it->second); id && *id != level) continue;
        out.push_back(e.geometry);
    }
    return out;
}

std::optional<ViewKind> viewKind(std::string_view text) {
    const std::string word = TextCase::lower(text);
    if (word == "north") return ViewKind::elevationNorth;
    if (word == "south") return ViewKind::elevationSouth;
    if (word == "east") return ViewKind::elevationEast;
    if (word == "west") return ViewKind::elevationWest;
    if (word == "section") return ViewKind::section;
    return std::nullopt;
}

std::vector<Entity> entities(const std::vector<DrawEntry>& entries) {
    std::vector<Entity> out;
    for (const auto& entry : entries)
        for (const auto& item : entry.items) {
            if (const auto* s = item.asStroke()) {
                if (s->points.size() < 2) continue;
                Entity e = viewEntity(Geometry(PolylineGeom::fromPoints(s->points, s->closed)), s->style.color);
                if (!s->style.dash.empty()) e.linetype = "Dashed";
                e.lineweight = s->style.lineweight;
                out.push_back(std::move(e));
            } else if (const auto* f = item.asFill()) {
                HatchGeom hatch;
                for (const auto& loop : f->loops)
                    if (loop.size() > 2) hatch.loops.push_back(straightVertices(loop));
                if (hatch.loops.empty()) continue;
                hatch.pattern = "SOLID";
                out.push_back(viewEntity(Geometry(std::move(hatch)), f->color));
            } else if (const auto* t = item.asText()) {
                out.push_back(viewEntity(Geometry(t->text), t->color));
            }
        }
    return out;
}

std::vector<DrawEntry> clip(const std::vector<DrawEntry>& entries, const BBox2& box) {
    const std::vector<std::vector<Vec2>> frame{
        {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}}};
    std::vector<DrawEntry> out;
    out.reserve(entries.size());
    for (const auto& entry : entries) {
        std::vector<DrawItem> kept;
        for (const auto& item : entry.items) {
            if (const auto* s = item.asStroke()) {
                auto points = s->points;
                if (s->closed && points.size() >= 3) points.push_back(points.front());
                for (auto& piece : RG::clipPolyline(points, frame))
                    if (piece.size() >= 2) kept.push_back(DrawItem::stroke(std::move(piece), false, s->style));
            } else if (const auto* f = item.asFill()) {
                std::vector<std::vector<Vec2>> loops;
                for (auto loop : f->loops) {
                    loop = RG::clipHalfPlane(loop, {-1, 0}, -box.min.x);
                    loop = RG::clipHalfPlane(loop, {1, 0}, box.max.x);
                    loop = RG::clipHalfPlane(loop, {0, -1}, -box.min.y);
                    loop = RG::clipHalfPlane(loop, {0, 1}, box.max.y);
                    if (loop.size() > 2) loops.push_back(std::move(loop));
                }
                if (!loops.empty()) kept.push_back(DrawItem::fill(std::move(loops), f->color));
            } else if (const auto* t = item.asText()) {
                const Vec2 p = t->text.position;
                if (p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y) kept.push_back(item);
            }
        }
        out.emplace_back(entry.id, std::move(kept));
    }
    return out;
}

}  // namespace zorva::ArchitectureCommands

// DIMRADIUS, DIMDIAMETER, DIMANGULAR, DIMORDINATE and DIMARC: dimensions of
// circles and arcs, of angles (two lines, an arc, a circle and a point, or
// three points) and of coordinates from the datum origin.

#include "engine/Commands/AnnotateCommands.h"

#include "engine/Commands/AnnotatePlacement.h"
#include "engine/Commands/Editor.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Drafting/AssociativeDimensions.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Entity.h"

#include <cmath>

namespace zorva::AnnotateCommands {

namespace {

using Kind = InputRequest::Kind;

DimensionGeom dimOf(DimKind kind, std::vector<Vec2> points, const std::string& style) {
    DimensionGeom d;
    d.kind = kind;
    d.points = std::move(points);
    d.style = style;
    return d;
}

std::optional<Entity> entityOfKind(Editor& editor, std::int64_t id, std::initializer_list<Geometry::Kind> kinds) {
    auto e = editor.doc().entity(id);
    if (!e) return std::nullopt;
    for (Geometry::Kind k : kinds)
        if (e->geometry.kind() == k) return e;
    return std::nullopt;
}

PickHelpers::Filter kindFilter(Editor& editor, std::initializer_list<Geometry::Kind> kinds) {
    std::vector<Geometry::Kind> accepted(kinds);
    return [&editor, accepted](std::int64_t id) {
        const auto index = editor.doc().entityIndex(id);
        if (!index) return false;
        const Geometry::Kind k = editor.doc().entities[*index].geometry.kind();
        for (Geometry::Kind a : accepted)
            if (a == k) return true;
        return false;
    };
}

DimensionGeom radialAt(bool diameter, Vec2 c, double r, Vec2 q, const std::string& style) {
    const Vec2 v = q - c;
    const double length = v.length();
    const Vec2 u = length < 1e-9 ? Vec2{1, 0} : v / length;
    return dimOf(diameter ? DimKind::diameter : DimKind::radius, {c, c + r * u, q}, style);
}

// The point of the line nearest the pick, or its end farther from the vertex
// when the pick lies on the vertex.
Vec2 legPoint(const LineGeom& line, Vec2 pick, Vec2 vertex) {
    const Vec2 p = GeometryOps::closestOnSegment(pick, line.a, line.b);
    if (p.distance(vertex) > 1e-6) return p;
    return line.a.distance(vertex) > line.b.distance(vertex) ? line.a : line.b;
}

Vec2 onCircle(Vec2 c, double r, Vec2 q) {
    const Vec2 v = q - c;
    const double length = v.length();
    return length < 1e-9 ? c : c + r * (v / length);
}

Vec2 ordinateEnd(Vec2 F, Vec2 L, const std::optional<std::string>& datum) {
    if (datum == "Xdatum") return {F.x, L.y};
    if (datum == "Ydatum") return {L.x, F.y};
    return std::fabs(L.y - F.y) >= std::fabs(L.x - F.x) ? Vec2{F.x, L.y} : Vec2{L.x, F.y};
}

Vec2 arcPointAt(const ArcGeom& a, double angle) { return a.center + a.radius * Vec2{std::cos(angle), std::sin(angle)}; }

}  // namespace

Task<void> radialDim(Editor& editor, bool diameter) {
    using K = Geometry::Kind;
    PickHelpers::Filter curves = kindFilter(editor, {K::circle, K::arc});
    Task<PickHelpers::PickAnswer> pickPrompt = PickHelpers::pickObject(editor, "Select arc or circle", {}, std::move(curves));
    const PickHelpers::PickAnswer answer = co_await std::move(pickPrompt);
    if (!answer.pick()) co_return;
    const auto curve = entityOfKind(editor, answer.pick()->id, {K::circle, K::arc});
    if (!curve) co_return;
    Vec2 c;
    double r = 0;
    if (const auto* circle = curve->geometry.as<CircleGeom>()) c = circle->center, r = circle->radius;
    else c = curve->geometry.as<ArcGeom>()->center, r = curve->geometry.as<ArcGeom>()->radius;
    const std::string style = editor.doc().currentDimStyle;
    auto preview = [diameter, c, r, style](Vec2 q) { return std::vector<Geometry>{Geometry(radialAt(diameter, c, r, q, style))}; };
    Task<Editor::PointAnswer> placePrompt = editor.getPoint("Specify dimension line location", c, {}, preview);
    const Editor::PointAnswer placed = co_await std::move(placePrompt);
    if (!placed.point()) throw CommandError::cancelled();
    addDimension(editor, radialAt(diameter, c, r, *placed.point(), style));
}

Task<void> angularDim(Editor& editor) {
    using K = Geometry::Kind;
    const std::string style = editor.doc().currentDimStyle;
    PickHelpers::Filter anything = [&editor](std::int64_t id) { return editor.doc().entityIndex(id).has_value(); };
    Task<PickHelpers::PickAnswer> firstPrompt =
        PickHelpers::pickObject(editor, "Select arc, circle, line, or <specify vertex>", {}, std::move(anything));
    const PickHelpers::PickAnswer first = co_await std::move(firstPrompt);
    Vec2 V, P1, P2;
    std::optional<std::pair<std::int64_t, std::int64_t>> lines;
    if (first.kind() == PickHelpers::PickAnswer::Case::keyword) co_return;
    if (first.kind() == PickHelpers::PickAnswer::Case::none) {
        InputRequest vertexPrompt;
        vertexPrompt.message = "Specify angle vertex";
        vertexPrompt.kinds = {Kind::point};
        vertexPrompt.allowEmpty = true;
        const CommandInput vertex = co_await editor.ask(std::move(vertexPrompt));
        if (!vertex.asPoint()) throw CommandError::cancelled();
        V = *vertex.asPoint();
        Task<Editor::PointAnswer> p1Prompt = editor.getPoint("Specify first angle endpoint", V, {}, nullptr);
        const Editor::PointAnswer a1 = co_await std::move(p1Prompt);
        if (!a1.point()) throw CommandError::cancelled();
        Task<Editor::PointAnswer> p2Prompt = editor.getPoint("Specify second angle endpoint", V, {}, nullptr);
        const Editor::PointAnswer a2 = co_await std::move(p2Prompt);
        if (!a2.point()) throw CommandError::cancelled();
        P1 = *a1.point();
        P2 = *a2.point();
    } else {
        const PickHelpers::Pick pick = *first.pick();
        const auto picked = editor.doc().entity(pick.id);
        if (!picked) co_return;
        if (const auto* line1 = picked->geometry.as<LineGeom>()) {
            const LineGeom l1 = *line1;
            PickHelpers::Filter linesOnly = kindFilter(editor, {K::line});
            Task<PickHelpers::PickAnswer> secondPrompt =
                PickHelpers::pickObject(editor, "Select second line", {}, std::move(linesOnly));
            const PickHelpers::PickAnswer second = co_await std::move(secondPrompt);
            if (!second.pick()) co_return;
            const PickHelpers::Pick pick2 = *second.pick();
            const auto other = entityOfKind(editor, pick2.id, {K::line});
            if (!other) co_return;
            const LineGeom l2 = *other->geometry.as<LineGeom>();
            const Vec2 d1 = l1.b - l1.a, d2 = l2.b - l2.a;
            const double cross = d1.x * d2.y - d1.y * d2.x;
            if (!(std::fabs(cross) >= 1e-12)) throw CommandError::invalid("Lines are parallel.");
            const Vec2 w = l2.a - l1.a;
            V = l1.a + d1 * ((w.x * d2.y - w.y * d2.x) / cross);
            P1 = legPoint(l1, pick.point, V);
            P2 = legPoint(l2, pick2.point, V);
            lines = std::pair{pick.id, pick2.id};
        } else if (const auto* circle = picked->geometry.as<CircleGeom>()) {
            const CircleGeom c = *circle;
            V = c.center;
            P1 = onCircle(c.center, c.radius, pick.point);
            Task<Editor::PointAnswer> p2Prompt = editor.getPoint("Specify second angle endpoint", c.center, {}, nullptr);
            const Editor::PointAnswer a2 = co_await std::move(p2Prompt);
            if (!a2.point()) throw CommandError::cancelled();
            P2 = *a2.point();
        } else if (const auto* arc = picked->geometry.as<ArcGeom>()) {
            V = arc->center;
            P1 = arcPointAt(*arc, arc->start);
            P2 = arcPointAt(*arc, arc->end);
        } else {
            throw CommandError::invalid("Select an arc, circle or line.");
        }
    }
    auto preview = [V, P1, P2, style](Vec2 q) {
        return std::vector<Geometry>{Geometry(dimOf(DimKind::angular, {V, P1, P2, q}, style))};
    };
    Task<Editor::PointAnswer> placePrompt = editor.getPoint("Specify dimension arc line location", V, {}, preview);
    const Editor::PointAnswer placed = co_await std::move(placePrompt);
    if (!placed.point()) throw CommandError::cancelled();
    const std::int64_t id = addDimension(editor, dimOf(DimKind::angular, {V, P1, P2, *placed.point()}, style));
    if (!lines || editor.doc().variable("DIMASSOC") == "0") co_return;
    const auto line1 = entityOfKind(editor, lines->first, {K::line});
    const auto line2 = entityOfKind(editor, lines->second, {K::line});
    const auto index = editor.doc().entityIndex(id);
    if (!line1 || !line2 || !index) co_return;
    const auto k1 = DimAssociation::fractionKey(line1->geometry, P1);
    const auto k2 = DimAssociation::fractionKey(line2->geometry, P2);
    if (!k1 || !k2) co_return;
    const std::string a = std::to_string(lines->first), b = std::to_string(lines->second);
    editor.editDoc([&](ZorvaDocument& doc) {
        doc.entities.mut(*index).props[std::string(DimAssociation::prop)] =
            "0=" + a + ":i" + b + ";1=" + a + ":" + *k1 + ";2=" + b + ":" + *k2;
    });
}

Task<void> ordinateDim(Editor& editor) {
    const std::string style = editor.doc().currentDimStyle;
    const Vec2 O{TextValues::number(editor.doc().variable("ORDORIGINX")).value_or(0),
                 TextValues::number(editor.doc().variable("ORDORIGINY")).value_or(0)};
    InputRequest featurePrompt;
    featurePrompt.message = "Specify feature location";
    featurePrompt.kinds = {Kind::point};
    featurePrompt.allowEmpty = true;
    const CommandInput feature = co_await editor.ask(std::move(featurePrompt));
    if (!feature.asPoint()) throw CommandError::cancelled();
    const Vec2 F = *feature.asPoint();
    std::optional<std::string> datum;
    for (;;) {
        InputRequest leaderPrompt;
        leaderPrompt.message = "Specify leader endpoint location";
        leaderPrompt.kinds = {Kind::point, Kind::keyword};
        leaderPrompt.keywords = {"Xdatum", "Ydatum"};
        leaderPrompt.base = F;
        leaderPrompt.preview = [F, O, datum, style](Vec2 q) {
            return std::vector<Geometry>{Geometry(dimOf(DimKind::ordinate, {F, ordinateEnd(F, q, datum), O}, style))};
        };
        leaderPrompt.allowEmpty = true;
        const CommandInput answer = co_await editor.ask(std::move(leaderPrompt));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        std::optional<Vec2> L;
        if (const Vec2* p = answer.asPoint()) L = *p;
        else if (const double* d = answer.asNumber(); d && std::isfinite(*d)) {
            Vec2 u{1, 0};
            if (editor.cursor && editor.cursor->distance(F) >= 1e-9) u = (*editor.cursor - F) / editor.cursor->distance(F);
            L = F + *d * u;
        }
        if (L) {
            addDimension(editor, dimOf(DimKind::ordinate, {F, ordinateEnd(F, *L, datum), O}, style));
            co_return;
        }
        if (const std::string* k = answer.asKeyword()) {
            datum = *k;
            continue;
        }
        co_return;  // Enter, a text or a selection
    }
}

Task<void> arcLengthDim(Editor& editor) {
    using K = Geometry::Kind;
    PickHelpers::Filter arcs = kindFilter(editor, {K::arc});
    Task<PickHelpers::PickAnswer> pickPrompt = PickHelpers::pickObject(editor, "Select arc", {}, std::move(arcs));
    const PickHelpers::PickAnswer answer = co_await std::move(pickPrompt);
    if (!answer.pick()) co_return;
    const auto picked = entityOfKind(editor, answer.pick()->id, {K::arc});
    if (!picked) co_return;
    const ArcGeom arc = *picked->geometry.as<ArcGeom>();
    const std::string style = editor.doc().currentDimStyle;
    const Vec2 s = arcPointAt(arc, arc.start), e = arcPointAt(arc, arc.end);
    auto preview = [arc, s, e, style](Vec2 q) {
        return std::vector<Geometry>{Geometry(dimOf(DimKind::arcLength, {arc.center, s, e, q}, style))};
    };
    Task<Editor::PointAnswer> placePrompt = editor.getPoint("Specify arc length dimension location", arc.center, {}, preview);
    const Editor::PointAnswer placed = co_await std::move(placePrompt);
    if (!placed.point()) throw CommandError::cancelled();
    addDimension(editor, dimOf(DimKind::arcLength, {arc.center, s, e, *placed.point()}, style));
}

}  // namespace zorva::AnnotateCommands

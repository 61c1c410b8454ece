// DIMCONTINUE and DIMBASELINE: dimensions that follow on from the newest
// linear, aligned or ordinate dimension (or a picked one). Continued ones
// start where the previous one ended and keep its dimension line; baseline
// ones all start at the base's first origin and step outward by DIMDLI.

#include "engine/Commands/AnnotateCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Styles.h"

#include <algorithm>
#include <cmath>

namespace zorva::AnnotateCommands {

namespace {

constexpr const char* chainBasePrompt = "Select base dimension";

// A picked object that can serve as a chain base: any dimension with three points.
Task<std::optional<DimensionGeom>> pickChainBase(Editor& editor) {
    Task<PickHelpers::PickAnswer> prompt = PickHelpers::pickObject(editor, chainBasePrompt, {}, nullptr);
    const PickHelpers::PickAnswer answer = co_await std::move(prompt);
    if (!answer.pick()) co_return std::nullopt;
    const auto entity = editor.doc().entity(answer.pick()->id);
    if (!entity) co_return std::nullopt;
    const auto* dim = entity->geometry.as<DimensionGeom>();
    if (!dim || dim->points.size() < 3) co_return std::nullopt;
    co_return *dim;
}

double chainSpacing(const ZorvaDocument& doc, const std::string& style) {
    if (const auto set = TextValues::number(doc.variable("DIMDLI")); set && std::isfinite(*set)) return *set;
    const DimStyle& s = doc.dimStyle(style);
    return std::max(1.0, s.textHeight * s.effectiveScale() * 3.75);
}

DimensionGeom chainedDimension(const DimensionGeom& c, Vec2 p, bool baseline, Vec2 origin, double spacing) {
    DimensionGeom d;
    d.style = c.style;
    const Vec2 first = c.points[0], second = c.points.size() > 1 ? c.points[1] : c.points[0];
    if (c.kind == DimKind::ordinate) {
        const bool leaderAlongX = std::fabs(second.x - first.x) > std::fabs(second.y - first.y);
        d.kind = DimKind::ordinate;
        d.points = {p, leaderAlongX ? Vec2{second.x, p.y} : Vec2{p.x, second.y},
                    c.points.size() > 2 ? c.points[2] : Vec2{0, 0}};
        return d;
    }
    Vec2 t{0, 0};
    if (c.kind == DimKind::linear) {
        const double r = c.rotation.value_or(0);
        t = {std::cos(r), std::sin(r)};
    } else if (const double length = first.distance(second); length >= 1e-9) {
        t = (second - first) / length;
    }
    const Vec2 w = c.points[2];
    d.kind = DimKind::linear;
    d.rotation = std::atan2(t.y, t.x);
    if (!baseline) {
        d.points = {second, p, w + (p - w).dot(t) * t};
    } else {
        const double cross = t.x * (w.y - origin.y) - t.y * (w.x - origin.x);
        const Vec2 n = cross < 0 ? Vec2{t.y, -t.x} : Vec2{-t.y, t.x};
        d.points = {origin, p, w + spacing * n};
    }
    return d;
}

}  // namespace

std::optional<std::pair<std::int64_t, DimensionGeom>> lastDimension(Editor& editor) {
    const auto& entities = editor.doc().entities;
    for (std::size_t i = entities.size(); i-- > 0;) {
        const Entity& e = entities[i];
        const auto* dim = e.geometry.as<DimensionGeom>();
        if (!dim) continue;
        const bool chainsLinear = dim->kind == DimKind::linear || dim->kind == DimKind::aligned;
        if ((chainsLinear && dim->points.size() >= 3) || (dim->kind == DimKind::ordinate && dim->points.size() >= 2))
            return std::make_pair(e.id, *dim);
    }
    return std::nullopt;
}

Task<void> chainDims(Editor& editor, bool baseline) {
    std::optional<DimensionGeom> current;
    if (auto last = lastDimension(editor)) current = last->second;
    if (!current) {
        Task<std::optional<DimensionGeom>> pick = pickChainBase(editor);
        current = co_await std::move(pick);
        if (!current) co_return;
    }
    const double spacing = chainSpacing(editor.doc(), current->style);
    const Vec2 origin = current->points[0];
    std::vector<std::int64_t> added;
    while (true) {
        Task<Editor::PointAnswer> prompt =
            editor.getPoint("Specify a second extension line origin", std::nullopt, {"Select", "Undo"}, nullptr);
        const Editor::PointAnswer answer = co_await std::move(prompt);
        if (const auto p = answer.point()) {
            DimensionGeom next = chainedDimension(*current, *p, baseline, origin, spacing);
            added.push_back(addDimension(editor, next));
            current = std::move(next);
        } else if (answer.keyword() && *answer.keyword() == "Select") {
            Task<std::optional<DimensionGeom>> pick = pickChainBase(editor);
            std::optional<DimensionGeom> picked = co_await std::move(pick);
            if (picked) current = std::move(*picked);
        } else if (answer.keyword() && *answer.keyword() == "Undo") {
            if (!added.empty()) {
                const std::int64_t id = added.back();
                added.pop_back();
                editor.editDoc([id](ZorvaDocument& d) { d.remove({id}); });
            }
            if (auto last = lastDimension(editor)) current = last->second;
        } else {
            co_return;
        }
    }
}

}  // namespace zorva::AnnotateCommands

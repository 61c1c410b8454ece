#include "engine/Commands/GripEditing.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/ObjectGrips.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Drafting/ElementOutlines.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Snap.h"
#include "engine/Model/Document.h"
#include "engine/Model/ElementTransform.h"
#include "engine/Model/WallRecords.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

namespace zorva::GripEditing {
namespace {

// A drag grip is moved this far off so that it cannot attract the cursor
// while the object's other snap points stay where they are.
constexpr double kFarAway = 1e9;
// Below this a drag is a click.
constexpr double kNoMovement = 1e-12;

int quarterTurns(int turns) { return ((turns % 4) + 4) % 4; }

// The grip list of the entity, or nothing for any other id.
std::optional<std::vector<Grip>> entityGrips(const ZorvaDocument& doc, std::int64_t id) {
    const auto i = doc.entityIndex(id);
    if (!i) return std::nullopt;
    return Grips::grips(doc.entities[*i].geometry);
}

const Grip* gripAt(const std::vector<Grip>& list, int index) {
    return index >= 0 && std::size_t(index) < list.size() ? &list[std::size_t(index)] : nullptr;
}

// The entity's geometry after a stretch-mode drag; nothing when the chosen
// action does not apply. A position outside the grip list moves the whole
// geometry with the drag.
std::optional<Geometry> stretchedEntity(const Geometry& geometry, const GripDrag& drag, int turn) {
    const std::vector<Grip> list = Grips::grips(geometry);
    std::optional<Geometry> result;
    if (const Grip* grip = gripAt(list, drag.index)) {
        if (drag.action && *drag.action != GripAction::stretch)
            result = Grips::apply(*drag.action, geometry, *grip, drag.to);
        else
            result = Grips::stretched(geometry, *grip, drag.to);
    } else {
        result = GeometryOps::transform(geometry, Transform2D::translation(drag.to - drag.from));
    }
    if (result) {
        if (const auto turnBy = ElementGrips::quarterTurn(turn, drag.to))
            result = GeometryOps::transform(*result, *turnBy);
    }
    return result;
}

BIMGeometry stretchedElement(const BIMElement& element, const GripDrag& drag, int turn, const ZorvaDocument& doc) {
    BIMGeometry result = ElementGrips::moved(element, drag.index, drag.from, drag.to, doc);
    if (const auto turnBy = ElementGrips::quarterTurn(turn, drag.to))
        result = CommandHelpers::transform(result, *turnBy);
    return result;
}

// The drag target with snapping: an entity's grip snaps as a dragged grip
// does; an element's grip, or a position outside the list, takes an object
// snap that is not on the dragged object itself.
Vec2 snappedTarget(const Editor& editor, const GripDrag& drag) {
    if (const auto list = entityGrips(editor.doc(), drag.id))
        if (const Grip* grip = gripAt(*list, drag.index)) return gripDragPoint(editor, drag.id, *grip, drag.to);
    const auto found = Snap::find(drag.to, editor.doc(), editor.settings, editor.pickTolerance, drag.from);
    if (!found || found->kind == SnapKind::grid || found->entity == drag.id)
        return Snap::constrain(drag.from, drag.to, editor.settings);
    return found->point;
}

std::string stretchLabel(const GripDrag& drag, int turn) {
    if (drag.copy) return "Grip Copy";
    if (!drag.action) return turn != 0 ? "Grip Edit + Rotate" : "Grip Edit";
    if (*drag.action == GripAction::stretch) return "Grip Edit";
    return std::string(Grips::title(*drag.action));
}

// The walls of the level whose start or end met the dragged wall end: they
// follow it to `to`. Returns their ids.
std::vector<std::int64_t> dragJoinedWalls(ZorvaDocument& doc, const BIMElement& before, const WallGeom& wall,
                                          int index, Vec2 to) {
    const Vec2 oldEnd = index == 0 ? wall.start : wall.end;
    const double tol = std::max(wall.thickness * 0.01, 1e-6);
    std::vector<std::int64_t> moved;
    for (std::size_t k = 0; k < doc.elements.size(); ++k) {
        const BIMElement& other = doc.elements[k];
        if (other.id == before.id || other.level != before.level) continue;
        const auto* otherWall = std::get_if<WallGeom>(&other.geometry.value);
        if (!otherWall) continue;
        const bool startMet = otherWall->start.distance(oldEnd) <= tol;
        const bool endMet = otherWall->end.distance(oldEnd) <= tol;
        if (!startMet && !endMet) continue;
        const std::int64_t otherId = other.id;
        auto& changed = std::get<WallGeom>(doc.elements.mut(k).geometry.value);
        if (startMet) changed.start = to;
        if (endMet) changed.end = to;
        moved.push_back(otherId);
    }
    return moved;
}

}  // namespace

bool usableTransform(const Transform2D& t) {
    for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty})
        if (!std::isfinite(v)) return false;
    const double det = t.determinant();
    return std::isfinite(det) && det != 0;
}

std::string modeLabel(GripMode mode, bool copy) {
    std::string name(enumName(mode));
    if (!name.empty()) name.front() = char(name.front() - 'a' + 'A');
    return "Grip " + name + (copy ? " Copy" : "");
}

bool commitEdit(Editor& editor, const std::string& label, const std::function<void(ZorvaDocument&)>& change) {
    try {
        editor.transaction(label, change);
        return true;
    } catch (const std::exception& e) {
        // Grip edits come from a canvas, not a command: the log is where the
        // user learns why the drag was refused.
        editor.print(e.what());
        return false;
    }
}

Vec2 gripDragPoint(const Editor& editor, std::int64_t id, const Grip& grip, Vec2 cursor,
                   std::optional<double> tolerance) {
    const double tol = tolerance.value_or(editor.pickTolerance);
    ZorvaDocument scratch = editor.doc();
    if (const auto i = scratch.entityIndex(id)) {
        const Geometry& geometry = scratch.entities[*i].geometry;
        if (Grips::grips(geometry).size() < 2) {
            scratch.remove({id});
        } else {
            Geometry away = Grips::stretched(geometry, grip, grip.point + Vec2{kFarAway, kFarAway});
            scratch.entities.mut(*i).geometry = std::move(away);
        }
    }
    DraftSettings settings = editor.settings;
    settings.objectSnapTracking = false;
    const auto found = Snap::find(cursor, scratch, settings, tol, grip.point);
    if (!found || found->kind == SnapKind::grid) return Snap::constrain(grip.point, cursor, editor.settings);
    return found->point;
}

std::vector<std::int64_t> gripTargets(const Editor& editor, std::int64_t id) {
    std::set<std::int64_t> chosen = editor.selection();
    chosen.insert(id);
    const ZorvaDocument& doc = editor.doc();
    std::vector<std::int64_t> widened =
        ObjectSelection::expandGroups(doc, std::vector<std::int64_t>(chosen.begin(), chosen.end()));
    std::erase_if(widened, [&](std::int64_t k) { return !ObjectGrips::onEditableLayer(doc, k); });
    return widened;
}

double gripReference(const ZorvaDocument& doc, const std::vector<std::int64_t>& ids) {
    BBox2 box;
    for (std::int64_t id : ids) {
        if (const auto i = doc.entityIndex(id))
            box.add(GeometryOps::bounds(doc.entities[*i].geometry, &doc));
        else if (const auto k = doc.elementIndex(id))
            for (Vec2 p : CommandHelpers::footprint(doc.elements[*k], doc)) box.add(p);
    }
    if (box.isEmpty()) return 1.0;
    return std::max(std::max(box.width(), box.height()) / 2, 1e-6);
}

Vec2 typedDirection(Vec2 base, Vec2 cursor, bool ortho) {
    const Vec2 d = cursor - base;
    const double length = d.length();
    const Vec2 unit = length < 1e-9 ? Vec2::zero : d / length;
    if (!ortho) return unit;
    if (std::fabs(unit.x) >= std::fabs(unit.y)) return {unit.x >= 0 ? 1.0 : -1.0, 0};
    return {0, unit.y >= 0 ? 1.0 : -1.0};
}

std::optional<Transform2D> gripTypedTransform(GripMode mode, Vec2 base, Vec2 cursor, double value) {
    if (!std::isfinite(value) || !base.isFinite()) return std::nullopt;
    switch (mode) {
    case GripMode::move: {
        Vec2 direction = typedDirection(base, cursor, false);
        if (direction == Vec2::zero || !direction.isFinite()) direction = {1, 0};
        return Transform2D::translation(direction * value);
    }
    case GripMode::rotate: return Transform2D::rotation(rad(value), base);
    case GripMode::scale:
        if (!(value > 1e-12)) return std::nullopt;
        return Transform2D::scale(value, value, base);
    case GripMode::stretch:
    case GripMode::mirror: return std::nullopt;
    }
    return std::nullopt;
}

GripPreview gripPreview(const Editor& editor, const GripDrag& drag) {
    const ZorvaDocument& doc = editor.doc();
    GripPreview out;
    if (!drag.from.isFinite() || !drag.to.isFinite()) return out;

    if (drag.mode != GripMode::stretch) {
        const std::vector<std::int64_t> targets = gripTargets(editor, drag.id);
        const double reference = drag.reference.value_or(gripReference(doc, targets));
        const auto t = Grips::modeTransform(drag.mode, drag.from, drag.to, reference);
        if (!t || !usableTransform(*t)) return out;
        for (std::int64_t id : targets) {
            if (const auto i = doc.entityIndex(id)) {
                out.geometry.push_back(GeometryOps::transform(doc.entities[*i].geometry, *t));
            } else if (const auto k = doc.elementIndex(id)) {
                BIMElement moved = doc.elements[*k];
                moved.geometry = CommandHelpers::transform(moved.geometry, *t);
                out.elements.push_back(std::move(moved));
            }
        }
        return out;
    }

    const int turn = quarterTurns(drag.turns);
    if (const auto i = doc.entityIndex(drag.id)) {
        if (auto geometry = stretchedEntity(doc.entities[*i].geometry, drag, turn))
            out.geometry.push_back(std::move(*geometry));
    } else if (const auto k = doc.elementIndex(drag.id)) {
        BIMElement moved = doc.elements[*k];
        moved.geometry = stretchedElement(moved, drag, turn, doc);
        out.elements.push_back(std::move(moved));
    }
    return out;
}

std::vector<std::int64_t> gripApply(Editor& editor, const std::vector<std::int64_t>& ids, const Transform2D& t,
                                    bool copy, const std::string& label) {
    if (!usableTransform(t)) return {};
    const ZorvaDocument& doc = editor.doc();
    std::vector<std::int64_t> kept = ObjectSelection::expandGroups(doc, ids);
    std::erase_if(kept, [&](std::int64_t id) { return !ObjectGrips::onEditableLayer(doc, id); });
    if (kept.empty()) return {};
    std::vector<std::int64_t> result;
    const bool committed = commitEdit(editor, label, [&](ZorvaDocument& working) {
        result = ObjectEdits::transformObjects(working, kept, t, copy);
    });
    if (!committed) return {};
    return result;
}

std::vector<std::int64_t> gripEdit(Editor& editor, const GripDrag& input) {
    GripDrag drag = input;
    if (!drag.from.isFinite() || !drag.to.isFinite()) return {};
    // Also false for an id that names no entity and no element.
    if (!ObjectGrips::onEditableLayer(editor.doc(), drag.id)) return {};
    if (drag.snap) drag.to = snappedTarget(editor, drag);

    if (drag.mode != GripMode::stretch) {
        const std::vector<std::int64_t> targets = gripTargets(editor, drag.id);
        const double reference = drag.reference.value_or(gripReference(editor.doc(), targets));
        const auto t = Grips::modeTransform(drag.mode, drag.from, drag.to, reference);
        if (!t) return {};
        return gripApply(editor, targets, *t, drag.copy, modeLabel(drag.mode, drag.copy));
    }

    const int turn = quarterTurns(drag.turns);
    const bool plainDrag = !drag.action || *drag.action == GripAction::stretch;
    if (turn == 0 && plainDrag && drag.from.distance(drag.to) <= kNoMovement) return {};

    const ZorvaDocument& doc = editor.doc();
    std::vector<std::int64_t> result;
    std::function<void(ZorvaDocument&)> change;
    if (const auto i = doc.entityIndex(drag.id)) {
        auto geometry = stretchedEntity(doc.entities[*i].geometry, drag, turn);
        if (!geometry) return {};
        const std::size_t row = *i;
        change = [&, row, geometry = std::move(*geometry)](ZorvaDocument& working) {
            if (drag.copy) {
                Entity copy = working.entities[row];
                copy.geometry = geometry;
                result = {working.add(std::move(copy))};
            } else {
                working.entities.mut(row).geometry = geometry;
                result = {drag.id};
            }
        };
    } else if (const auto k = doc.elementIndex(drag.id)) {
        const std::size_t row = *k;
        const BIMElement before = doc.elements[row];
        BIMGeometry geometry = stretchedElement(before, drag, turn, doc);
        change = [&, row, before, geometry = std::move(geometry)](ZorvaDocument& working) {
            if (drag.copy) {
                BIMElement copy = before;
                copy.geometry = geometry;
                copy.id = working.allocateID();
                result = {copy.id};
                working.elements.push_back(std::move(copy));
                return;
            }
            working.elements.mut(row).geometry = geometry;
            result = {drag.id};
            const auto* wall = std::get_if<WallGeom>(&before.geometry.value);
            if (wall && drag.index >= 0 && drag.index < 2 && turn == 0) {
                const auto joined = dragJoinedWalls(working, before, *wall, drag.index, drag.to);
                result.insert(result.end(), joined.begin(), joined.end());
            }
        };
    } else {
        return {};
    }
    if (!commitEdit(editor, stretchLabel(drag, turn), change)) return {};
    return result;
}

std::vector<std::int64_t> gripTypedValue(Editor& editor, std::int64_t id, int index, GripMode mode, double value,
                                         Vec2 cursor, bool copy) {
    if (!std::isfinite(value) || !cursor.isFinite()) return {};
    const std::vector<Vec2> points = ObjectGrips::objectGrips(editor, id);
    if (index < 0 || std::size_t(index) >= points.size()) return {};
    const Vec2 base = points[std::size_t(index)];

    if (mode == GripMode::stretch) {
        Vec2 direction = typedDirection(base, cursor, editor.settings.ortho);
        if (direction == Vec2::zero) direction = {1, 0};
        GripDrag drag{.id = id, .index = index, .from = base, .to = base + direction * value, .copy = copy};
        return gripEdit(editor, drag);
    }
    const auto t = gripTypedTransform(mode, base, cursor, value);
    if (!t) return {};
    return gripApply(editor, gripTargets(editor, id), *t, copy, modeLabel(mode, copy));
}

}  // namespace zorva::GripEditing

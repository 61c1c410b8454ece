#include "engine/Commands/EntityGripEdit.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/GripEditing.h"
#include "engine/Commands/ObjectGrips.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>

namespace zorva::EntityGripEdit {
namespace {

// The entity's geometry when it exists and lies on an editable layer.
std::optional<Geometry> editableGeometry(const Editor& editor, std::int64_t id) {
    const ZorvaDocument& doc = editor.doc();
    const auto i = doc.entityIndex(id);
    if (!i || !ObjectGrips::onEditableLayer(doc, id)) return std::nullopt;
    return doc.entities[*i].geometry;
}

Vec2 target(const Editor& editor, std::int64_t id, const Grip& grip, Vec2 to, bool snap) {
    return snap ? GripEditing::gripDragPoint(editor, id, grip, to) : to;
}

}  // namespace

std::optional<std::int64_t> commitGrip(Editor& editor, std::int64_t id, const Geometry& geometry,
                                       const std::string& label, bool copy) {
    if (!editor.doc().entityIndex(id)) return std::nullopt;
    std::optional<std::int64_t> result;
    const bool committed = GripEditing::commitEdit(editor, label, [&](ZorvaDocument& working) {
        const auto row = working.entityIndex(id);
        if (!row) return;
        if (copy) {
            Entity added = working.entities[*row];
            added.geometry = geometry;
            result = working.add(std::move(added));
        } else {
            working.entities.mut(*row).geometry = geometry;
            result = id;
        }
    });
    if (!committed) return std::nullopt;
    return result;
}

std::optional<std::int64_t> gripEdit(Editor& editor, std::int64_t id, const Grip& grip, Vec2 to, GripMode mode,
                                     bool copy, bool snap, double reference) {
    const auto geometry = editableGeometry(editor, id);
    if (!geometry || !to.isFinite() || !grip.point.isFinite()) return std::nullopt;
    to = target(editor, id, grip, to, snap);

    if (mode == GripMode::stretch)
        return commitGrip(editor, id, Grips::stretched(*geometry, grip, to), "Grip Stretch", copy);
    const auto t = Grips::modeTransform(mode, grip.point, to, reference);
    if (!t || !GripEditing::usableTransform(*t))
        return std::nullopt;
    return commitGrip(editor, id, GeometryOps::transform(*geometry, *t), GripEditing::modeLabel(mode, false), copy);
}

bool gripAction(Editor& editor, std::int64_t id, const Grip& grip, GripAction action, Vec2 to, bool snap) {
    const auto geometry = editableGeometry(editor, id);
    if (!geometry || !to.isFinite()) return false;
    to = target(editor, id, grip, to, snap);

    const std::vector<GripAction> offered = Grips::actions(*geometry, grip);
    if (std::find(offered.begin(), offered.end(), action) == offered.end()) return false;
    const auto changed = Grips::apply(action, *geometry, grip, to);
    if (!changed) return false;
    return commitGrip(editor, id, *changed, std::string(Grips::title(action)), false).has_value();
}

bool gripTyped(Editor& editor, std::int64_t id, const Grip& grip, double distance, std::optional<Vec2> toward,
               std::optional<double> angle) {
    const auto geometry = editableGeometry(editor, id);
    if (!geometry || !std::isfinite(distance) || !grip.point.isFinite()) return false;

    Vec2 direction;
    if (angle) {
        if (!std::isfinite(*angle)) return false;
        direction = {std::cos(*angle), std::sin(*angle)};
    } else {
        const Vec2 aim = toward.value_or(grip.point + Vec2{1, 0});
        if (!aim.isFinite()) return false;
        direction = GripEditing::typedDirection(grip.point, aim, editor.settings.ortho);
    }
    if (direction == Vec2::zero) return false;

    const Geometry stretched = Grips::stretched(*geometry, grip, grip.point + direction * distance);
    return commitGrip(editor, id, stretched, "Grip Stretch", false).has_value();
}

}  // namespace zorva::EntityGripEdit

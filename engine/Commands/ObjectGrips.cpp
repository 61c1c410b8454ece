#include "engine/Commands/ObjectGrips.h"

#include "engine/Commands/Editor.h"
#include "engine/Drafting/PickFilter.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zorva {

void hashAppend(Hasher& h, const ObjectGrip& v) {
    hashAppend(h, v.id);
    hashAppend(h, v.index);
    hashAppend(h, v.point);
    hashAppend(h, v.kind);
}

namespace ObjectGrips {

std::optional<std::int64_t> strictInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulated as a negative number so that the smallest int64 still fits.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    if (value == lowest) return std::nullopt;
    return -value;
}

bool gripsEnabled(const Editor& editor) {
    const auto value = editor.doc().variable("GRIPS");
    if (!value) return true;
    const auto number = strictInteger(*value);
    return !number || *number != 0;
}

std::int64_t gripObjectLimit(const Editor& editor) {
    const auto value = editor.doc().variable("GRIPOBJLIMIT");
    const auto number = value ? strictInteger(*value) : std::nullopt;
    if (!number) return defaultObjectLimit;
    return std::max<std::int64_t>(*number, 0);
}

bool onEditableLayer(const ZorvaDocument& doc, std::int64_t id) { return Picking::isSelectable(doc, id); }

std::vector<Vec2> objectGrips(const Editor& editor, std::int64_t id) {
    const ZorvaDocument& doc = editor.doc();
    if (const auto i = doc.entityIndex(id)) {
        std::vector<Vec2> points;
        for (const Grip& g : Grips::grips(doc.entities[*i].geometry)) points.push_back(g.point);
        return points;
    }
    if (const auto i = doc.elementIndex(id)) return ElementGrips::points(doc.elements[*i], doc);
    return {};
}

std::optional<std::vector<Grip>> grips(const Editor& editor, std::int64_t id) {
    const ZorvaDocument& doc = editor.doc();
    const auto i = doc.entityIndex(id);
    if (!i) return std::nullopt;
    return Grips::grips(doc.entities[*i].geometry);
}

std::vector<ObjectGrip> selectionGrips(const Editor& editor) {
    const std::set<std::int64_t>& selection = editor.selection();
    if (!editor.isIdle() || !gripsEnabled(editor) || selection.empty()) return {};
    const std::int64_t limit = gripObjectLimit(editor);
    if (limit != 0 && std::int64_t(selection.size()) > limit) return {};

    // Document order through the id index, so a small selection of a large
    // drawing does not walk every object.
    const ZorvaDocument& doc = editor.doc();
    std::vector<std::size_t> entityRows;
    std::vector<std::size_t> elementRows;
    for (std::int64_t id : selection) {
        if (!onEditableLayer(doc, id)) continue;
        if (const auto i = doc.entityIndex(id))
            entityRows.push_back(*i);
        else if (const auto k = doc.elementIndex(id))
            elementRows.push_back(*k);
    }
    std::sort(entityRows.begin(), entityRows.end());
    std::sort(elementRows.begin(), elementRows.end());

    std::vector<ObjectGrip> out;
    for (std::size_t i : entityRows) {
        const Entity& e = doc.entities[i];
        const std::vector<Grip> list = Grips::grips(e.geometry);
        for (std::size_t n = 0; n < list.size(); ++n)
            out.push_back(ObjectGrip{e.id, int(n), list[n].point, list[n].kind});
    }
    for (std::size_t k : elementRows) {
        const BIMElement& element = doc.elements[k];
        const std::vector<Vec2> points = ElementGrips::points(element, doc);
        for (std::size_t n = 0; n < points.size(); ++n)
            out.push_back(ObjectGrip{element.id, int(n), points[n], std::nullopt});
    }
    return out;
}

std::optional<ObjectGrip> gripHit(const Editor& editor, Vec2 at, std::optional<double> tolerance) {
    const double tol = tolerance.value_or(editor.pickTolerance);
    std::optional<ObjectGrip> best;
    double bestDistance = 0;
    for (const ObjectGrip& g : selectionGrips(editor)) {
        if (!(std::fabs(g.point.x - at.x) <= tol && std::fabs(g.point.y - at.y) <= tol)) continue;
        const double d = g.point.distance(at);
        if (!best || d < bestDistance) {
            best = g;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<GripAction> gripActions(const Editor& editor, std::int64_t id, int index) {
    const ZorvaDocument& doc = editor.doc();
    const auto i = doc.entityIndex(id);
    if (!i || index < 0) return {};
    const Geometry& geometry = doc.entities[*i].geometry;
    const std::vector<Grip> list = Grips::grips(geometry);
    if (std::size_t(index) >= list.size()) return {};
    return Grips::actions(geometry, list[std::size_t(index)]);
}

std::optional<GripMode> modeKeyword(std::string_view typed) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
    const std::string word = TextCase::upper(typed);
    static constexpr std::pair<std::string_view, GripMode> table[] = {
        {"ST", GripMode::stretch}, {"STRETCH", GripMode::stretch}, {"MO", GripMode::move},
        {"MOVE", GripMode::move},  {"RO", GripMode::rotate},       {"ROTATE", GripMode::rotate},
        {"SC", GripMode::scale},   {"SCALE", GripMode::scale},     {"MI", GripMode::mirror},
        {"MIRROR", GripMode::mirror},
    };
    for (const auto& [name, mode] : table)
        if (word == name) return mode;
    return std::nullopt;
}

}  // namespace ObjectGrips
}  // namespace zorva

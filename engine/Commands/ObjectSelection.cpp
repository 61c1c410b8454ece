#include "engine/Commands/ObjectSelection.h"

#include "engine/Commands/EditorServices.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/PickFilter.h"
#include "engine/Drafting/SelectionGeometry.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Snap.h"
#include "engine/Math/TextCase.h"
#include "engine/Render/PlanRepresentation.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace zorva::ObjectSelection {

namespace {

using Kind = InputRequest::Kind;

InputRequest pointRequest(std::string message, std::optional<Vec2> base = std::nullopt,
                          std::vector<std::string> keywords = {}) {
    InputRequest r;
    r.message = std::move(message);
    r.kinds = {Kind::point};
    r.keywords = std::move(keywords);
    r.base = base;
    r.allowEmpty = true;
    return r;
}

bool isMarkedModifier(const CommandInput& answer) {
    const std::string* k = answer.asKeyword();
    return k && !k->empty() && k->front() == kPointModifierMark;
}

// askRaw, with a point modifier typed at the prompt resolved against it.
Task<CommandInput> askResolved(Editor& editor, InputRequest request) {
    CommandInput answer = co_await editor.askRaw(request);
    if (!isMarkedModifier(answer)) co_return answer;
    std::string modifier = answer.asKeyword()->substr(1);
    Task<CommandInput> resolved = editorServices().resolvePointModifier(editor, std::move(modifier), std::move(request));
    co_return co_await std::move(resolved);
}

// The "group" property of the entity with this id, else of the element.
std::optional<std::string> groupOf(const ZorvaDocument& doc, std::int64_t id) {
    const std::map<std::string, std::string>* props = nullptr;
    std::optional<Entity> entity = doc.entity(id);
    std::optional<BIMElement> element;
    if (entity) {
        props = &entity->props;
    } else if ((element = doc.element(id))) {
        props = &element->props;
    }
    if (!props) return std::nullopt;
    auto it = props->find("group");
    return it == props->end() ? std::nullopt : std::optional<std::string>(it->second);
}

bool layerAllowsSelection(const ZorvaDocument& doc, const std::string& layerName) {
    auto layer = doc.layer(layerName);
    return !layer || (layer->visible && !layer->frozen && !layer->locked);
}

BBox2 entityBounds(const Entity& entity, const ZorvaDocument& doc) {
    if (const auto* dim = std::get_if<DimensionGeom>(&entity.geometry.value)) {
        const std::size_t count = dim->kind == DimKind::angular || dim->kind == DimKind::arcLength ? 4 : 3;
        BBox2 box;
        for (std::size_t i = 0; i < dim->points.size() && i < count; ++i) box.add(dim->points[i]);
        return box;
    }
    if (const auto* circle = std::get_if<CircleGeom>(&entity.geometry.value)) {
        const Vec2 r{circle->radius, circle->radius};
        return {circle->center - r, circle->center + r};
    }
    BBox2 box;
    for (const auto& run : GeometryOps::tessellate(entity.geometry, &doc, 0))
        for (Vec2 p : run) box.add(p);
    return box;
}

bool within(const BBox2& bounds, const BBox2& box) {
    return box.min.x <= bounds.min.x && bounds.max.x <= box.max.x && box.min.y <= bounds.min.y &&
           bounds.max.y <= box.max.y;
}

// One call of the prompt: the working set and the mode it is in.
struct Session {
    Editor& editor;
    ChangeCallback onChange;
    std::set<std::int64_t> working;
    bool removing = false;

    // Every way of naming objects ends here.
    void apply(const std::vector<std::int64_t>& ids) {
        std::vector<std::int64_t> kept;
        for (std::int64_t id : ids)
            if (editorServices().isSelectable(editor, id)) kept.push_back(id);
        const std::vector<std::int64_t> widened = expandGroups(editor.doc(), kept);
        if (!removing) {
            working.insert(widened.begin(), widened.end());
        } else if (!working.empty()) {
            for (std::int64_t id : widened) working.erase(id);
        }
        editor.setSelection(working);
        if (onChange) onChange(std::vector<std::int64_t>(working.begin(), working.end()));
        const std::string n = std::to_string(widened.size());
        std::string line = n + " found";
        if (removing) line += ", " + n + " removed";
        line += ", " + std::to_string(working.size()) + " total";
        editor.print(std::move(line));
    }

    InputRequest mainRequest(const std::string& prompt) const {
        InputRequest r;
        r.message = removing ? "Remove objects" : prompt;
        r.kinds = {Kind::selection};
        r.keywords = selectionKeywords();
        r.allowEmpty = true;
        return r;
    }

    [[noreturn]] void cancel() {
        editor.setSelection({});
        throw CommandError::cancelled();
    }

    void last() {
        const ZorvaDocument& doc = editor.doc();
        std::optional<std::int64_t> newest;
        for (std::int64_t id : doc.allIDs())
            if (editorServices().isSelectable(editor, id) && (!newest || id > *newest)) newest = id;
        if (newest) apply({*newest});
    }
};

Task<void> rectangle(Session* session, std::string keyword) {
    Editor& editor = session->editor;
    CommandInput first = co_await editor.ask(pointRequest("Specify first corner"));
    const Vec2* p1 = first.asPoint();
    if (!p1) co_return;
    const Vec2 a = *p1;
    CommandInput second = co_await editor.ask(pointRequest("Specify opposite corner", a));
    const Vec2* p2 = second.asPoint();
    if (!p2) co_return;
    const Vec2 b = *p2;
    const bool crossing = keyword == "Crossing" || (keyword == "BOX" && a.x > b.x);
    session->apply(select(editor.doc(), BBox2(std::vector<Vec2>{a, b}), crossing));
}

Task<void> polygon(Session* session, std::string keyword) {
    Editor& editor = session->editor;
    std::vector<Vec2> points;
    const std::string first = std::string("First ") + (keyword == "Fence" ? "fence" : "polygon") + " point";
    for (;;) {
        InputRequest request = points.empty() ? pointRequest(first)
                                              : pointRequest("Specify endpoint of line", points.back(), {"Undo"});
        CommandInput answer = co_await askResolved(editor, std::move(request));
        if (const Vec2* p = answer.asPoint()) {
            points.push_back(*p);
        } else if (const std::string* k = answer.asKeyword(); k && *k == "Undo") {
            if (!points.empty()) points.pop_back();
        } else if (answer.is(CommandInput::Case::cancel)) {
            session->cancel();
        } else {
            break;
        }
    }
    const auto mode = keyword == "WPolygon"   ? SelectionGeometry::Mode::windowPolygon
                      : keyword == "CPolygon" ? SelectionGeometry::Mode::crossingPolygon
                                              : SelectionGeometry::Mode::fence;
    const ZorvaDocument& doc = editor.doc();
    session->apply(SelectionGeometry::select(doc, points, mode, doc.currentLevel));
}

Task<void> group(Session* session) {
    Editor& editor = session->editor;
    Task<std::optional<std::string>> asking = PromptHelpers::getWord(editor, "Enter group name", std::nullopt, {});
    std::optional<std::string> name = co_await std::move(asking);
    if (!name) co_return;
    std::vector<std::int64_t> members;
    for (const Entity& e : editor.doc().entities) {
        auto it = e.props.find("group");
        if (it != e.props.end() && TextCase::equalIgnoringCase(it->second, *name)) members.push_back(e.id);
    }
    session->apply(members);
}

}  // namespace

const std::vector<std::string>& selectionKeywords() {
    static const std::vector<std::string> keywords = {"All",      "Last",     "Previous", "Window",
                                                      "Crossing", "BOX",      "WPolygon", "CPolygon",
                                                      "Fence",    "Add",      "Remove",   "Group"};
    return keywords;
}

Task<std::vector<std::int64_t>> getSelection(Editor& editor, std::string prompt, ChangeCallback onChange) {
    if (!editor.selection().empty()) {
        if (editor.doc().variable("PICKFIRST") == "0") {
            editor.setSelection({});
        } else {
            std::vector<std::int64_t> kept;
            for (std::int64_t id : editor.selection())
                if (editorServices().isSelectable(editor, id)) kept.push_back(id);
            std::vector<std::int64_t> widened = expandGroups(editor.doc(), kept);
            editor.print(std::to_string(widened.size()) + " found");
            co_return widened;
        }
    }

    Session session{editor, std::move(onChange)};
    for (;;) {
        InputRequest request = session.mainRequest(prompt);
        CommandInput answer = co_await askResolved(editor, std::move(request));
        if (const auto* ids = answer.asSelection()) {
            session.apply(*ids);
        } else if (answer.is(CommandInput::Case::enter)) {
            editor.previousSelection = session.working;
            co_return std::vector<std::int64_t>(session.working.begin(), session.working.end());
        } else if (answer.is(CommandInput::Case::cancel)) {
            session.cancel();
        } else if (const std::string* keyword = answer.asKeyword()) {
            const std::string k = *keyword;
            if (k == "All") {
                session.apply(editor.doc().allIDs());
            } else if (k == "Last") {
                session.last();
            } else if (k == "Previous") {
                session.apply(std::vector<std::int64_t>(editor.previousSelection.begin(), editor.previousSelection.end()));
            } else if (k == "Window" || k == "Crossing" || k == "BOX") {
                co_await rectangle(&session, k);
            } else if (k == "WPolygon" || k == "CPolygon" || k == "Fence") {
                co_await polygon(&session, k);
            } else if (k == "Add") {
                session.removing = false;
            } else if (k == "Remove") {
                session.removing = true;
            } else if (k == "Group") {
                co_await group(&session);
            }
        }
    }
}

namespace {

bool entityTaken(const Entity& entity, const ZorvaDocument& doc, const BBox2& box, bool crossing) {
    const BBox2 bounds = entityBounds(entity, doc);
    if (bounds.isEmpty()) return false;
    if (within(bounds, box)) return true;
    if (!crossing) return false;
    const bool apart = bounds.min.x > box.max.x || bounds.max.x < box.min.x || bounds.min.y > box.max.y ||
                       bounds.max.y < box.min.y;
    return !apart && GeometryOps::crosses(entity.geometry, box, &doc);
}

void addElements(const ZorvaDocument& doc, const PickFilter& filter, const BBox2& box, bool crossing,
                 std::vector<std::int64_t>& taken) {
    for (const BIMElement& element : doc.elements) {
        if (!filter.pickable(element)) continue;
        const BBox2 bounds = PlanRepresentation::bounds(element, doc);
        if (bounds.isEmpty()) continue;
        if (within(bounds, box) || (crossing && bounds.intersects(box))) taken.push_back(element.id);
    }
}

}  // namespace

std::vector<std::int64_t> select(const ZorvaDocument& doc, const BBox2& box, bool crossing) {
    // Both tests need the entity's bounds to meet the box. The index's boxes
    // hold those bounds, up to the rounding of arc points measured two ways,
    // which the part-per-billion widening covers. A box with a non-finite
    // side is left to the scan.
    if (!std::isfinite(box.min.x) || !std::isfinite(box.min.y) || !std::isfinite(box.max.x) ||
        !std::isfinite(box.max.y))
        return selectByScan(doc, box, crossing);
    const double size = std::max({box.width(), box.height(), std::fabs(box.min.x), std::fabs(box.min.y),
                                  std::fabs(box.max.x), std::fabs(box.max.y), 1.0});
    const PickFilter filter(doc);
    std::vector<std::int64_t> taken;
    for (std::size_t i : Snap::candidatesInBox(doc, box.expanded(1e-9 * size))) {
        const Entity& entity = doc.entities[i];
        if (filter.pickable(entity) && entityTaken(entity, doc, box, crossing)) taken.push_back(entity.id);
    }
    addElements(doc, filter, box, crossing, taken);
    return taken;
}

std::vector<std::int64_t> selectByScan(const ZorvaDocument& doc, const BBox2& box, bool crossing) {
    const PickFilter filter(doc);
    std::vector<std::int64_t> taken;
    for (const Entity& entity : doc.entities)
        if (filter.pickable(entity) && entityTaken(entity, doc, box, crossing)) taken.push_back(entity.id);
    addElements(doc, filter, box, crossing, taken);
    return taken;
}

std::vector<std::int64_t> expandGroups(const ZorvaDocument& doc, const std::vector<std::int64_t>& ids) {
    if (doc.variable("PICKSTYLE") == "0") return ids;
    std::set<std::string> names;
    for (std::int64_t id : ids)
        if (auto name = groupOf(doc, id)) names.insert(*name);
    std::erase_if(names, [&](const std::string& name) {
        return doc.variables->count(TextCase::upper("GROUPUNSEL:" + name)) > 0;
    });
    if (names.empty()) return ids;

    const std::set<std::int64_t> given(ids.begin(), ids.end());
    std::vector<std::int64_t> result = ids;
    auto member = [&](std::int64_t id, const std::map<std::string, std::string>& props, const std::string& layer) {
        auto it = props.find("group");
        return !given.count(id) && it != props.end() && names.count(it->second) && layerAllowsSelection(doc, layer);
    };
    for (const Entity& e : doc.entities)
        if (member(e.id, e.props, e.layer)) result.push_back(e.id);
    for (const BIMElement& el : doc.elements)
        if (member(el.id, el.props, el.layer)) result.push_back(el.id);
    return result;
}

}  // namespace zorva::ObjectSelection

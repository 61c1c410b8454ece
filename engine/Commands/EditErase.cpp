// ERASE: removes the selected entities and building elements, keeping a copy
// of everything removed (openings that go with their host wall included) for
// the restore command.

#include "engine/Commands/EditCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectSelection.h"

#include <set>
#include <string>

namespace zorva::ModifyCommands {

namespace {

// The objects `ZorvaDocument::remove` takes for these ids, in document order.
Editor::ErasedObjects erasedBy(const ZorvaDocument& doc, const std::set<std::int64_t>& ids) {
    Editor::ErasedObjects erased;
    for (const Entity& e : doc.entities)
        if (ids.count(e.id)) erased.entities.push_back(e);
    for (const BIMElement& el : doc.elements) {
        const auto* opening = std::get_if<OpeningGeom>(&el.geometry.value);
        if (ids.count(el.id) || (opening && ids.count(opening->hostWall))) erased.elements.push_back(el);
    }
    return erased;
}

}  // namespace

Task<void> eraseCommand(Editor& ed) {
    Task<std::vector<std::int64_t>> selecting = ObjectSelection::getSelection(ed, "Select objects", nullptr);
    const std::vector<std::int64_t> picked = co_await std::move(selecting);
    if (picked.empty()) co_return;

    const std::set<std::int64_t> ids(picked.begin(), picked.end());
    ed.lastErased = erasedBy(ed.doc(), ids);
    ed.editDoc([&](ZorvaDocument& d) { d.remove(ids); });
    ed.setSelection({});
    // Openings that left with their wall are not counted: the count is what
    // the user chose.
    ed.print(std::to_string(picked.size()) + " object(s) erased.");
}

}  // namespace zorva::ModifyCommands

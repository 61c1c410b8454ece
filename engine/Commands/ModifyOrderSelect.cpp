// Draw order (DRAWORDER, TEXTTOFRONT, HATCHTOBACK) and the selection
// commands (SELECT, SELECTALL).
//
// Draw order is the order of the entity list: later entities draw over
// earlier ones. Every reordering is stable, both among the entities that move
// and among those that stay, and is stored once after the last prompt.
// Building elements have no draw order.

#include "engine/Commands/ModifyCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/PickHelpers.h"

#include <algorithm>
#include <unordered_map>

namespace zorva::ModifyCommands {

namespace {

using Ids = std::vector<std::int64_t>;

// The entity list rebuilt from a new order (a permutation of the old one).
void storeOrder(Editor& editor, std::vector<Entity> order) {
    editor.editDoc([&](ZorvaDocument& doc) { doc.entities = SharedList<Entity>(std::move(order)); });
}

// Entities split by a test (those passing first), each part in list order.
using EntitySplit = std::pair<std::vector<Entity>, std::vector<Entity>>;

EntitySplit splitEntities(const ZorvaDocument& doc, const std::function<bool(const Entity&)>& test) {
    EntitySplit out;
    for (const Entity& e : doc.entities) (test(e) ? out.first : out.second).push_back(e);
    return out;
}

std::vector<Entity> concatenated(std::vector<Entity> first, std::vector<Entity> second) {
    first.insert(first.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
    return first;
}

// Whether objects on the layer can be selected; each name is looked up once,
// since a caseless lookup per object would dominate a large drawing.
class UsableLayers {
public:
    explicit UsableLayers(const ZorvaDocument& doc) : doc_(doc) {}
    bool operator()(const std::string& name) {
        auto it = known_.find(name);
        if (it == known_.end()) {
            const auto layer = doc_.layer(name);
            it = known_.emplace(name, !layer || (layer->visible && !layer->frozen && !layer->locked)).first;
        }
        return it->second;
    }

private:
    const ZorvaDocument& doc_;
    std::unordered_map<std::string, bool> known_;
};

}  // namespace

Task<void> drawOrderCommand(Editor& editor) {
    Task<Ids> selecting = PickHelpers::getEntitySelection(editor, "Select objects");
    const Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;
    Task<std::optional<std::string>> asking =
        editor.getKeyword("Enter object ordering option", {"Above", "Under", "Front", "Back"}, "Back");
    const std::optional<std::string> answer = co_await std::move(asking);
    const std::string option = answer.value_or("Back");

    const std::set<std::int64_t> chosen(ids.begin(), ids.end());
    const std::function<bool(const Entity&)> isChosen = [&chosen](const Entity& e) { return chosen.count(e.id) > 0; };
    if (option == "Front" || option == "Back") {
        EntitySplit split = splitEntities(editor.doc(), isChosen);
        storeOrder(editor, option == "Front" ? concatenated(std::move(split.second), std::move(split.first))
                                             : concatenated(std::move(split.first), std::move(split.second)));
        editor.setSelection({});
        co_return;
    }

    editor.setSelection({});
    Task<Ids> referencing = PickHelpers::getEntitySelection(editor, "Select reference objects");
    const Ids references = co_await std::move(referencing);
    // The list as it stands after the prompt.
    EntitySplit split = splitEntities(editor.doc(), isChosen);
    std::vector<Entity>& others = split.second;
    const std::set<std::int64_t> refs(references.begin(), references.end());
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < others.size(); ++i)
        if (refs.count(others[i].id)) positions.push_back(i);
    if (positions.empty()) {
        editor.print("No reference objects.");
        co_return;
    }
    const std::size_t at = option == "Above" ? positions.back() + 1 : positions.front();
    others.insert(others.begin() + std::ptrdiff_t(at), std::make_move_iterator(split.first.begin()),
                  std::make_move_iterator(split.first.end()));
    storeOrder(editor, std::move(others));
    editor.setSelection({});
}

Task<void> textToFrontCommand(Editor& editor) {
    Task<std::optional<std::string>> asking = editor.getKeyword(
        "Bring to front [Text/Dimensions/Leaders/All]", {"Text", "Dimensions", "Leaders", "All"}, "All");
    const std::optional<std::string> answer = co_await std::move(asking);
    const std::string option = answer.value_or("All");
    const bool all = option == "All";
    EntitySplit split = splitEntities(editor.doc(), [&](const Entity& e) {
        switch (e.geometry.kind()) {
        case Geometry::Kind::text: return all || option == "Text";
        case Geometry::Kind::dimension: return all || option == "Dimensions";
        case Geometry::Kind::leader: return all || option == "Leaders";
        default: return false;
        }
    });
    const std::size_t n = split.first.size();
    storeOrder(editor, concatenated(std::move(split.second), std::move(split.first)));
    editor.print(std::to_string(n) + " object(s) brought to front.");
}

Task<void> hatchToBackCommand(Editor& editor) {
    EntitySplit split = splitEntities(editor.doc(), [](const Entity& e) { return e.geometry.kind() == Geometry::Kind::hatch; });
    storeOrder(editor, concatenated(std::move(split.first), std::move(split.second)));
    co_return;
}

Task<void> selectCommand(Editor& editor) {
    editor.setSelection({});
    Task<Ids> selecting = ObjectSelection::getSelection(editor, "Select objects", nullptr);
    const Ids ids = co_await std::move(selecting);
    const std::set<std::int64_t> chosen(ids.begin(), ids.end());
    editor.setSelection(chosen);
    editor.previousSelection = chosen;
}

Task<void> selectAllCommand(Editor& editor) {
    const ZorvaDocument& doc = editor.doc();
    UsableLayers usable(doc);
    std::set<std::int64_t> chosen;
    for (const Entity& e : doc.entities)
        if (usable(e.layer)) chosen.insert(chosen.end(), e.id);
    for (const BIMElement& el : doc.elements)
        if (el.level == doc.currentLevel && usable(el.layer)) chosen.insert(el.id);
    const std::size_t n = chosen.size();
    editor.setSelection(std::move(chosen));
    editor.print(std::to_string(n) + " object(s) selected.");
    co_return;
}

}  // namespace zorva::ModifyCommands

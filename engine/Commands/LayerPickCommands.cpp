// The short layer commands that act through an object on a layer or on all
// layers at once (LAYOFF, LAYFRZ, LAYLCK, LAYULK, LAYON, LAYTHW, LAYMCUR,
// LAYDEL), and layer isolation (LAYISO, LAYUNISO).
//
// Every change is made on a copy of the editor's document and assigned back,
// so each is drawn before the next prompt; the editor records the whole run
// as one undo step.

#include "engine/Commands/SettingsCommands.h"

#include "engine/Commands/EditorServices.h"
#include "engine/Drafting/ElementOutlines.h"
#include "engine/Model/ElementTransform.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Math/Json.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace zorva::SettingsCommands {

namespace {

// The layer text of the entity or element with this id; empty for neither.
std::string layerOfObject(const ZorvaDocument& doc, std::int64_t id) {
    if (const auto i = doc.entityIndex(id)) return doc.entities[*i].layer;
    if (const auto k = doc.elementIndex(id)) return doc.elements[*k].layer;
    return {};
}

void changeLayerRow(Editor& ed, std::size_t index, const std::function<void(Layer&)>& apply) {
    ZorvaDocument doc = ed.doc();
    apply(doc.layers.mut()[index]);
    ed.setDoc(std::move(doc));
}

void setEveryLayer(Editor& ed, const std::function<void(Layer&)>& apply) {
    for (std::size_t i = 0; i < ed.doc().layers->size(); ++i) changeLayerRow(ed, i, apply);
}

// The nearest object within the pick distance whose layer is not off or
// frozen; locked layers count, so an object on one can be found to unlock.
std::optional<std::int64_t> nearestUnlockable(const Editor& ed, Vec2 at) {
    const ZorvaDocument& doc = ed.doc();
    auto hidden = [&](const std::string& name) {
        const auto layer = doc.layer(name);
        return layer && (!layer->visible || layer->frozen);
    };
    std::optional<std::int64_t> best;
    double bestDistance = 0;
    auto consider = [&](std::int64_t id, double d) {
        if (!(d <= ed.pickTolerance)) return;
        if (!best || d < bestDistance) {
            best = id;
            bestDistance = d;
        }
    };
    for (const Entity& e : doc.entities)
        if (!hidden(e.layer)) consider(e.id, GeometryOps::distance(at, e.geometry, &doc));
    for (const BIMElement& el : doc.elements)
        if (el.level == doc.currentLevel && !hidden(el.layer))
            consider(el.id, CommandHelpers::elementDistance(at, el, doc));
    return best;
}

std::string layerFlags(const Layer& layer) {
    return std::string(layer.visible ? "1" : "0") + "," + (layer.locked ? "1" : "0");
}

}  // namespace

Task<void> pickLayers(Editor& ed, std::string message, std::function<void(Layer&)> apply) {
    for (;;) {
        std::string prompt = message;
        const PickHelpers::PickAnswer answer = co_await PickHelpers::pickObject(ed, prompt, {}, nullptr);
        const PickHelpers::Pick* pick = answer.pick();
        if (!pick) co_return;
        const auto index = ed.doc().layerIndex(layerOfObject(ed.doc(), pick->id));
        if (!index) continue;
        changeLayerRow(ed, *index, apply);
        ed.print("Layer \"" + Utf8::clipped((*ed.doc().layers)[*index].name) + "\" changed.");
    }
}

Task<void> layoffCommand(Editor& ed) {
    return pickLayers(ed, "Select an object on the layer to be turned off", [](Layer& l) { l.visible = false; });
}

Task<void> layfrzCommand(Editor& ed) {
    const std::string current = ed.doc().currentLayer;
    return pickLayers(ed, "Select an object on the layer to be frozen", [current](Layer& l) {
        if (l.name != current) l.frozen = true;
    });
}

Task<void> laylckCommand(Editor& ed) {
    return pickLayers(ed, "Select an object on the layer to be locked", [](Layer& l) { l.locked = true; });
}

Task<void> layulkCommand(Editor& ed) {
    for (;;) {
        InputRequest request;
        request.message = "Select an object on the layer to be unlocked";
        request.kinds = {InputRequest::Kind::point};
        request.allowEmpty = true;
        CommandInput answer = co_await ed.askRaw(request);
        if (const std::string* k = answer.asKeyword(); k && !k->empty() && k->front() == kPointModifierMark)
            answer = co_await editorServices().resolvePointModifier(ed, *k, request);
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        const Vec2* point = answer.asPoint();
        if (!point) co_return;
        const auto found = nearestUnlockable(ed, *point);
        if (!found) {
            ed.print("No object found.");
            continue;
        }
        const std::string layerName = layerOfObject(ed.doc(), *found);
        const auto index = ed.doc().layerIndex(layerName);
        if (!index) {
            ed.print("No object found.");
            continue;
        }
        changeLayerRow(ed, *index, [](Layer& l) { l.locked = false; });
        ed.print("Layer \"" + Utf8::clipped(layerName) + "\" unlocked.");
    }
}

Task<void> layonCommand(Editor& ed) {
    setEveryLayer(ed, [](Layer& l) { l.visible = true; });
    ed.print("All layers have been turned on.");
    co_return;
}

Task<void> laythwCommand(Editor& ed) {
    setEveryLayer(ed, [](Layer& l) { l.frozen = false; });
    ed.print("All layers have been thawed.");
    co_return;
}

Task<void> laymcurCommand(Editor& ed) {
    std::string message = "Select object whose layer will become current";
    const PickHelpers::PickAnswer answer = co_await PickHelpers::pickObject(ed, message, {}, nullptr);
    const PickHelpers::Pick* pick = answer.pick();
    if (!pick) co_return;
    const ZorvaDocument& current = ed.doc();
    if (!current.entityIndex(pick->id) && !current.elementIndex(pick->id)) co_return;
    const auto layer = current.layer(layerOfObject(current, pick->id));
    if (!layer) co_return;
    ZorvaDocument doc = current;
    doc.currentLayer = layer->name;
    ed.setDoc(std::move(doc));
    ed.print(Utf8::clipped(layer->name) + " is now the current layer.");
}

Task<void> laydelCommand(Editor& ed) {
    std::string message = "Enter name of layer to delete";
    const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, std::nullopt, {});
    const auto layer = answer ? ed.doc().layer(*answer) : std::nullopt;
    if (!layer) throw CommandError::invalid("Layer not found.");
    if (layer->name == "0" || layer->name == ed.doc().currentLayer)
        throw CommandError::invalid("Cannot delete layer 0 or the current layer.");
    const std::string name = layer->name;
    // One lower-casing per distinct layer text, not per object.
    std::unordered_map<std::string, bool> onIt;
    auto matches = [&](const std::string& text) {
        auto [it, fresh] = onIt.try_emplace(text, false);
        if (fresh) it->second = TextCase::equalIgnoringCase(text, name);
        return it->second;
    };
    std::set<std::int64_t> ids;
    for (const Entity& e : ed.doc().entities)
        if (matches(e.layer)) ids.insert(e.id);
    for (const BIMElement& e : ed.doc().elements)
        if (matches(e.layer)) ids.insert(e.id);
    const std::string count = std::to_string(ids.size());
    std::string question = "Delete layer \"" + Utf8::clipped(name) + "\" and its " + count + " object(s)?";
    std::vector<std::string> keywords{"Yes", "No"};
    const std::optional<std::string> confirm = co_await ed.getKeyword(question, keywords, std::string("No"));
    if (confirm != "Yes") co_return;
    ZorvaDocument doc = ed.doc();
    doc.remove(ids);
    ed.setDoc(std::move(doc));
    doc = ed.doc();
    std::erase_if(doc.layers.mut(), [&](const Layer& l) { return l.name == name; });
    ed.setDoc(std::move(doc));
    ed.print("Layer \"" + Utf8::clipped(name) + "\" deleted with " + count + " object(s).");
}

Task<void> layisoCommand(Editor& ed) {
    std::string message = "Select objects on the layer(s) to be isolated";
    const std::vector<std::int64_t> ids = co_await ObjectSelection::getSelection(ed, message);
    if (ids.empty()) co_return;
    std::set<std::string> isolated;
    for (std::int64_t id : ids) {
        const ZorvaDocument& doc = ed.doc();
        if (doc.entityIndex(id) || doc.elementIndex(id)) isolated.insert(TextCase::lower(layerOfObject(doc, id)));
    }
    std::string modeMessage = "Isolate by";
    std::vector<std::string> keywords{"Off", "Lock"};
    const std::optional<std::string> mode = co_await ed.getKeyword(modeMessage, keywords, std::string("Off"));
    const bool lock = mode == "Lock";

    ZorvaDocument doc = ed.doc();
    boost::json::object saved;
    for (const Layer& layer : doc.layers) saved[layer.name] = layerFlags(layer);
    doc.setVariable("LAYISOSTATE", Json::write(saved, {.sortKeys = true}));
    for (Layer& layer : doc.layers.mut()) {
        if (isolated.contains(TextCase::lower(layer.name))) continue;
        if (lock)
            layer.locked = true;
        else
            layer.visible = false;
    }
    if (!isolated.contains(TextCase::lower(doc.currentLayer)))
        for (const Layer& layer : doc.layers)
            if (isolated.contains(TextCase::lower(layer.name))) {
                doc.currentLayer = layer.name;
                break;
            }
    const std::string current = doc.currentLayer;
    ed.setDoc(std::move(doc));
    ed.setSelection({});
    ed.print(std::to_string(isolated.size()) + " layer(s) isolated. Layer \"" + Utf8::clipped(current) +
             "\" is current.");
}

Task<void> layunisoCommand(Editor& ed) {
    const auto stored = ed.doc().variable("LAYISOSTATE");
    std::optional<boost::json::object> state;
    if (stored) {
        try {
            boost::json::value parsed = Json::parse(*stored);
            if (auto* object = parsed.if_object();
                object && std::all_of(object->begin(), object->end(), [](const auto& m) { return m.value().is_string(); }))
                state = std::move(*object);
        } catch (const std::exception&) {
        }
    }
    if (!state) {
        ed.print("No isolated layers to restore.");
        co_return;
    }
    ZorvaDocument doc = ed.doc();
    for (Layer& layer : doc.layers.mut()) {
        const auto* member = state->if_contains(layer.name);
        if (!member) continue;
        std::vector<std::string> pieces;
        const std::string_view text = member->as_string();
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(',', start);
            if (end == std::string_view::npos) end = text.size();
            if (end > start) pieces.emplace_back(text.substr(start, end - start));
            start = end + 1;
        }
        if (pieces.size() != 2) continue;
        layer.visible = pieces[0] == "1";
        layer.locked = pieces[1] == "1";
    }
    doc.variables.mut().erase("LAYISOSTATE");
    ed.setDoc(std::move(doc));
    ed.print("Layers restored.");
}

}  // namespace zorva::SettingsCommands

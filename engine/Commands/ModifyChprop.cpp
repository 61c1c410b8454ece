// CHPROP: one general property at a time written on a selection, in a loop
// until Enter. Entities take colour, layer, line type, line-type scale, line
// weight and transparency; building elements take layer and material. An
// unusable value is reported and the property prompt comes again; what was
// written before stays, also after a cancel.

#include "engine/Commands/ModifyCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Drafting/NumberInput.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/Transparency.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"

#include <cmath>

namespace zorva::ModifyCommands {

namespace {

using Ids = std::vector<std::int64_t>;

// Writes the change on every selected entity (elements passed over), in
// selection order, as one document change.
void onEntities(Editor& editor, const Ids& ids, const std::function<void(Entity&)>& change) {
    editor.editDoc([&](ZorvaDocument& doc) {
        for (std::int64_t id : ids)
            if (auto i = doc.entityIndex(id)) change(doc.entities.mut(*i));
    });
}

void onElements(Editor& editor, const Ids& ids, const std::function<void(BIMElement&)>& change) {
    editor.editDoc([&](ZorvaDocument& doc) {
        for (std::int64_t id : ids)
            if (auto i = doc.elementIndex(id)) change(doc.elements.mut(*i));
    });
}

Task<std::optional<std::string>> askValue(Editor& editor, std::string message, std::optional<std::string> fallback) {
    Task<std::optional<std::string>> asking = PromptHelpers::getWord(editor, std::move(message), std::move(fallback), {});
    std::optional<std::string> word = co_await std::move(asking);
    co_return word;
}

Task<void> changeColor(Editor& editor, Ids ids) {
    Task<std::optional<std::string>> asking =
        askValue(editor, "Enter new color (ByLayer, ByBlock, 1-255, #RRGGBB, r,g,b)", "ByLayer");
    const std::optional<std::string> word = co_await std::move(asking);
    const std::optional<ColorRef> color = word ? ColorRef::parse(*word) : std::nullopt;
    if (!color) {
        editor.print("Invalid color.");
        co_return;
    }
    onEntities(editor, ids, [&](Entity& e) { e.color = *color; });
}

Task<void> changeLayer(Editor& editor, Ids ids) {
    Task<std::optional<std::string>> asking = askValue(editor, "Enter new layer name", editor.doc().currentLayer);
    const std::optional<std::string> word = co_await std::move(asking);
    if (!word) co_return;
    editor.editDoc([&](ZorvaDocument& doc) { doc.ensureLayer(*word); });
    const auto layer = editor.doc().layer(*word);
    const std::string name = layer ? layer->name : *word;
    onEntities(editor, ids, [&](Entity& e) { e.layer = name; });
    onElements(editor, ids, [&](BIMElement& el) { el.layer = name; });
}

Task<void> changeLinetype(Editor& editor, Ids ids) {
    Task<std::optional<std::string>> asking = askValue(editor, "Enter new linetype name", "ByLayer");
    const std::optional<std::string> word = co_await std::move(asking);
    if (!word) co_return;
    if (TextCase::lower(*word) == "bylayer") {
        onEntities(editor, ids, [](Entity& e) { e.linetype.reset(); });
        co_return;
    }
    const auto linetype = editor.doc().linetype(*word);
    if (!linetype) {
        editor.print("Linetype " + *word + " not found. Load it with LINETYPE.");
        co_return;
    }
    onEntities(editor, ids, [&](Entity& e) { e.linetype = linetype->name; });
}

Task<void> changeLinetypeScale(Editor& editor, Ids ids) {
    Task<Editor::NumberAnswer> asking = PromptHelpers::getReal(editor, "Specify new linetype scale", 1.0, {});
    const Editor::NumberAnswer answer = co_await std::move(asking);
    const std::optional<double> scale = answer.value();
    // Zero, negative, endless and keyword answers change nothing, silently.
    if (!scale || !(*scale > 0) || !std::isfinite(*scale)) co_return;
    const std::string text = fmt(*scale, 4);
    onEntities(editor, ids, [&](Entity& e) { e.props["ltscale"] = text; });
}

Task<void> changeLineweight(Editor& editor, Ids ids) {
    Task<std::optional<std::string>> asking = askValue(editor, "Enter new lineweight in mm (or ByLayer)", "ByLayer");
    const std::optional<std::string> word = co_await std::move(asking);
    if (word && TextCase::lower(*word) == "bylayer") {
        onEntities(editor, ids, [](Entity& e) { e.lineweight.reset(); });
        co_return;
    }
    const std::optional<double> weight = word ? InputParser::readDecimal(*word) : std::nullopt;
    if (!weight || !(*weight >= 0) || !std::isfinite(*weight)) {
        editor.print("Invalid lineweight.");
        co_return;
    }
    onEntities(editor, ids, [&](Entity& e) { e.lineweight = *weight; });
}

Task<void> changeTransparency(Editor& editor, Ids ids) {
    Task<std::optional<std::string>> asking =
        askValue(editor, "Enter new transparency value [ByLayer/ByBlock] or 0-90", "ByLayer");
    const std::optional<std::string> word = co_await std::move(asking);
    const std::optional<std::string> value = word ? Transparency::parse(*word) : std::nullopt;
    if (!value) {
        editor.print("Enter ByLayer, ByBlock or a value from 0 to 90.");
        co_return;
    }
    const std::string key(Transparency::prop);
    if (*value == "ByLayer")
        onEntities(editor, ids, [&](Entity& e) { e.props.erase(key); });
    else
        onEntities(editor, ids, [&](Entity& e) { e.props[key] = *value; });
}

Task<void> changeMaterial(Editor& editor, Ids ids) {
    Task<std::optional<std::string>> asking = askValue(editor, "Enter material name", std::nullopt);
    const std::optional<std::string> word = co_await std::move(asking);
    const auto material = word && !word->empty() ? editor.doc().material(*word) : std::nullopt;
    if (!material) {
        editor.print("Material not found.");
        co_return;
    }
    onElements(editor, ids, [&](BIMElement& el) { el.material = material->name; });
}

}  // namespace

Task<void> chpropCommand(Editor& editor) {
    Task<Ids> selecting = ObjectSelection::getSelection(editor, "Select objects", nullptr);
    const Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;
    for (;;) {
        Task<std::optional<std::string>> asking = editor.getKeyword(
            "Enter property to change", {"Color", "LAyer", "LType", "ltScale", "LWeight", "TRansparency", "Material"},
            std::nullopt);
        const std::optional<std::string> property = co_await std::move(asking);
        if (!property) break;
        Task<void> change = *property == "Color"          ? changeColor(editor, ids)
                            : *property == "LAyer"        ? changeLayer(editor, ids)
                            : *property == "LType"        ? changeLinetype(editor, ids)
                            : *property == "ltScale"      ? changeLinetypeScale(editor, ids)
                            : *property == "LWeight"      ? changeLineweight(editor, ids)
                            : *property == "TRansparency" ? changeTransparency(editor, ids)
                                                          : changeMaterial(editor, ids);
        co_await std::move(change);
    }
    editor.setSelection({});
}

}  // namespace zorva::ModifyCommands

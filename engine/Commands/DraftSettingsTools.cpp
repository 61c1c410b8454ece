// SYSVARMONITOR (the watch list of system variables), RELZERO (the relative
// zero and its lock, editor state only), COLORBOOK (book colours on objects
// or as the current colour) and LAYDESC (layer descriptions).

#include "engine/Commands/DraftFeatureCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Commands/SysVarCatalog.h"
#include "engine/Commands/SysVarMonitor.h"
#include "engine/Drafting/ColorBooks.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Document.h"

#include <cstdio>

namespace zorva::DraftFeatureCommands {

namespace {

std::string relZeroPoint(Vec2 p) { return fmt(p.x, 4) + "," + fmt(p.y, 4); }

std::string colorBookHex(const ColorBooks::Entry& entry) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(entry.r), unsigned(entry.g), unsigned(entry.b));
    return text;
}

}  // namespace

Task<void> sysVarMonitorBody(Editor& editor) {
    for (;;) {
        const std::vector<std::string> watched = SysVarMonitor::watched(editor.doc());
        const std::string shown = watched.empty() ? "none" : joinTexts(watched, ", ");
        Task<std::optional<std::string>> asking = editor.getKeyword(
            "Monitored: " + shown, {"Add", "Remove", "Clear", "Notify", "eXit"}, std::string("eXit"));
        const std::string option = (co_await std::move(asking)).value_or("eXit");
        if (option == "eXit") co_return;
        if (option == "Add") {
            Task<std::optional<std::string>> askingNames =
                PromptHelpers::getWord(editor, "Enter system variable name(s), comma separated", std::nullopt, {});
            const std::optional<std::string> typed = co_await std::move(askingNames);
            if (!typed) continue;
            std::vector<std::string> names = watched;
            for (std::string_view piece : splitText(*typed, ',')) {
                const std::string name = TextCase::upper(trimBlanks(piece));
                if (name.empty()) continue;
                if (!SysVarCatalog::info(name) && !editor.doc().variable(name))
                    editor.print("Note: " + name + " is not a known system variable.");
                names.push_back(name);
            }
            editor.editDoc([&](ZorvaDocument& doc) { SysVarMonitor::setWatched(names, doc); });
        } else if (option == "Remove") {
            Task<std::optional<std::string>> askingName =
                PromptHelpers::getWord(editor, "Enter system variable name", std::nullopt, {});
            const std::optional<std::string> typed = co_await std::move(askingName);
            if (!typed) continue;
            std::vector<std::string> names = watched;
            std::erase(names, TextCase::upper(*typed));
            editor.editDoc([&](ZorvaDocument& doc) { SysVarMonitor::setWatched(names, doc); });
        } else if (option == "Clear") {
            editor.editDoc([](ZorvaDocument& doc) { SysVarMonitor::setWatched({}, doc); });
        } else if (option == "Notify") {
            const bool on = editor.doc().variable(SysVarMonitor::notifyVariable) != std::optional<std::string>("0");
            Task<bool> askingNotify = PromptHelpers::getYesNo(editor, "Notify when monitored variables change?", on);
            const bool notify = co_await std::move(askingNotify);
            editor.editDoc([&](ZorvaDocument& doc) { doc.setVariable(SysVarMonitor::notifyVariable, notify ? "1" : "0"); });
        }
    }
}

Task<void> relZeroBody(Editor& editor) {
    InputRequest request = PromptHelpers::promptRequest("Specify relative zero or", {InputRequest::Kind::point},
                                                        {"Lock", "Unlock"},
                                                        std::string(editor.relativeZeroLock ? "locked" : "unlocked"));
    const CommandInput answer = co_await editor.ask(std::move(request));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const Vec2* p = answer.asPoint()) {
        if (editor.relativeZeroLock)
            editor.relativeZeroLock = *p;
        else
            editor.storedLastPoint = *p;
        editor.print("Relative zero: " + relZeroPoint(*p));
        co_return;
    }
    const std::string* keyword = answer.asKeyword();
    if (!keyword) co_return;
    if (*keyword == "Lock") {
        InputRequest lockRequest = PromptHelpers::promptRequest("Specify point to lock relative zero at <last point>",
                                                                {InputRequest::Kind::point});
        const CommandInput lockAnswer = co_await editor.ask(std::move(lockRequest));
        if (lockAnswer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        const Vec2* p = lockAnswer.asPoint();
        const Vec2 at = p ? *p : editor.lastPoint().value_or(Vec2{0, 0});
        editor.relativeZeroLock = at;
        editor.print("Relative zero locked at " + relZeroPoint(at) + ".");
    } else if (*keyword == "Unlock") {
        if (editor.relativeZeroLock) editor.storedLastPoint = editor.relativeZeroLock;
        editor.relativeZeroLock.reset();
        editor.print("Relative zero unlocked.");
    }
}

Task<void> colorBookBody(Editor& editor) {
    Task<std::optional<std::string>> asking =
        editor.getKeyword("Colour books", {"List", "Apply", "Current"}, std::string("List"));
    const std::string action = (co_await std::move(asking)).value_or("List");
    if (action != "Apply" && action != "Current") {
        Task<std::optional<std::string>> askingBook =
            PromptHelpers::getWord(editor, "Book name or <all books>", std::nullopt, {});
        const std::optional<std::string> book = co_await std::move(askingBook);
        const auto& books = ColorBooks::books();
        if (book)
            for (const auto& [name, entries] : books)
                if (TextCase::equalIgnoringCase(name, *book)) {
                    for (const ColorBooks::Entry& entry : entries)
                        editor.print("  " + name + "$" + entry.name + "  " + colorBookHex(entry));
                    co_return;
                }
        for (const auto& [name, entries] : books)
            editor.print("  " + name + " (" + std::to_string(entries.size()) + " colours)");
        co_return;
    }
    Task<std::optional<std::string>> askingColour =
        editor.getString("Colour (Book$Colour, e.g. Zorva Materials$Brick)", std::nullopt);
    const std::optional<std::string> typed = co_await std::move(askingColour);
    const auto found = typed ? ColorBooks::lookup(*typed) : std::nullopt;
    if (!found) throw CommandError::invalid("Unknown colour book entry.");
    const std::string qualified = found->first + "$" + found->second.name;
    if (action == "Current") {
        editor.editDoc([&](ZorvaDocument& doc) { doc.setVariable("CECOLOR", colorBookHex(found->second)); });
        editor.editDoc([&](ZorvaDocument& doc) { doc.setVariable("CECOLORBOOK", qualified); });
        editor.print("Current colour: " + qualified);
        co_return;
    }
    Task<std::vector<std::int64_t>> selecting = PickHelpers::getEntitySelection(editor, "Select objects");
    const std::vector<std::int64_t> ids = co_await std::move(selecting);
    editor.setSelection({});
    const ColorRef color = ColorBooks::color(found->second);
    for (std::int64_t id : ids)
        changeEntity(editor, id, [&](Entity& e) {
            e.color = color;
            e.props[std::string(ColorBooks::prop)] = qualified;
            return true;
        });
    editor.print(std::to_string(ids.size()) + " object(s) set to " + qualified + ".");
}

Task<void> layDescBody(Editor& editor) {
    Task<std::optional<std::string>> asking =
        PromptHelpers::getWord(editor, "Enter layer name or [?]", editor.doc().currentLayer, {});
    const std::optional<std::string> name = co_await std::move(asking);
    if (!name) co_return;
    if (*name == "?") {
        for (const Layer& layer : editor.doc().layers)
            editor.print("  " + layer.name + (layer.description.empty() ? "" : " \u2014 " + layer.description));
        co_return;
    }
    const auto index = editor.doc().layerIndex(*name);
    if (!index) throw CommandError::invalid("Layer " + *name + " not found.");
    const std::string present = editor.doc().layers[*index].description;
    Task<std::optional<std::string>> askingDescription = editor.getString("Enter description", present);
    const std::string description = (co_await std::move(askingDescription)).value_or(present);
    editor.editDoc([&](ZorvaDocument& doc) {
        if (const auto i = doc.layerIndex(*name)) doc.layers.mut()[*i].description = description;
    });
}

}  // namespace zorva::DraftFeatureCommands

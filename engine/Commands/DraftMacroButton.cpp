// MACROBUTTON: the drawing's macro buttons created, edited and deleted, the
// profile's and the drawing's listed, one run after the command ends, and
// buttons copied between the drawing and the user's profile file. A macro is
// checked when it is stored and again before it runs, since a drawing from
// elsewhere may carry any text in MACROBUTTONS.

#include "engine/Commands/DraftFeatureCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/MacroButtons.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <algorithm>

namespace zorva::DraftFeatureCommands {

namespace {

Task<void> runMacroButton(Editor& editor, std::string macro) {
    editor.runMacro(std::move(macro));
    co_return;
}

void storeMacroButtons(Editor& editor, const std::vector<MacroButton>& buttons) {
    editor.editDoc([&](ZorvaDocument& doc) { MacroButtons::setDocument(buttons, doc); });
}

Task<std::optional<std::string>> macroButtonName(Editor& editor) {
    Task<std::optional<std::string>> asking = editor.getString("Button name", std::nullopt);
    std::optional<std::string> name = co_await std::move(asking);
    if (name && name->empty()) name.reset();
    co_return name;
}

}  // namespace

Task<void> macroButtonBody(Editor& editor) {
    for (;;) {
        Task<std::optional<std::string>> asking = editor.getKeyword(
            "Macro buttons", {"New", "Edit", "Delete", "List", "Run", "Save", "Load", "eXit"}, std::string("eXit"));
        const std::string action = (co_await std::move(asking)).value_or("eXit");
        if (action == "eXit") co_return;
        std::vector<MacroButton> buttons = MacroButtons::document(editor.doc());
        const auto sameName = [](const std::string& name) {
            return [name](const MacroButton& b) { return TextCase::equalIgnoringCase(b.name, name); };
        };
        if (action == "New" || action == "Edit") {
            Task<std::optional<std::string>> askingName = macroButtonName(editor);
            const std::optional<std::string> name = co_await std::move(askingName);
            if (!name) continue;
            const auto existing = std::find_if(buttons.begin(), buttons.end(), sameName(*name));
            const std::optional<MacroButton> old =
                existing != buttons.end() ? std::optional<MacroButton>(*existing) : std::nullopt;
            Task<std::optional<std::string>> askingMacro = editor.getString(
                "Macro (e.g. ^C^CLINE;\\;)", old ? std::optional<std::string>(old->macro) : std::nullopt);
            const std::optional<std::string> macro = co_await std::move(askingMacro);
            if (!macro) continue;
            if (auto refused = MacroButtons::validate(*macro, editor.registry, editor.doc())) {
                editor.print(*refused);
                continue;
            }
            MacroButton button;
            button.name = *name;
            button.macro = *macro;
            Task<std::optional<std::string>> askingIcon =
                editor.getString("Icon (SF Symbol name)", old ? old->icon : std::string("command"));
            button.icon = (co_await std::move(askingIcon)).value_or("command");
            Task<std::optional<std::string>> askingTip = editor.getString("Tooltip", old ? old->tooltip : std::string());
            button.tooltip = (co_await std::move(askingTip)).value_or("");
            Task<std::optional<std::string>> askingGroup =
                editor.getString("Toolbar", old ? old->group : std::string("Custom"));
            button.group = (co_await std::move(askingGroup)).value_or("Custom");
            const auto place = std::find_if(buttons.begin(), buttons.end(), sameName(*name));
            if (place != buttons.end())
                *place = button;
            else
                buttons.push_back(button);
            storeMacroButtons(editor, buttons);
            editor.print("Button \"" + button.name + "\" saved.");
        } else if (action == "Delete") {
            Task<std::optional<std::string>> askingName = macroButtonName(editor);
            const std::optional<std::string> name = co_await std::move(askingName);
            if (!name) continue;
            const std::size_t before = buttons.size();
            std::erase_if(buttons, sameName(*name));
            storeMacroButtons(editor, buttons);
            editor.print(buttons.size() < before ? "Button deleted." : "No button named \"" + *name + "\".");
        } else if (action == "List") {
            const std::vector<MacroButton> available = MacroButtons::all(editor.doc());
            if (available.empty()) editor.print("No macro buttons.");
            for (const MacroButton& b : available)
                editor.print("  [" + b.group + "] " + b.name + ": " + b.macro +
                             (b.tooltip.empty() ? "" : " \u2014 " + b.tooltip));
        } else if (action == "Run") {
            Task<std::optional<std::string>> askingName = macroButtonName(editor);
            const std::optional<std::string> name = co_await std::move(askingName);
            const std::vector<MacroButton> available = MacroButtons::all(editor.doc());
            const auto found =
                name ? std::find_if(available.begin(), available.end(), sameName(*name)) : available.end();
            if (found == available.end()) {
                editor.print("No such button.");
                continue;
            }
            if (auto refused = MacroButtons::validate(found->macro, editor.registry, editor.doc())) {
                editor.print(*refused);
                continue;
            }
            editor.startAfterCommand(runMacroButton(editor, found->macro));
            co_return;
        } else if (action == "Save") {
            std::vector<MacroButton> profile = MacroButtons::user();
            for (const MacroButton& b : buttons) {
                const auto same = std::find_if(profile.begin(), profile.end(),
                                               [&](const MacroButton& p) { return p.name == b.name; });
                if (same != profile.end())
                    *same = b;
                else
                    profile.push_back(b);
            }
            if (MacroButtons::saveUser(profile))
                editor.print(std::to_string(buttons.size()) + " button(s) saved to your profile.");
            else
                editor.print("Cannot write the profile file.");
        } else if (action == "Load") {
            const std::vector<MacroButton> profile = MacroButtons::user();
            for (const MacroButton& p : profile)
                if (std::none_of(buttons.begin(), buttons.end(), [&](const MacroButton& b) { return b.name == p.name; }))
                    buttons.push_back(p);
            storeMacroButtons(editor, buttons);
            editor.print(std::to_string(profile.size()) + " profile button(s) available in this drawing.");
        }
    }
}

}  // namespace zorva::DraftFeatureCommands

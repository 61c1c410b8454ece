#pragma once
// Macro buttons: named command macros shown as toolbar buttons, kept in the
// drawing (MACROBUTTONS) and in the user's "macrobuttons.json". Nothing here
// runs a macro, and nothing throws.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;
class CommandRegistry;

struct MacroButton {
    std::string name;  // also the button's identity
    std::string macro;
    std::string icon = "command";
    std::string tooltip;
    std::string group = "Custom";

    const std::string& id() const { return name; }
    friend bool operator==(const MacroButton&, const MacroButton&) = default;
};

namespace MacroButtons {

inline constexpr std::string_view variable = "MACROBUTTONS";
// A profile file larger than this is not read (it counts as unreadable).
inline constexpr std::uintmax_t kMostProfileBytes = 4u << 20;

// The buttons of a JSON array text; empty for anything unreadable.
std::vector<MacroButton> decode(std::string_view text);

// The user file; on first use "<application data>/macrobuttons.json", none
// without an application data folder. A host may point it elsewhere.
std::optional<std::filesystem::path>& userFile();

std::vector<MacroButton> document(const ZorvaDocument& doc);
// An empty list removes the variable.
void setDocument(const std::vector<MacroButton>& buttons, ZorvaDocument& doc);
std::vector<MacroButton> user();
bool saveUser(const std::vector<MacroButton>& buttons);
// The user buttons with the drawing's replacing those of the same name
// (without regard to case) in place and the others appended.
std::vector<MacroButton> all(const ZorvaDocument& doc);
// None when the macro's first command word is a command, an alias or a
// system variable; otherwise the message to print.
std::optional<std::string> validate(std::string_view macro, CommandRegistry& registry, const ZorvaDocument& doc);

}  // namespace MacroButtons
}  // namespace zorva

// DUCS and 3DOSNAP.

#include "engine/Commands/SnapToolCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Geometry/Snap3D.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"
#include "engine/Model/Document.h"

#include <cctype>

namespace zorva::SnapToolCommands {

namespace {

// The modes in their fixed order with the names the command shows.
const std::vector<std::pair<Snap3D::Mode, std::string>>& modeNames() {
    static const std::vector<std::pair<Snap3D::Mode, std::string>> names{
        {Snap3D::Mode::vertex, "ZVertex"},        {Snap3D::Mode::midpoint, "ZMidpoint"},
        {Snap3D::Mode::faceCenter, "ZCenter"},     {Snap3D::Mode::knot, "ZKnot"},
        {Snap3D::Mode::perpendicular, "ZPerpendicular"}, {Snap3D::Mode::nearest, "ZNearest"},
    };
    return names;
}

std::string joinedModes(const std::set<Snap3D::Mode>& modes, const char* separator) {
    std::string out;
    for (const auto& [mode, name] : modeNames())
        if (modes.contains(mode)) out += (out.empty() ? "" : separator) + name;
    return out;
}

std::optional<Snap3D::Mode> modeOfPiece(const std::string& piece) {
    for (const auto& [mode, name] : modeNames()) {
        const std::string upper = TextCase::upper(name);
        if (piece == upper || (piece.size() >= 3 && upper.starts_with(piece))) return mode;
    }
    return std::nullopt;
}

Task<void> ducsCommand(Editor& ed) {
    const bool on = ed.doc().variable("UCSDETECT") == "1";
    std::string message = std::string("Dynamic UCS is ") + (on ? "on" : "off");
    std::vector<std::string> keywords{"ON", "OFF"};
    const std::string toggled = on ? "OFF" : "ON";
    const std::optional<std::string> answer = co_await ed.getKeyword(message, keywords, toggled);
    const bool nowOn = answer.value_or(toggled) == "ON";
    ZorvaDocument doc = ed.doc();
    doc.setVariable("UCSDETECT", nowOn ? "1" : "0");
    ed.setDoc(std::move(doc));
    ed.print(std::string("Dynamic UCS ") + (nowOn ? "on" : "off") + ".");
}

Task<void> osnap3DCommand(Editor& ed) {
    const std::set<Snap3D::Mode> present = Snap3D::modes(ed.doc());
    const std::string joined = joinedModes(present, ",");
    const std::string current = joined.empty() ? "NONE" : joined;
    std::string message = "Enter list of 3D object snap modes [ALL/NONE/?]";
    const std::optional<std::string> answer = co_await PromptHelpers::getWord(ed, message, current, {});
    if (!answer) co_return;
    const std::string word = TextCase::upper(*answer);
    std::set<Snap3D::Mode> modes;
    if (word == "?") {
        const std::string shown = joinedModes(present, ", ");
        ed.print("3D object snaps: " + (shown.empty() ? std::string("off") : shown) + "  3DOSMODE = " +
                 Utf8::clipped(ed.doc().variable("3DOSMODE").value_or("1")));
        co_return;
    }
    if (word == "ALL") {
        for (const auto& [mode, name] : modeNames()) modes.insert(mode);
    } else if (word != "NONE" && word != "OFF") {
        std::size_t start = 0;
        while (start <= word.size()) {
            std::size_t end = word.find(',', start);
            if (end == std::string::npos) end = word.size();
            const std::string raw = word.substr(start, end - start);
            start = end + 1;
            if (raw.empty()) continue;
            std::string_view piece = raw;
            while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.front()))) piece.remove_prefix(1);
            while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back()))) piece.remove_suffix(1);
            const auto mode = modeOfPiece(std::string(piece));
            if (!mode) throw CommandError::invalid("Unknown 3D snap mode " + Utf8::clipped(piece) + ".");
            modes.insert(*mode);
        }
    }
    ZorvaDocument doc = ed.doc();
    Snap3D::setModes(modes, doc);
    ed.setDoc(std::move(doc));
    ed.print("3DOSMODE = " + ed.doc().variable("3DOSMODE").value_or("1"));
}

}  // namespace

std::vector<CommandDef> ducs() {
    return {CommandDef("DUCS", {"UCSDETECT", "DYNUCS"}, "Settings",
                       "Turns the dynamic UCS on or off: points picked over a 3D solid land on the face under the cursor.",
                       true, ducsCommand)};
}

std::vector<CommandDef> osnap3D() {
    return {CommandDef("3DOSNAP", {"-3DOSNAP", "3DOSMODE"}, "Settings",
                       "Sets 3D object snap modes on solids: ZVertex, ZMidpoint, ZCenter (face), ZKnot, ZPerpendicular, "
                       "ZNearest, ALL, NONE.",
                       true, osnap3DCommand)};
}

}  // namespace zorva::SnapToolCommands

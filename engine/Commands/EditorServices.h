#pragma once
// The one table through which the editor reaches the input parser, the
// system-variable catalogue and later subsystems (picking, snapping, aliases,
// the document updaters, annotation, notices). Each subsystem fills its
// entries at start-up from its own files (`editorServices().parse = ...`);
// every entry starts with the least fallback, so the editor works, plainly,
// before they land. The table is process-wide and touched on the main thread.

#include "engine/Commands/Editor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorva {

struct SysVarChange {
    std::string name;
    std::string oldValue;
    std::string newValue;
    friend bool operator==(const SysVarChange&, const SysVarChange&) = default;
};

struct UcsFrameValue {
    Vec2 origin;
    double angle = 0;  // radians
};

struct EditorServices {
    // ---- input parser and catalogue ----
    // One typed token against the request, with the document's coordinate
    // context. Fallback: Enter, a caseless keyword prefix, a number, "x,y"
    // and "@dx,dy" points, text at text prompts.
    std::function<ParseResult(const std::string& text, const InputRequest& request, const ZorvaDocument& doc,
                              std::optional<Vec2> lastPoint, std::optional<Vec2> cursor, bool ortho)>
        parse;
    // The point-modifier word a token names. Fallback: none.
    std::function<std::optional<std::string>(const std::string& text)> pointModifier;
    // The object-snap override code a token names at a prompt with these
    // keywords. Fallback: none.
    std::function<std::optional<std::string>(const std::string& text, const std::vector<std::string>& keywords)>
        snapOverride;
    // Whether the catalogue knows a system variable (letter case ignored). Fallback: false.
    std::function<bool(const std::string& name)> isSystemVariable;

    // ---- point modifiers and picking ----
    // Resolves a point modifier or snap override (the text after U+0001) at
    // the pending request. Fallback: asks the request again.
    std::function<Task<CommandInput>(Editor& editor, std::string modifier, InputRequest request)> resolvePointModifier;
    // The object picked at a point. Fallback: none.
    std::function<std::optional<std::int64_t>(Editor& editor, Vec2 at, double tolerance)> pick;
    // Whether an object may be picked. Fallback: the document contains it.
    std::function<bool(Editor& editor, std::int64_t id)> isSelectable;

    // ---- command-line support ----
    // Up to `limit` registered names close to a mistyped one. Fallback: none.
    std::function<std::vector<std::string>(const std::string& name, const CommandRegistry& registry,
                                           std::size_t limit)>
        suggest;
    // The expansion of a user alias. Fallback: the document variable
    // "ALIAS:" + the upper-cased name.
    std::function<std::optional<std::string>(const std::string& name, const ZorvaDocument& doc)> aliasExpansion;
    // A macro string as input tokens. Fallback: split at spaces and ";".
    std::function<std::vector<std::string>(const std::string& macro)> macroTokens;
    // Script recording of typed lines and of answers fed from outside.
    // Fallback: nothing is recorded.
    std::function<void(ScriptRecorder& recorder, const std::string& line)> recordLine;
    std::function<void(ScriptRecorder& recorder, const CommandInput& answer, bool worldFrame)> recordAnswer;
    // The current user coordinate frame. Fallback: the world frame.
    std::function<UcsFrameValue(const ZorvaDocument& doc)> ucsFrame;
    // Appends one line to the command-history file. Fallback: nothing.
    std::function<void(const std::string& line, const std::string& path)> appendHistory;

    // ---- snapping ----
    // The snap tracker follows the prompt: active at point prompts. Fallback: nothing.
    std::function<void(bool active)> setSnapTrackingActive;
    // Forgets tracked points, directions, lines and extensions. Fallback: nothing.
    std::function<void()> forgetSnapTracking;

    // ---- the work after a command ----
    std::function<void(Editor& editor, const std::set<std::int64_t>& newIds)> inferConstraints;
    std::function<std::optional<std::string>(const ZorvaDocument& before, const ZorvaDocument& after)> layerNotice;
    std::function<bool(const ZorvaDocument& doc)> anyAnnotativeStyle;
    // Gives new texts of annotative styles the annotative treatment; the
    // number changed. `before` tells old objects from new ones.
    std::function<std::int64_t(ZorvaDocument& doc, const ZorvaDocument& before)> applyAnnotativeToNew;
    std::function<std::int64_t(Entity& dimension, const ZorvaDocument& doc, double tol)> associateDimension;
    std::function<bool(Entity& leader, const ZorvaDocument& doc, double tol)> associateLeader;
    // The room boundary around a point of a level, the outline along the
    // outer faces of the walls around it, and the outline of chosen walls
    // (inner faces when asked). Fallback: none, as when no loop is found.
    std::function<std::optional<std::vector<Vec2>>(const ZorvaDocument& doc, std::int64_t level, Vec2 at)> roomBoundary;
    std::function<std::optional<std::vector<Vec2>>(const ZorvaDocument& doc, std::int64_t level, Vec2 at)> outerWallOutline;
    std::function<std::optional<std::vector<Vec2>>(const ZorvaDocument& doc, const std::vector<std::int64_t>& walls, bool inner)>
        wallsOutline;
    std::function<bool(ZorvaDocument& doc)> runUpdaters;
    std::function<void(ZorvaDocument& doc)> touchEditTime;
    std::function<std::vector<SysVarChange>(const ZorvaDocument& before, const ZorvaDocument& after)> sysVarChanges;
};

// The process-wide table, every entry filled with its fallback on first use.
EditorServices& editorServices();
// A table holding only the fallbacks (tests put it back with this).
EditorServices fallbackEditorServices();

}  // namespace zorva

#pragma once
// What a double-click on an object opens: the one place that turns an object
// id into the command line that edits it. A front-end's canvas runs the line
// as if typed. The lines take three forms:
//
//     PROPERTIES
//     PEDIT #42                 (a command, a blank, "#" and the id)
//     BEDIT "Door Left"         (the block name, quoted when it holds a blank)
//
// Building elements always open the property list; drafting entities go to
// array editing when they belong to an associative array, else to the editor
// of their kind. The drawing variable DBLCLKEDIT set to "OFF" (any case) or
// "0" switches double-click editing off.

#include <cstdint>
#include <optional>
#include <string>

namespace zorva {

class Editor;

namespace DoubleClickEdit {

// Whether double-click editing is on for the editor's drawing.
bool doubleClickEditing(const Editor& editor);

// The command line for the object; nothing when double-click editing is off
// or no entity or element has the id.
std::optional<std::string> doubleClickCommand(const Editor& editor, std::int64_t id);

}  // namespace DoubleClickEdit
}  // namespace zorva

#pragma once
// The editor's host in zorva-cli: the file actions and messages that
// commands hand to a host are carried out on the editor's own document and
// log; everything that needs a window is ignored, so the commands asking for
// it still complete. Outcomes go to the editor's log, never to the standard
// streams directly.
//
// The host has no state. The editor holds its host weakly: whoever makes a
// CLIHost keeps the shared pointer for as long as the editor may call it.

#include "engine/Commands/Editor.h"

#include <string>
#include <string_view>

namespace zorva {

class CLIHost final : public EditorHost {
public:
    // Runs to completion on the main thread; never throws.
    void perform(const HostAction& action, Editor& editor) override;

    // The one rule by which a path typed on the command line, in a script or
    // in a host action becomes a file location: "~" and "~user" at the start
    // become home folders (an unknown user is left as typed), a path
    // beginning with "/" is kept, anything else is taken from the current
    // working folder at the time of the call. Existence is not checked.
    static std::string expand(std::string_view path);

    // A native drawing by name: the extension "zorva" in any letter case.
    // Only such a file becomes the drawing's own file; an imported one never
    // does, so saving never writes the native format over another format.
    static bool namesNativeDrawing(std::string_view path);

private:
    static void open(const std::optional<std::string>& path, Editor& editor);
    static void save(const std::optional<std::string>& path, Editor& editor);
    static void exportTo(const std::string& format, const std::optional<std::string>& path, Editor& editor);
};

}  // namespace zorva

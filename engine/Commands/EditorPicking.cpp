#include "engine/Commands/EditorPicking.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/EditorServices.h"
#include "engine/Drafting/PickFilter.h"

namespace zorva::Picking {

void installEditorServices() {
    EditorServices& services = editorServices();
    services.pick = [](Editor& editor, Vec2 at, double tolerance) { return pick(editor.doc(), at, tolerance); };
    services.isSelectable = [](Editor& editor, std::int64_t id) { return isSelectable(editor.doc(), id); };
}

namespace {
// Any program that links picking gets it in the editor.
[[maybe_unused]] const bool installedEditorPicking = (installEditorServices(), true);
}  // namespace

}  // namespace zorva::Picking

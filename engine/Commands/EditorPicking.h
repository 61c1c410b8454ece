#pragma once
// Picking in the editor: the pick and selectable entries of the editor's
// service table, served by the pick filter (engine/Drafting/PickFilter.h).

namespace zorva::Picking {

// Fills the editor's pick and selectable entries (EditorServices.h).
void installEditorServices();

}  // namespace zorva::Picking

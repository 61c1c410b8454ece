#pragma once
// A token that lives exactly as long as its editor. Services that outlive an
// editor (the autosave timer) keep a weak pointer to it and so learn, without
// keeping the editor alive, that it is gone.

#include <memory>

namespace zorva {

class Editor;

namespace EditorLifetime {

// Expired once the editor has been destroyed; expired at once for an
// address that names no live editor.
std::weak_ptr<Editor* const> of(const Editor& editor);

}  // namespace EditorLifetime
}  // namespace zorva

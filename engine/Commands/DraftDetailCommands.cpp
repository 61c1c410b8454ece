// The text selection step shared by the text tools.

#include "engine/Commands/DraftDetailCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Model/Document.h"

namespace zorva::DraftDetailCommands {

Task<std::vector<std::int64_t>> textSelection(Editor& editor) {
    Task<std::vector<std::int64_t>> selecting = PickHelpers::getEntitySelection(editor, "Select text objects");
    const std::vector<std::int64_t> selected = co_await std::move(selecting);
    std::vector<std::int64_t> texts;
    for (std::int64_t id : selected)
        if (const auto index = editor.doc().entityIndex(id); index && editor.doc().entities[*index].geometry.as<TextGeom>())
            texts.push_back(id);
    editor.setSelection({});
    if (texts.empty()) throw CommandError::invalid("No text selected.");
    co_return texts;
}

}  // namespace zorva::DraftDetailCommands

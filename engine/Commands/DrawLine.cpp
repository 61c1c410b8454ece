// LINE: a chain of separate line entities, each added as soon as its end
// point is given, with Close back to the first point and Undo of the last
// segment while the command runs.

#include "engine/Commands/DrawCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/ObjectEdits.h"

namespace zorva::DrawCommands {

namespace {

std::vector<std::string> lineKeywords(std::size_t segments) {
    if (segments >= 2) return {"Close", "Undo"};
    if (segments == 1) return {"Undo"};
    return {};
}

}  // namespace

Task<void> line(Editor& editor) {
    const Vec2 first = co_await editor.requirePoint("Specify first point", std::nullopt, nullptr);
    Vec2 current = first;
    std::vector<std::int64_t> segments;  // added by this run, oldest first
    for (;;) {
        Preview preview = linePreview(current);
        Task<Editor::PointAnswer> prompt =
            editor.getPoint("Specify next point", current, lineKeywords(segments.size()), std::move(preview));
        const Editor::PointAnswer answer = co_await std::move(prompt);
        if (const auto p = answer.point()) {
            if (p->isClose(current, 1e-9)) {
                editor.print("Zero-length segment ignored.");
                continue;
            }
            segments.push_back(ObjectEdits::addEntity(editor, Geometry(LineGeom{current, *p}), std::nullopt));
            current = *p;
            continue;
        }
        const std::string* keyword = answer.keyword();
        if (keyword && *keyword == "Close") {
            ObjectEdits::addEntity(editor, Geometry(LineGeom{current, first}), std::nullopt);
            co_return;
        }
        if (keyword && *keyword == "Undo") {
            if (!segments.empty()) {
                const std::int64_t id = segments.back();
                segments.pop_back();
                // Another command may have removed or changed the segment
                // meanwhile; then only its id is dropped.
                const auto entity = editor.doc().entity(id);
                if (const LineGeom* l = entity ? entity->geometry.as<LineGeom>() : nullptr) {
                    current = l->a;
                    editor.editDoc([id](ZorvaDocument& doc) { doc.remove({id}); });
                }
            }
            if (segments.empty()) current = first;
            continue;
        }
        co_return;  // Enter or an answer the prompt did not offer
    }
}

}  // namespace zorva::DrawCommands

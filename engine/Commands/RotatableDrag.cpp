#include "engine/Commands/RotatableDrag.h"

#include "engine/Commands/EditorServices.h"

#include <cmath>

namespace zorva::RotatableDrag {

namespace {

// Quarter turns, 0 to 3, of an angle already reduced by quarterTurn.
int quarterCount(double reduced) { return static_cast<int>(std::lround(reduced / (kPi / 2))) & 3; }

bool isModifier(const std::string& keyword) { return !keyword.empty() && keyword.front() == kPointModifierMark; }

}  // namespace

double quarterTurn(double angle) {
    const double turns = std::round(angle / (kPi / 2));
    // Beyond 2^53 quarter turns a double no longer tells one count from the next.
    if (!std::isfinite(turns) || std::fabs(turns) > 9007199254740992.0) return 0;
    double k = std::fmod(turns, 4.0);
    if (k < 0) k += 4;
    return k * (kPi / 2);
}

Transform2D dragTransform(Vec2 from, Vec2 to, double rotation) {
    static constexpr double cosines[] = {1, 0, -1, 0};
    static constexpr double sines[] = {0, 1, 0, -1};
    const int k = quarterCount(quarterTurn(rotation));
    const double c = cosines[k], s = sines[k];
    return {c, s, -s, c, to.x - (c * from.x - s * from.y), to.y - (s * from.x + c * from.y)};
}

bool canRotateDrag(const Editor& editor) { return editor.request && editor.request->rotatable; }

bool rotateDrag90(Editor& editor, bool clockwise) {
    if (!canRotateDrag(editor)) return false;
    editor.dragRotation = quarterTurn(editor.dragRotation + (clockwise ? -kPi / 2 : kPi / 2));
    if (editor.onPromptChange) editor.onPromptChange();
    if (editor.onChange) editor.onChange();
    return true;
}

Task<RotatablePoint> getRotatablePoint(Editor& editor, std::string message, std::optional<Vec2> base,
                                       std::vector<std::string> keywords, double rotation, DragPreview preview) {
    editor.dragRotation = quarterTurn(rotation);
    InputRequest req;
    req.message = std::move(message);
    req.kinds = {InputRequest::Kind::point, InputRequest::Kind::keyword};
    req.keywords = std::move(keywords);
    req.keywords.emplace_back(turnKeyword);
    req.base = base;
    if (preview) {
        // The rotation is read when the host draws, so a turn shows at once.
        Editor* ed = &editor;
        req.preview = [ed, preview](Vec2 cursor) { return preview(cursor, ed->dragRotation); };
    }
    req.allowEmpty = true;
    req.rotatable = true;

    Editor::PointAnswer answer;
    for (;;) {
        CommandInput input = co_await editor.askRaw(req);
        if (const std::string* k = input.asKeyword(); k && isModifier(*k)) {
            // FROM, M2P, snap overrides...: they ask their own points.
            Task<CommandInput> resolving = editorServices().resolvePointModifier(editor, k->substr(1), req);
            CommandInput resolved = co_await std::move(resolving);
            input = std::move(resolved);
        }
        if (input.is(CommandInput::Case::cancel)) {
            editor.dragRotation = 0;
            throw CommandError::cancelled();
        }
        if (const std::string* k = input.asKeyword()) {
            if (*k == turnKeyword) {
                editor.dragRotation = quarterTurn(editor.dragRotation + kPi / 2);
                continue;
            }
            answer = Editor::PointAnswer::ofKeyword(*k);
        } else if (const Vec2* p = input.asPoint()) {
            answer = Editor::PointAnswer::ofPoint(*p);
        } else if (const double* d = input.asNumber(); d && base) {
            // Direct distance entry: the typed length towards the cursor.
            const Vec2 toward = editor.cursor.value_or(Vec2{base->x + 1, base->y});
            Vec2 dir = toward - *base;
            const double len = dir.length();
            dir = len < 1e-9 || !std::isfinite(len) ? Vec2{1, 0} : dir / len;
            answer = Editor::PointAnswer::ofPoint(*base + dir * *d);
        }
        break;
    }
    const double reached = editor.dragRotation;
    editor.dragRotation = 0;
    co_return RotatablePoint{answer, reached};
}

}  // namespace zorva::RotatableDrag

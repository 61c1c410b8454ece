#pragma once
// Records what the user does at the command line as the lines of a command
// script that the script runner can replay. Submitted lines go into `lines`
// as they were typed; an answer that reached a prompt without a typed line (a
// pick on the canvas, a value from the host) is turned into the line that
// would have given it.
//
// This library sits below the editor, so `record` takes the editor's input
// type as a template parameter: anything with the accessors asPoint,
// asNumber, asText, asKeyword, asSelection and a `Case` with `cancel`.

#include "engine/Math/Vector.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

// The script line of each kind of answer, as the input parser reads it back.
namespace ScriptLines {

// "x,y" with up to 6 decimals; a point taken outside the world frame starts
// with "*" so that it replays in world coordinates.
std::string point(Vec2 p, bool worldFrame);
// Up to 8 decimals.
std::string number(double value);
// In double quotes only when it holds a blank.
std::string text(const std::string& text);
// "#12,#15"; empty for no ids.
std::string selection(const std::vector<std::int64_t>& ids);

}  // namespace ScriptLines

class ScriptRecorder {
public:
    explicit ScriptRecorder(std::optional<std::string> path = std::nullopt) : path(std::move(path)) {}

    std::vector<std::string> lines;   // oldest first
    std::optional<std::string> path;  // the file the script is meant for; none keeps it in memory

    // Appends the line of one answer; Enter gives an empty line (it replays as
    // Enter) and a cancel gives none.
    template <class Input>
    void record(const Input& input, bool worldFrame);

    // The lines, each ended by LF; a single LF when there are none.
    std::string text() const;
};

template <class Input>
void ScriptRecorder::record(const Input& input, bool worldFrame) {
    if (const Vec2* p = input.asPoint())
        lines.push_back(ScriptLines::point(*p, worldFrame));
    else if (const double* n = input.asNumber())
        lines.push_back(ScriptLines::number(*n));
    else if (const std::string* t = input.asText())
        lines.push_back(ScriptLines::text(*t));
    else if (const std::string* k = input.asKeyword())
        lines.push_back(*k);
    else if (const std::vector<std::int64_t>* ids = input.asSelection())
        lines.push_back(ScriptLines::selection(*ids));
    else if (!input.is(Input::Case::cancel))
        lines.emplace_back();
}

}  // namespace zorva

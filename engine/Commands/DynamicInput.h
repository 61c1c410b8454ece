#pragma once
// Dynamic input: the values a front-end shows beside the cursor while a
// point or distance prompt waits (the length and angle of the rubber band
// from the reference point, or the cursor's coordinates), and the command-line
// token that values typed into those fields stand for. Everything here is a
// pure query of the editor's present state; nothing is stored.

#include "engine/Commands/Editor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

struct DynamicInputFields {
    std::optional<double> length;  // drawing units; none without a reference point
    std::optional<double> angle;   // degrees in [0, 360), counter-clockwise; none without a reference point
    double x = 0;
    double y = 0;
    bool relative = false;  // x and y are offsets from the reference point
    bool onFace = false;    // measured in the plane of the detected face, not the user frame

    friend bool operator==(const DynamicInputFields&, const DynamicInputFields&) = default;
};

// Where one keyword sits in a prompt's text, so that a front-end can make it
// clickable. Offsets count UTF-8 bytes of InputRequest::promptText().
struct KeywordSpan {
    std::string keyword;
    std::size_t offset = 0;
    std::size_t length = 0;

    friend bool operator==(const KeywordSpan&, const KeywordSpan&) = default;
};

namespace DynamicInput {

// The keywords found in order after the last "[" of the prompt text; a
// keyword that does not occur there is left out.
std::vector<KeywordSpan> keywordSpans(const InputRequest& request);

// 0 when dynamic input is off; otherwise the magnitude of DYNMODE (3 when it
// is unset or not a whole number).
int mode(const Editor& editor);

// The field values for a cursor in world coordinates; none when no point or
// distance prompt waits or dynamic input is off.
std::optional<DynamicInputFields> fields(const Editor& editor, Vec2 cursor);

// The token that the typed field texts stand for: "100" (a distance),
// "@100<45" (polar), "@10,20" or "#10,20" (coordinates); none when the texts
// do not read as that input. Texts are used as typed, never re-formatted.
std::optional<std::string> token(const Editor& editor, std::optional<std::string> length,
                                 std::optional<std::string> angle, std::optional<std::string> x,
                                 std::optional<std::string> y, bool relative);

}  // namespace DynamicInput

}  // namespace zorva

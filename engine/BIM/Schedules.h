#pragma once
// The schedule engine's reading of one element: the text of a schedule field
// for a row source, the comparison that filters, highlights and view filter
// rules share, and the colour words of schedule highlights.
//
// Only what element rows need so far: the row's own values, the built-in
// fields that read element records (id, count, category, level, type, name,
// number, mark, host, material) and the element's props. Measured fields
// (area, volume, length, perimeter) and named properties, project
// parameters and key schedules answer the empty text until they are built.

#include "engine/Model/Color.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zorva {

struct BIMElement;
struct ZorvaDocument;

namespace Schedules {

// A row source: an element with its id, and field values computed beforehand.
struct Obj {
    std::optional<std::int64_t> id;
    const BIMElement* element = nullptr;
    std::map<std::string, std::string> values;
};

// The field's text for the row; the empty text when nothing applies.
std::string value(std::string_view field, const Obj& row, const ZorvaDocument& doc);
// Numbers when both sides read as numbers (1e-9 tolerance, "%" dropped),
// else texts in lower case; "contains", "begins", "beginswith" on texts. An
// unknown operator is false.
bool compare(std::string_view cell, std::string_view op, std::string_view target);

}  // namespace Schedules

namespace ScheduleCommands {

// "red", "yellow", "green", "blue", "orange", "gray"/"grey" (pale highlight
// colours), else three numbers separated by "," (0-1, or 0-255 when any
// exceeds 1). Alpha 1.
std::optional<RGBA> color(std::string_view text);

}  // namespace ScheduleCommands
}  // namespace zorva

#pragma once
// Editor operations that the modify, edit and construction commands share:
// replacing one entity by new geometry (keeping its id, style and
// construction-line kind), the plan box of a list of objects, the curves that
// count as trimming and extending edges, a prompt for a whole number or a
// keyword, and the point prompt whose dragged objects can be turned by
// quarter turns ("Turn90") with the transform that places them.
//
// All are free functions taking the editor, so the Editor class does not grow
// with every command set.

#include "engine/Commands/Editor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::ModifyHelpers {

// Replaces the entity `id` by the geometries: the first takes its place (same
// id, list position, layer, colour, line type, weight and props), each further
// one is added at the end of the entity list under a new id with the same
// attributes. A construction line (props "construction" = "xline" or "ray")
// keeps the kind that its surviving far ends give each piece, or loses the
// prop. An empty list erases the entity. Returns the ids that now carry the
// geometries, in order; empty for an id that names no entity (nothing changes).
std::vector<std::int64_t> replaceEntity(Editor& editor, std::int64_t id, const std::vector<Geometry>& geometries);

// The plan box of the entities (block references resolved) and building
// elements (their outlines) with these ids. Unknown ids and objects without
// extent are skipped; when nothing is left the box is (0, 0)-(0, 0).
BBox2 selectionBounds(const ZorvaDocument& doc, const std::vector<std::int64_t>& ids);
BBox2 selectionBounds(const Editor& editor, const std::vector<std::int64_t>& ids);

// The geometries of the entities that can serve as trimming or extending
// edges, in entity-list order: every kind but text, hatch, image, table and
// solid, on layers that are visible and thawed (locked layers count; an
// entity whose layer is missing from the table counts). With `ids`, only those
// entities; `excluding` is left out.
std::vector<Geometry> curveGeometries(const ZorvaDocument& doc, const std::optional<std::vector<std::int64_t>>& ids,
                                      std::optional<std::int64_t> excluding);
std::vector<Geometry> curveGeometries(const Editor& editor, const std::optional<std::vector<std::int64_t>>& ids,
                                      std::optional<std::int64_t> excluding);

// The answer of getIntegerOrKeyword: a number, a keyword, or neither.
struct IntegerOrKeyword {
    std::optional<std::int64_t> number;
    std::optional<std::string> keyword;

    friend bool operator==(const IntegerOrKeyword&, const IntegerOrKeyword&) = default;
};

// Asks once for a whole number or one of the keywords. A number is rounded
// half away from zero; typed text is matched to a keyword or read as signed
// decimal digits; Enter, a point or a selection give the default. A number
// that is not finite or does not fit 64 bits, and text that is neither, give
// neither. Cancel throws CommandError::cancelled.
Task<IntegerOrKeyword> getIntegerOrKeyword(Editor& editor, std::string message,
                                           std::optional<std::int64_t> defaultValue,
                                           std::vector<std::string> keywords);

// Every geometry of a kernel result is finite (GeometryOps::isFinite): a
// result that is not counts as one the kernel could not make.
bool allFinite(const std::vector<Geometry>& geometries);

// A remembered number: the variable read as a plain decimal. Missing text,
// text that is no number, and "inf" or "nan" all count as nothing stored, so
// a non-finite value never reaches geometry.
std::optional<double> numberVariable(const ZorvaDocument& doc, std::string_view name);
// Stores the number as the text of fmt with 4 decimals (one document change).
void storeNumberVariable(Editor& editor, std::string_view name, double value);

}  // namespace zorva::ModifyHelpers

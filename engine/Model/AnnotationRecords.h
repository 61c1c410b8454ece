#pragma once
// Payload records of the annotation kinds of a drafting entity: text,
// dimension, hatch, leader, table, block insert and raster image. Each names
// its style, pattern or block by name and never looks the name up; the
// annotation and drawing code decide what a name that no table holds means.
//
// Equality is field by field (0 == -0, a NaN field makes the record unequal to
// itself, maps compare as sets of pairs); hashing feeds the same fields in the
// same order.

#include "engine/Math/EnumTable.h"
#include "engine/Math/Hash.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Color.h"
#include "engine/Model/CurveRecords.h"

#include <boost/json/fwd.hpp>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorva {

// ---- text ----------------------------------------------------------------

enum class HAlign { left, center, right };
enum class VAlign { baseline, bottom, middle, top };

template <>
struct EnumTable<HAlign> {
    static constexpr std::pair<HAlign, std::string_view> entries[] = {
        {HAlign::left, "left"}, {HAlign::center, "center"}, {HAlign::right, "right"}};
};

template <>
struct EnumTable<VAlign> {
    static constexpr std::pair<VAlign, std::string_view> entries[] = {
        {VAlign::baseline, "baseline"}, {VAlign::bottom, "bottom"}, {VAlign::middle, "middle"}, {VAlign::top, "top"}};
};

struct TextGeom {
    Vec2 position;        // for left/baseline, the start of the first baseline
    double height = 0;
    double rotation = 0;  // of the baseline, radians
    std::string content;  // a line break starts a new line
    std::string style;    // text style name
    HAlign halign = HAlign::left;
    VAlign valign = VAlign::baseline;
    double width = 0;     // wrapping width; 0 or less: no wrapping

    friend bool operator==(const TextGeom&, const TextGeom&) = default;
};

// ---- dimension -----------------------------------------------------------

// Definition points by kind (the leading 3, or 4 for angular and arcLength;
// further points are carried along but never measured):
//   linear, aligned  measured point, measured point, point on the dimension line
//   angular          vertex, point on each leg, optional point inside the sector
//   radius, diameter centre, point on the curve
//   ordinate         feature, leader end, optional origin (else 0,0)
//   arcLength        centre, arc start, arc end (counter-clockwise)
enum class DimKind { linear, aligned, angular, radius, diameter, ordinate, arcLength };

template <>
struct EnumTable<DimKind> {
    static constexpr std::pair<DimKind, std::string_view> entries[] = {
        {DimKind::linear, "linear"},     {DimKind::aligned, "aligned"},   {DimKind::angular, "angular"},
        {DimKind::radius, "radius"},     {DimKind::diameter, "diameter"}, {DimKind::ordinate, "ordinate"},
        {DimKind::arcLength, "arcLength"}};
};

// Every dimension kind, in declaration order.
inline constexpr std::array<DimKind, 7> kAllDimKinds = {DimKind::linear,   DimKind::aligned,  DimKind::angular,
                                                        DimKind::radius,   DimKind::diameter, DimKind::ordinate,
                                                        DimKind::arcLength};

struct DimensionGeom {
    DimKind kind = DimKind::linear;
    std::vector<Vec2> points;
    // Linear only: the measuring direction, radians; absent means horizontal
    // or vertical as the dimension-line point calls for.
    std::optional<double> rotation;
    // Shown instead of the measurement; each "<>" stands for the measured
    // text. An empty override counts as absent.
    std::optional<std::string> textOverride;
    std::string style;  // dimension style name

    friend bool operator==(const DimensionGeom&, const DimensionGeom&) = default;
};

// ---- hatch ---------------------------------------------------------------

struct HatchGeom {
    // Closed boundaries (the last vertex joins the first), bulges making arcs.
    std::vector<std::vector<PolyVertex>> loops;
    std::string pattern = "SOLID";  // "SOLID" in any letter case is a solid fill
    double scale = 1;
    double angle = 0;  // radians
    // Solid hatch: the fill colour instead of the entity's. Patterned hatch:
    // a solid background beneath the lines. byLayer, byBlock, index 0 and 256
    // mean the entity's own colour.
    std::optional<ColorRef> fill;

    bool isSolid() const;

    friend bool operator==(const HatchGeom&, const HatchGeom&) = default;
};

// ---- leader --------------------------------------------------------------

struct LeaderGeom {
    // First point is the arrow tip (pointing from the second point toward
    // it); the note sits at the last. Fewer than two points draws nothing.
    std::vector<Vec2> points;
    std::string text;
    double textHeight = 0;

    friend bool operator==(const LeaderGeom&, const LeaderGeom&) = default;
};

// ---- table ---------------------------------------------------------------

struct TableGeom {
    Vec2 origin;  // top-left corner; columns run right, rows down
    std::vector<double> columnWidths;
    double rowHeight = 0;  // row r spans origin.y - r·rowHeight down to origin.y - (r+1)·rowHeight
    // Cell texts row by row from the top; rows need not match the column count.
    std::vector<std::vector<std::string>> cells;
    double textHeight = 0;
    // Cell fills keyed "row,column" (counted from 0, decimal).
    std::optional<std::map<std::string, RGBA>> fills;

    // The fills key of a cell: cellKey(2, 0) is "2,0".
    static std::string cellKey(int row, int column);

    friend bool operator==(const TableGeom&, const TableGeom&) = default;
};

// ---- block insert --------------------------------------------------------

struct InsertGeom {
    std::string block;  // block definition name
    Vec2 position;      // where the block's base point lands
    Vec2 scale{1, 1};   // along the block's own axes; negative mirrors
    double rotation = 0;  // radians
    std::map<std::string, std::string> attributes;  // value by attribute tag

    // Block frame to drawing: scale, then rotate about the zero point, then
    // move to `position`. It does not know the block's base point; callers
    // apply it to (block point - basePoint).
    Transform2D transform() const;

    friend bool operator==(const InsertGeom&, const InsertGeom&) = default;
};

// ---- raster image --------------------------------------------------------

// Covers the unit square's corners (0,0), (1,0), (1,1), (0,1), scaled by
// `size`, rotated by `rotation` about the zero point, moved by `origin`.
struct ImageGeom {
    std::string path;
    Vec2 origin;
    Vec2 size;  // width and height in drawing units
    double rotation = 0;  // about origin, radians

    friend bool operator==(const ImageGeom&, const ImageGeom&) = default;
};

void hashAppend(Hasher& h, const TextGeom& v);
void hashAppend(Hasher& h, const DimensionGeom& v);
void hashAppend(Hasher& h, const HatchGeom& v);
void hashAppend(Hasher& h, const LeaderGeom& v);
void hashAppend(Hasher& h, const TableGeom& v);
void hashAppend(Hasher& h, const InsertGeom& v);
void hashAppend(Hasher& h, const ImageGeom& v);

// Keyed objects named after the fields. Optional: the dimension's "rotation"
// and "textOverride", the hatch's "fill", the table's "fills"; every other key
// is required. Readers ignore other keys (a geometry object also holds "type").
boost::json::value toJson(const TextGeom& v);
boost::json::value toJson(const DimensionGeom& v);
boost::json::value toJson(const HatchGeom& v);
boost::json::value toJson(const LeaderGeom& v);
boost::json::value toJson(const TableGeom& v);
boost::json::value toJson(const InsertGeom& v);
boost::json::value toJson(const ImageGeom& v);
void fromJson(const boost::json::value& j, TextGeom& v);
void fromJson(const boost::json::value& j, DimensionGeom& v);
void fromJson(const boost::json::value& j, HatchGeom& v);
void fromJson(const boost::json::value& j, LeaderGeom& v);
void fromJson(const boost::json::value& j, TableGeom& v);
void fromJson(const boost::json::value& j, InsertGeom& v);
void fromJson(const boost::json::value& j, ImageGeom& v);

}  // namespace zorva

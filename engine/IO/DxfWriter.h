#pragma once
// Writing a drawing as DXF text. The main writer produces release R2000
// (AC1015) structure; later releases are that text with another version
// stamp (and, from R2007 on, UTF-8 text in place of "\U+" escapes).
//
// A write never fails: every document gives a file. Numbers that are not
// finite are written 0.0, names are cleaned of the characters DXF forbids in
// table names, and every string is plain ASCII with "\U+XXXX" escapes
// (DxfWriterText.h), so no user text can break the group structure.

#include "engine/IO/DxfWriterText.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;
struct Entity;
struct RGBA;
struct SolidGeom;
struct Vec2;

namespace DXFWriter {

// Which building elements a write includes. Drafting entities, blocks and
// layouts are always written whole.
struct LevelFilter {
    enum class Mode { current, all, set };
    Mode mode = Mode::current;
    std::set<std::int64_t> levels;  // Mode::set only

    static LevelFilter current() { return {}; }
    static LevelFilter all() { return {Mode::all, {}}; }
    static LevelFilter only(std::set<std::int64_t> ids) { return {Mode::set, std::move(ids)}; }

    // The levels an element must be on: none means every level.
    std::optional<std::set<std::int64_t>> resolve(const ZorvaDocument& doc) const;

    friend bool operator==(const LevelFilter&, const LevelFilter&) = default;
};

// The whole R2000 file with the elements of the document's current level.
std::string write(const ZorvaDocument& doc);
std::string write(const ZorvaDocument& doc, const LevelFilter& levels);

// A real value: fmt at 10 decimals with ".0" appended to whole values;
// non-finite values as "0.0".
std::string num(double value);
// < > / \ " : ; ? * | = ` become "_"; an empty result is "_".
std::string safeName(std::string_view name);
// Millimetres to the nearest standard weight in hundredths (ties to the
// smaller); NaN gives -3 (the default weight).
int lineweightCode(double millimetres);
// 0xRRGGBB of a colour, channels clamped to 0...1 (NaN as 0).
std::int64_t trueColor(const RGBA& color);
// The z an entity is written at: props "elevation", else "z" (blanks and tabs
// trimmed), for points, lines, circles, arcs and polylines; 0 otherwise.
double elevation(const Entity& entity);

// Contour lines of a terrain solid with "contourInterval" in its props, as
// (z, lines) in increasing z. Filled by the solid kernel; empty until then.
using ContourLines = std::vector<std::pair<double, std::vector<std::vector<Vec2>>>>;
using ContourHook = std::function<ContourLines(const SolidGeom& solid, double interval, double minZ)>;
ContourHook& contourHook();
ContourLines topoContours(const SolidGeom& solid, const std::map<std::string, std::string>& props);

// Fills the "dxf" row of the document writer (all levels unless the caller
// names one).
void registerExport();

}  // namespace DXFWriter
}  // namespace zorva

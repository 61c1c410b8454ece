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
#include "engine/Math/EnumTable.h"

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
struct BIMElement;
struct DrawItem;
struct WallGeom;

// The DXF releases written; the raw values are the words shown to users.
enum class DXFVersion { r12, r2000, r2004, r2007, r2010, r2013, r2018 };

template <>
struct EnumTable<DXFVersion> {
    static constexpr std::pair<DXFVersion, std::string_view> entries[] = {
        {DXFVersion::r12, "R12"},     {DXFVersion::r2000, "R2000"}, {DXFVersion::r2004, "R2004"},
        {DXFVersion::r2007, "R2007"}, {DXFVersion::r2010, "R2010"}, {DXFVersion::r2013, "R2013"},
        {DXFVersion::r2018, "R2018"},
    };
};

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

// ---- releases ----

// Every release, oldest first.
const std::vector<DXFVersion>& allVersions();
// The $ACADVER stamp: "AC1009", "AC1015", "AC1018", "AC1021", "AC1024",
// "AC1027", "AC1032".
std::string_view acadVer(DXFVersion version);
// R2007 and later files are UTF-8.
bool isUTF8(DXFVersion version);
// A version word: upper-cased, every "DXF" removed, blanks and tabs trimmed;
// then the raw value, "R" + the word, or the stamp ("dxf r2010", "2010",
// "AC1024" are R2010; "12" is R12). Nothing for other words (R14, 2002, "").
std::optional<DXFVersion> parseVersion(std::string_view word);

// The file of a release: R12 by its own writer, the others as the R2000 text
// with their stamp and, for UTF-8 releases, escapes turned back into text.
std::string write(const ZorvaDocument& doc, DXFVersion version, const LevelFilter& levels = LevelFilter::current());
// Every well-formed "\U+XXXX" escape (and surrogate pair of them) as its
// character, except the control characters below U+0020 and surrogates
// without their partner, which stay escaped: a raw line break would split a
// group.
std::string decodeUnicodeEscapes(std::string_view text);

// The plan outline of a wall: four corners for a straight wall (centre line
// moved by half the thickness to each side), the outer arc then the inner arc
// reversed for a curved one (inner radius never below 0). Closed, without a
// repeated first point.
std::vector<Vec2> wallOutline(const WallGeom& wall);
// A simple plan drawing of an element for when its plan representation
// gives nothing: an outline per kind in the layer's colour and weight
// (hidden-line dashes for beams and roofs), labels for rooms and grid lines.
std::vector<DrawItem> fallbackPlan(const BIMElement& element, const ZorvaDocument& doc);

// Fills the "dxf" row of the document writer (all levels unless the caller
// names one).
void registerExport();

}  // namespace DXFWriter

namespace DXFR12Writer {

// The R12 (AC1009) file: no handles, no objects; every kind reduced to POINT,
// LINE, CIRCLE, ARC, POLYLINE, TEXT, ATTDEF, INSERT with ATTRIB and SOLID.
// No level set writes the elements of every level.
std::string write(const ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& levels = std::nullopt);

}  // namespace DXFR12Writer
}  // namespace zorva

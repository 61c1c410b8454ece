#pragma once
// DXF helpers the reader shares with the DXF writers and the graphic styles:
// the colour index palette and transparency values (DXFColors), font files
// and font families (DXFFonts), the extended-data layout of the program's
// own properties and of other applications' data (DXFXData), and the
// formatting that governs an MText string as a whole (MTextFormatting).
//
// Tables are constant and built on first use; every function is pure.

#include "engine/IO/DxfRecords.h"
#include "engine/Math/Hash.h"
#include "engine/Model/Color.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace DXFColors {

// The colour of each index as 0xRRGGBB; index 0 is black.
const std::array<std::uint32_t, 256>& aci();
// The colour of an index: a negative index (an "off" layer) as its
// magnitude, clamped to 0...255, alpha 1.
RGBA rgba(std::int64_t index);
// The index 1...255 nearest in red, green and blue (lowest index on ties).
int nearest(const RGBA& color);
// Whether the nearest index gives the colour back within 1/255 per channel.
bool isExact(const RGBA& color);
// A transparency percentage as the DXF value: alpha | 0x2000000, capped at 90 %.
std::int64_t transparencyCode(double percent);
// The percentage of a DXF transparency value, nothing without the 0x2000000 flag.
std::optional<double> transparencyPercent(std::int64_t code);

}  // namespace DXFColors

namespace DXFFonts {

// The family of a style's font: the face name when it is not blank, else the
// file's base name mapped ("romans.shx" -> "Helvetica") or kept as written.
std::string family(std::string_view file, const std::optional<std::string>& face = std::nullopt);
// The font file to write for a family; `original`, the file a style came
// with, wins when it is not empty.
std::string file(std::string_view family, const std::optional<std::string>& original = std::nullopt);

}  // namespace DXFFonts

namespace DXFXData {

// The application name of the program's own extended data.
inline constexpr std::string_view app = "VELQUARA_ZORVA";
// Property keys never written as own extended data.
const std::set<std::string, std::less<>>& skip();

// One group of extended data in write order.
struct Group {
    std::int64_t code = 0;
    std::string value;
    friend bool operator==(const Group&, const Group&) = default;
};

// The extended-data groups of a property map: own keys under "VELQUARA_ZORVA"
// as 1000 groups of key=value (each encoded chunk at most 240 characters,
// continuations begin with "+"), then each "xdata:<app>" key as that
// application's groups.
std::vector<Group> groups(const std::map<std::string, std::string>& props,
                          const std::function<std::string(std::string_view)>& enc);
// The own keys and the foreign "xdata:<app>" keys found in an object's pairs.
std::map<std::string, std::string> read(std::span<const DXFPair> pairs);
// The application names groups() can write for the document's entities, sorted.
std::vector<std::string> appNames(const ZorvaDocument& doc);

}  // namespace DXFXData

// The formatting that stands before the first content of an MText string.
struct MTextFormat {
    std::optional<std::string> font;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool overline = false;
    bool strike = false;
    std::optional<double> height;
    bool heightRelative = false;  // \H ended in "x": a factor of the base height
    std::optional<double> widthFactor;
    std::optional<double> oblique;
    std::optional<double> tracking;
    std::optional<ColorRef> color;
    // Some brace or formatting code anywhere in the string (escaped literal
    // characters do not count).
    bool hasFormatting = false;

    friend bool operator==(const MTextFormat&, const MTextFormat&) = default;
};

void hashAppend(Hasher& h, const MTextFormat& v);

namespace MTextFormatting {

// The leading codes of an MText string; never fails.
MTextFormat leading(std::string_view text);
// A plain text behind a code prefix that leading() reads back.
std::string encode(std::string_view text, const std::optional<std::string>& font, bool bold, bool italic,
                   bool underline, const std::optional<ColorRef>& color, bool strike);

}  // namespace MTextFormatting
}  // namespace zorva

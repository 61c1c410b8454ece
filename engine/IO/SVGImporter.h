#pragma once
// SVG drawings read into drafting entities: lines, polylines with bulge arcs,
// circles, ellipses, solid hatches for filled shapes and texts. The scale
// comes from the root's physical size and view box (or the caller), y turns
// upwards, entities land on one layer or on the layers of Inkscape layer
// groups, and colours stay as true colours. Geometry and paint only: no
// stroke widths, dashes, opacity, gradients, clipping, markers, style sheets
// or referenced content.

#include "engine/Math/Vector.h"
#include "engine/Model/Color.h"
#include "engine/Model/Entity.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zorva {

struct ZorvaDocument;

struct SVGImportOptions {
    std::optional<double> scale;  // millimetres per user unit; none: from the root element
    std::string layer = "SVG";    // outside Inkscape layer groups
    bool fillsAsHatches = false;  // a solid hatch for every filled closed shape
    bool keepColors = true;       // SVG colours as true colours; else by layer
    int curveSegments = 16;       // chords per Bézier curve; below 3 counts as 2
};

// "Invalid SVG: " and the message.
class SVGImportError : public std::runtime_error {
public:
    explicit SVGImportError(const std::string& message) : std::runtime_error("Invalid SVG: " + message) {}
};

namespace SVGImporter {

// The entities of the drawing, ids 0 (callers number them). Throws SVGImportError.
std::vector<Entity> entities(std::string_view svg, const SVGImportOptions& options = {});
// The entities in a new document, numbered in order, their layers made.
ZorvaDocument read(std::string_view svg, const SVGImportOptions& options = {});

// ---- path data ---------------------------------------------------------------

struct PathToken {
    enum class Kind { cmd, num };
    Kind kind;
    char32_t letter = 0;
    double value = 0;

    friend bool operator==(const PathToken&, const PathToken&) = default;
};

// Command letters and numbers in text order; `arcFlags` reads the packed
// flags of arc commands ("1010" as 1, 0, 10 after an "a").
std::vector<PathToken> tokenize(std::string_view text, bool arcFlags);
// Path data as polylines mapped through `t`: Bézier curves as `segments`
// chords each, circular arcs as bulges where `t` keeps circles round.
std::vector<PolylineGeom> pathPolylines(std::string_view data, const Transform2D& t, int segments);
bool isSimilarity(const Transform2D& t);

// ---- attribute values ----------------------------------------------------------

Transform2D parseTransform(std::string_view text);
std::optional<ColorRef> parseColor(const std::optional<std::string>& paint);
// Millimetres of a length with a physical unit (mm, cm, in, pt, pc, m).
std::optional<double> physicalLength(const std::optional<std::string>& text);
// A number with one unit suffix dropped, unconverted.
std::optional<double> number(const std::optional<std::string>& text);
std::vector<double> numbers(const std::optional<std::string>& text);

// Fills the "svg" row of the import dispatch.
void registerImport();

}  // namespace SVGImporter
}  // namespace zorva

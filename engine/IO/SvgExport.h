#pragma once
// SVG 1.1 from draw lists: the one SVG writer of plans and views.
//
// A rectangle of the drawing (drawing units, y up) is mapped onto a canvas of
// pixelsPerUnit pixels per unit (y down, from the rectangle's top-left), and
// every stroke, fill, text and image of the entries that meet it is written,
// one group per entry (with data-id when the entry has an object). With
// layers, entries are grouped by drawing layer in the form vector editors show
// as layers. Numbers have at most 3 decimals; colours are "#RRGGBB" with the
// alpha as a separate opacity.

#include "engine/Math/Vector.h"
#include "engine/Model/AnnotationRecords.h"
#include "engine/Model/Color.h"
#include "engine/Render/DrawList.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace SVGExporter {

// Entries grouped by layer: the layer of each object id, and the order of
// the groups that appear in it.
struct Layers {
    std::unordered_map<std::int64_t, std::string> of;
    std::vector<std::string> order;
};

// The SVG text of the entries inside `bounds`. A pixelsPerUnit that is not
// finite and above 0 is taken as 1; empty bounds show (0,0)-(1,1).
std::string exportList(const std::vector<DrawEntry>& entries, const BBox2& bounds, const std::optional<RGBA>& background,
                       double pixelsPerUnit, double lineweightScale = 1,
                       const std::optional<Layers>& layers = std::nullopt);
// Grouped by the document's layers: every entity's, then every element's,
// then every layout entity's layer by id; groups in layer-table order.
std::string exportLayered(const ZorvaDocument& doc, const std::vector<DrawEntry>& entries, const BBox2& bounds,
                          const std::optional<RGBA>& background, double pixelsPerUnit, double lineweightScale = 1);

// Text escaped for XML character data and attributes; control characters
// (other than tab, line feed and carriage return) dropped, malformed UTF-8
// read as U+FFFD.
std::string xml(std::string_view text);
// The stroke-dasharray of a dash pattern, or none for a solid line: lengths
// times ppu, dots as max(0.01, 0.01·strokeWidth), a leading gap moved to the end.
std::optional<std::string> dashArray(const std::vector<double>& pattern, double ppu, double strokeWidth);
// One text element (and its line feed) with the insertion point at canvas
// (x, y); empty when every line of the text is empty.
std::string text(const TextGeom& text, std::string_view font, const RGBA& color, double x, double y, double ppu);

// ---- whole plans, for the export dispatch ----------------------------------

struct PlanOptions {
    std::optional<std::int64_t> level;  // none: the document's current level
    bool layered = true;
    std::optional<RGBA> background;  // none: transparent
    bool forPaper = false;           // draw as for print (pale lines in black)
    // Canvas pixels per drawing unit; with `width` given, the pixels the
    // drawing's width is fitted to instead.
    double pixelsPerUnit = 1;
    std::optional<double> width;
};

// The draw list of a level as SVG: the union of the entry boxes grown by 2 %
// of its larger side ((0,0)-(1000,1000) when nothing has extent).
std::string plan(const ZorvaDocument& doc, const PlanOptions& options = {});
// plan() written to a file as UTF-8, replacing it in one step; throws
// std::runtime_error "Cannot write <path>: <reason>" on failure.
void writePlan(const ZorvaDocument& doc, const std::string& path, const PlanOptions& options = {});

}  // namespace SVGExporter
}  // namespace zorva

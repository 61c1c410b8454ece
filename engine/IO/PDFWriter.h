#pragma once
// The PDF writer: draw lists as PDF 1.4 pages, and whole drawings as PDF
// documents.
//
// The lower half turns draw items into content-stream operators on a page
// (strokes with their dashes, even-odd fills, text in the standard Helvetica
// pair, JPEG images embedded as they are) and assembles pages into a file
// with its object table, cross-reference table and trailer. No fonts are
// embedded and nothing is compressed, so the writer needs no font files and
// the output reads in any viewer. Every number goes through `n` (three
// decimals, trailing zeros dropped, never the process locale).
//
// The upper half decides what an export holds: one page per sheet (clipped
// viewports with captions, paper-space objects, a title block), or one level
// plan on A3 at the first standard scale that fits.

#include "engine/Math/Vector.h"
#include "engine/Model/AnnotationRecords.h"
#include "engine/Model/Color.h"
#include "engine/Render/DrawList.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;
struct PaperSize;

namespace PDFWriter {

// Points per paper millimetre.
inline constexpr double k = 72.0 / 25.4;

struct Image {
    std::string name;  // "Im1", "Im2"... counted per page
    std::string data;  // the JPEG file's bytes
    int width = 0;
    int height = 0;
};

struct Page {
    double width = 0;   // millimetres
    double height = 0;  // millimetres
    std::string ops;    // content-stream operators, ASCII
    std::vector<Image> images;

    Page() = default;
    Page(double width_, double height_) : width(width_), height(height_) {}
};

// Places model geometry on the page: a model point p is written at
// ((p - center) / scale + paperCenter) * k points.
struct Frame {
    Vec2 center;
    double scale = 1;  // model units per paper millimetre
    Vec2 paperCenter;

    Vec2 toPage(Vec2 p) const { return ((p - center) / scale + paperCenter) * k; }
};

// Appends the entries' operators (and images) to the page; entries wholly
// outside the clip box (model units) are left out.
void draw(const std::vector<DrawEntry>& entries, const Frame& frame, Page& into, double lineweightScale = 1,
          const std::optional<BBox2>& clip = std::nullopt);
// The operators of one text block; empty when there is nothing printable.
std::string text(const TextGeom& text, const RGBA& color, const Frame& frame, bool bold);
// Helvetica width in ems.
double textWidth(std::string_view text);
// A PDF literal string in WinAnsiEncoding, parentheses included.
std::string literal(std::string_view text);
std::string rgb(const RGBA& color);
std::string n(double value);
// The pixel size of a three-component JPEG, or nothing.
std::optional<std::pair<int, int>> jpegSize(std::string_view data);
// The whole file; the creation date is `now` in UTC.
std::string write(const std::vector<Page>& pages, std::string_view title);
std::string write(const std::vector<Page>& pages, std::string_view title, std::chrono::system_clock::time_point now);

// ---- documents ---------------------------------------------------------------

// The ratios N of the scales 1:N tried in order.
const std::vector<double>& standardScales();
// The first standard ratio at least `needed`, else `needed` rounded up.
double chooseScale(double needed);

// The PDF of a drawing: its sheets, or with a level given (or no sheets) the
// plan of that level on A3.
std::string document(const ZorvaDocument& doc, std::optional<std::int64_t> level = std::nullopt);
Page planPage(const ZorvaDocument& doc, std::optional<std::int64_t> level, const PaperSize& paper,
              std::optional<double> scale = std::nullopt);
std::optional<Page> sheetPage(const ZorvaDocument& doc, std::size_t layout);
// A one-page PDF of the chosen objects sized to them; nothing without extent.
std::optional<std::string> objects(const ZorvaDocument& doc, const std::set<std::int64_t>& ids,
                                   std::optional<double> scale = std::nullopt);

// Fills the "pdf" row of the document writer.
void registerExport();

}  // namespace PDFWriter
}  // namespace zorva

#pragma once
// PDF pages into drafting entities: the page import, its content-stream
// interpreter and text import, the comments of a page and their import as
// review markups, and the PDFIMPORT and PDFMARKUPS commands.
//
// The interpreter is not a renderer. It keeps only what changes geometry,
// colour, line weight, layer and text placement: stroked paths become lines
// and polylines, fill-only paths closed polylines with a solid hatch,
// optional-content groups layers, form XObjects run in place (nested at most
// 11 deep), text one entity per string at its start point. Clipping, dashes,
// images and shadings are skipped. The readers return entities with id 0
// and never touch a document; the markup import and the commands do.
//
// One import runs on one budget of operators and entities, so a form that
// invokes itself k times per level (k to the 11th paths) ends early instead
// of running for hours; anything below the budget is unaffected.

#include "engine/Commands/CommandDef.h"
#include "engine/IO/PDFReader.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorva {

struct ZorvaDocument;

struct PDFImportOptions {
    double unitsPerPoint = 0.35277777777777775;  // 25.4 / 72: millimetres
    Vec2 origin;                                 // where the media box's lower-left corner lands
    bool importText = true;
    bool importFills = true;
    int curveSegments = 8;  // per cubic segment; below 3 means 2

    // unitsPerPoint * (p - page.min) + origin: no flip, no rotation.
    Vec2 map(Vec2 p, const BBox2& page) const { return (p - page.min) * unitsPerPoint + origin; }
};

namespace PDFImport {

// The affine matrix in PDF's row-vector form: (x, y) maps to
// (a x + c y + e, b x + d y + f).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    friend bool operator==(const Matrix&, const Matrix&) = default;
};
// l applied first, then r.
Matrix operator*(const Matrix& l, const Matrix& r);

struct GState {
    Matrix ctm;
    RGBA stroke{0, 0, 0, 1};
    RGBA fill{0, 0, 0, 1};
    double lineWidth = 1;
};

// A font's character codes to Unicode. Ranges of a CMap stay ranges, so a
// range over millions of codes costs one row; a later row wins over an
// earlier one for the same code.
struct FontMap {
    struct Range {
        std::uint32_t lo = 0;
        std::uint32_t hi = 0;
        std::string base;  // UTF-16BE bytes of lo's text; later codes add to the last byte
        std::uint64_t order = 0;
    };
    int codeBytes = 1;
    std::unordered_map<std::uint32_t, std::pair<std::uint64_t, std::string>> map;  // code: (order, text)
    std::vector<Range> ranges;
    std::uint64_t rows = 0;

    std::optional<std::string> lookup(std::uint32_t code) const;
};

// Operators and entities one import may run and make.
struct Budget {
    std::uint64_t operators = 20'000'000;
    std::size_t entities = 2'000'000;
};

// The entities of one page (from 1); throws PDFFile::PDFError "The PDF has N
// page(s)." for a page outside the file.
std::vector<Entity> entities(PDFFile& pdf, int page, const PDFImportOptions& options = {});
// Runs content bytes, appending entities to `out`. Never throws.
void run(std::string_view content, const PDFDict& resources, const PDFFile& pdf, const GState& gs,
         const BBox2& page, const PDFImportOptions& options, std::vector<Entity>& out, int depth, Budget& budget);

// The character map of a font dictionary, or nothing.
std::optional<FontMap> fontMap(const PDFDict* font, const PDFFile& pdf);
// A ToUnicode CMap's rows; `map` gives the code width in force.
FontMap readCMap(std::string_view bytes, int codeBytes);
std::string decodeText(std::string_view bytes, const FontMap* font);
// "Floor plan 1" -> "FLOOR_PLAN_1": upper case, letters, numbers and "-" kept.
std::string layerName(std::string_view text);

// ---- comments ------------------------------------------------------------------

struct Annotation {
    std::string subtype;
    BBox2 rect;
    std::string contents;
    std::string author;
    std::string date;
    std::vector<std::vector<Vec2>> shapes;

    friend bool operator==(const Annotation&, const Annotation&) = default;
};

// The comments of a page (from 1) in "Annots" order; empty for a page
// outside the file. Never throws.
std::vector<Annotation> annotations(PDFFile& pdf, int page);

// The comments of a page as review markups in `doc`; returns their ids.
// Never throws; an empty result leaves the document unchanged.
std::vector<std::string> importMarkups(PDFFile& pdf, int page, ZorvaDocument& doc, const PDFImportOptions& options,
                                       std::optional<std::int64_t> level = std::nullopt);

// ---- commands and the import row -------------------------------------------------

// PDFIMPORT and PDFMARKUPS.
std::vector<CommandDef> commands();
// Fills the "pdf" row of the import dispatch: every page side by side.
void registerImport();

}  // namespace PDFImport
}  // namespace zorva

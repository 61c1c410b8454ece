#pragma once
// PDF underlays: a page of a PDF file shown under the drawing as reference
// geometry. The page's vectors are imported into a block ("PDF_<file>_p<n>")
// and one insert of it sits on the locked, faded layer "PDF-UNDERLAY"; the
// insert's props remember the file, page and scale ("underlay" = "pdf",
// "path", "page", "scale"), so an underlay can be listed, reloaded, faded
// and detached. Objects in the block draw on layer "0" and keep their PDF
// layer under "pdfLayer". Errors are DocumentIO::IOError; a failure leaves
// the document as it was.

#include "engine/Math/Vector.h"
#include "engine/Model/Entity.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace PDFUnderlay {

inline constexpr const char* layer = "PDF-UNDERLAY";

struct Info {
    std::int64_t id = 0;  // the insert
    std::string path;
    int page = 1;
    std::string block;
    double scale = 1;
    std::size_t objects = 0;

    friend bool operator==(const Info&, const Info&) = default;
};

// Attaches a page (from 1) with its lower-left corner at `at`, at the drawing
// scale 1:scale, fading the layer (0 to 0.9) when this attach creates it.
// Returns the insert's id.
std::int64_t attach(const std::filesystem::path& file, int page, ZorvaDocument& doc, Vec2 at, double scale,
                    double fade);
std::vector<Info> list(const ZorvaDocument& doc);
void setFade(double fade, ZorvaDocument& doc);
// Reads the file again into the underlay's block; returns its object count.
std::size_t reload(std::int64_t id, ZorvaDocument& doc);
void detach(std::int64_t id, ZorvaDocument& doc);
// The block's entities: the page at the scale, in drawing units.
std::vector<Entity> content(const std::filesystem::path& file, int page, double scale, double unitMM);
std::string blockName(const std::filesystem::path& file, int page);

}  // namespace PDFUnderlay
}  // namespace zorva

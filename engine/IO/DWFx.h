#pragma once
// The vector pages of DWFx packages read into drafting entities. A DWFx file
// is a ZIP package whose sheets are XPS fixed pages (entries ending in
// ".fpage"); their paths become lines and polylines, their glyph runs texts,
// all in millimetres with y upwards, the sheets laid side by side from left to
// right 20 mm apart. Only page geometry is read: no manifest, images, fonts
// or brushes given as child elements. Classic binary DWF is refused.

#include "engine/Math/Vector.h"
#include "engine/Model/Color.h"
#include "engine/Model/Entity.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::DWFxImporter {

// The message is the whole description.
class DWFError : public std::runtime_error {
public:
    explicit DWFError(const std::string& message) : std::runtime_error(message) {}
};

// The entities of every page, ids 0 (the import dispatch numbers them).
// Throws DWFError, or the archive reader's ZipError unchanged.
std::vector<Entity> entities(std::span<const std::uint8_t> bytes);

// An XPS matrix "M11,M12,M21,M22,OffsetX,OffsetY" (commas or spaces);
// none unless exactly six numbers.
std::optional<Transform2D> matrix(const std::optional<std::string>& text);
// "#RRGGBB" or "#AARRGGBB" (alpha dropped) as a true colour; none for named
// colours, scRGB and anything else.
std::optional<ColorRef> color(const std::optional<std::string>& text);

// Reads one fixed page, event by event: the XML reader calls didStartElement
// and didEndElement with element names as written (no namespace processing).
class PageParser {
public:
    struct PathState {
        std::map<std::string, std::string> attrs;  // every attribute of the Path element
        Transform2D transform;
        std::string data;  // SVG path syntax
    };

    // Millimetres per XPS unit (1/96 inch).
    static constexpr double k = 25.4 / 96;

    explicit PageParser(int pageIndex);

    // `attributes`: name, value pairs ending in a null pointer.
    void didStartElement(std::string_view name, const char** attributes);
    void didEndElement(std::string_view name);

    std::vector<Entity> entities;  // in document order
    double pageWidth = 0;          // millimetres; 0 until the page element is seen
    std::string layer;             // "DWF-SHEET" + page number

private:
    enum class RenderTransformOf { none, canvas, path, glyphs };
    // A glyph run waits for its end tag, so that a matrix given in its
    // property element applies to it and to nothing else.
    struct GlyphState {
        std::map<std::string, std::string> attrs;
        Transform2D transform;
    };

    const Transform2D& top() const;
    void openPath(const char** attributes);
    void pathGeometry(const char** attributes);
    void appendSegment(std::string_view element, const char** attributes);
    void closeFigure();
    void emitPath();
    void emitText();

    Transform2D base_;
    std::vector<Transform2D> stack_;
    std::map<std::string, std::string> resources_;
    std::optional<PathState> path_;
    std::optional<GlyphState> glyphs_;
    std::optional<std::string> figure_;
    std::optional<std::string> resourceKey_;
    RenderTransformOf inRenderTransform_ = RenderTransformOf::none;
    bool closedFigure_ = false;
};

// Fills the "dwfx" and "dwf" rows of the import dispatch.
void registerImport();

}  // namespace zorva::DWFxImporter

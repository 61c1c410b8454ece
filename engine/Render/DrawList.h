#pragma once
// The draw list: what every view, export and picture of a drawing is made of.
//
// A `DrawEntry` is one object's drawing (an entity or a building element, or
// nothing for underlays and overlays): its `DrawItem`s in drawing order and
// their box. Items are already resolved: colours are RGBA, line weights are
// millimetres on paper, dash patterns are drawing units. Consumers (the SVG and
// raster writers, the DXF and PDF writers, the engine host) draw items in list
// order, later over earlier, and need nothing else from the document.

#include "engine/Math/Vector.h"
#include "engine/Model/AnnotationRecords.h"
#include "engine/Model/Color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zorva {

struct StrokeStyle {
    RGBA color;
    double lineweight = 0.25;  // millimetres on paper
    // Dash and gap lengths in drawing units: positive a dash, negative a gap,
    // 0 a dot. Empty for a continuous line.
    std::vector<double> dash;

    friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

struct DrawItem {
    enum class Kind { stroke, fill, text, image };

    struct Stroke {
        std::vector<Vec2> points;
        bool closed = false;
        StrokeStyle style;
        friend bool operator==(const Stroke&, const Stroke&) = default;
    };
    // Loops filled as one region by the even-odd rule, so inner loops are
    // holes; the colour's alpha is the opacity.
    struct Fill {
        std::vector<std::vector<Vec2>> loops;
        RGBA color;
        friend bool operator==(const Fill&, const Fill&) = default;
    };
    struct Text {
        TextGeom text;
        std::string font;  // font family name
        RGBA color;
        friend bool operator==(const Text&, const Text&) = default;
    };
    // Drawn from its file; passed through as it is.
    struct Image {
        ImageGeom image;
        friend bool operator==(const Image&, const Image&) = default;
    };

    // Alternatives in case order, so value.index() is the case index.
    std::variant<Stroke, Fill, Text, Image> value;

    static DrawItem stroke(std::vector<Vec2> points, bool closed, StrokeStyle style) {
        return {Stroke{std::move(points), closed, std::move(style)}};
    }
    static DrawItem fill(std::vector<std::vector<Vec2>> loops, RGBA color) { return {Fill{std::move(loops), color}}; }
    static DrawItem text(TextGeom text, std::string font, RGBA color) {
        return {Text{std::move(text), std::move(font), color}};
    }
    static DrawItem image(ImageGeom image) { return {Image{std::move(image)}}; }

    Kind kind() const { return static_cast<Kind>(value.index()); }
    const Stroke* asStroke() const { return std::get_if<Stroke>(&value); }
    const Fill* asFill() const { return std::get_if<Fill>(&value); }
    const Text* asText() const { return std::get_if<Text>(&value); }
    const Image* asImage() const { return std::get_if<Image>(&value); }
    Stroke* asStroke() { return std::get_if<Stroke>(&value); }
    Fill* asFill() { return std::get_if<Fill>(&value); }
    Text* asText() { return std::get_if<Text>(&value); }
    Image* asImage() { return std::get_if<Image>(&value); }

    friend bool operator==(const DrawItem&, const DrawItem&) = default;
};

struct DrawEntry {
    std::optional<std::int64_t> id;  // the entity or element; none for items of no object
    std::vector<DrawItem> items;     // drawing order
    BBox2 bounds;                    // of the items, drawing units; empty when they have no extent

    DrawEntry() = default;
    // Bounds from the items: stroke points, fill loop points, the corners of
    // each text's box and each image's rectangle.
    DrawEntry(std::optional<std::int64_t> id, std::vector<DrawItem> items);

    friend bool operator==(const DrawEntry&, const DrawEntry&) = default;
};

struct DrawOptions {
    std::optional<std::int64_t> level;  // level id; none draws every level
    bool showElements = true;
    bool showAnnotations = true;
    double linetypeScale = 1;
    bool forPaper = false;  // plotting or paper output
    bool cutHatches = true;
    std::optional<bool> showCeilings;  // none leaves it to the builder
    bool reflectedCeiling = false;

    // The defaults, for one level (none for all).
    static DrawOptions forLevel(std::optional<std::int64_t> level) {
        DrawOptions options;
        options.level = level;
        return options;
    }

    friend bool operator==(const DrawOptions&, const DrawOptions&) = default;
};

void hashAppend(Hasher& h, const DrawOptions& v);

namespace DrawItems {

// The box of one item's geometry (see DrawEntry); empty when it has none.
BBox2 bounds(const DrawItem& item);
BBox2 bounds(const std::vector<DrawItem>& items);
// The item moved by an affine map. Texts and images take the map's rotation
// and uniform scale; a mirroring map keeps texts readable. Dash lengths scale
// with the map, line weights stay (they are paper sizes).
DrawItem transformed(const DrawItem& item, const Transform2D& t);
// The colour a line drawn in `color` is printed in on white paper. Layer
// colours are chosen for a dark screen: white and pale greys (every channel
// 0.8 or more) print black, other light colours (luminance above 0.6) print
// darkened to luminance 0.45 in their own hue, and the rest as they are.
RGBA paperInk(RGBA color);
// False when any coordinate or size of the item is not finite: such an item
// would poison boxes and writers, so the builders drop it.
bool isFinite(const DrawItem& item);

}  // namespace DrawItems

namespace RG {
// From a point to one draw item: strokes by their segments (the closing one
// when closed), fills and text and image boxes 0 inside; infinity for an item
// without points.
double distance(Vec2 point, const DrawItem& item);
}  // namespace RG

}  // namespace zorva

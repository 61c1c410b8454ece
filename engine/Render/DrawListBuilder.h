#pragma once
// The draw list builder: a document and draw options in, the list of draw
// entries out, every colour, line type, line weight, hatch and block already
// resolved. Building elements come first, as their plan symbols (rooms, slabs
// and roofs beneath the rest), then drafting entities in document order, so
// annotation lies on top. It never fails and never changes the document.
//
// Later layers plug in through RenderHooks (annotation rendering, views,
// overrides); without them every object still draws in its plainest form.

#include "engine/Model/Color.h"
#include "engine/Render/DrawList.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct Entity;
struct Geometry;
struct Layer;
struct ZorvaDocument;

namespace DrawListBuilder {

// What an enclosing block reference passes to its contents.
struct Inherit {
    std::optional<RGBA> color;
    std::optional<std::string> linetype;
    std::optional<double> lineweight;
    std::optional<std::string> layer;
    int depth = 0;  // nesting depth

    friend bool operator==(const Inherit&, const Inherit&) = default;
};

// Block references nest at most this deep; deeper contents are not drawn,
// which also ends blocks that insert themselves.
inline constexpr int kMaxBlockDepth = 16;
// Items one top-level entity may make through its blocks before further
// contents are left out.
inline constexpr std::size_t kMaxItemsPerEntity = 500'000;

// One entry per visible element and entity of the options' level, in drawing
// order. Objects on hidden or frozen layers (or not plotted, for paper), of
// hidden worksets, design options and phases, and of other levels are left
// out; an entity whose prop "level" is a whole number shows only on that level.
std::vector<DrawEntry> entries(const ZorvaDocument& doc, const DrawOptions& options = {});

// The entity's items as the draw list makes them; never fails.
std::vector<DrawItem> items(const Entity& entity, const ZorvaDocument& doc, const DrawOptions& options,
                            const Inherit& inherit);
std::vector<DrawItem> items(const Entity& entity, const ZorvaDocument& doc, const DrawOptions& options = {});

// Rubber-band previews: the geometries in one colour, continuous, thin.
std::vector<DrawItem> previewItems(const std::vector<Geometry>& geometries, const ZorvaDocument& doc, RGBA color);
std::vector<DrawItem> previewItems(const std::vector<Entity>& entities, const ZorvaDocument& doc, RGBA color);

// An entity's colour: a true colour as it is; ByLayer and index 256 the
// layer's (white without a layer); ByBlock and index 0 the inherited (white
// without); other indices through the palette.
RGBA color(const Entity& entity, const Layer* layer, const Inherit& inherit);
// LTSCALE (1 when unset) combined with the entity's "ltscale" prop: their
// product when both are positive, else the positive one, else 1.
double ltScale(const ZorvaDocument& doc, const Entity& entity, const DrawOptions& options);

struct TextFont {
    std::string font;
    double height = 0;
    double widthFactor = 1;

    friend bool operator==(const TextFont&, const TextFont&) = default;
};

// The font, height and width factor of the text style of that name (letter
// case ignored), else of the first style; ("Helvetica", 0, 1) without styles.
TextFont textFont(std::string_view style, const ZorvaDocument& doc);
// A text as items: wrapped to its width into lines 1.5 heights apart, one
// baseline-aligned text item per line in the style's font, placed by the
// text's position, alignment and rotation. Without a height of its own the
// text takes the style's, else 2.5.
std::vector<DrawItem> textItems(const TextGeom& text, const ZorvaDocument& doc, RGBA color);
// The lines of a text: explicit line breaks kept, each paragraph broken at
// spaces to fit the width (0 or less: no wrapping) at the height and width
// factor; a word wider than the width keeps a line of its own.
std::vector<std::string> wrapLines(std::string_view text, double height, double width, double widthFactor);

}  // namespace DrawListBuilder
}  // namespace zorva

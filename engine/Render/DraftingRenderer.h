#pragma once
// The drafting renderer: the draw-list builder offers it every drafting
// entity, with the entity's resolved colour and line weight, before drawing
// the entity in its own plain way. The answer means:
//   no value        the builder draws the entity as usual;
//   an empty list   the entity is handled here and shows nothing (an
//                   annotation of another annotation scale);
//   a list          the entity's items, used instead of the builder's.
// Entities are handled here when their look depends on annotation settings
// kept in props (masks, frames, columns, stacks, annotation scales, clips,
// gradients, multileader and table styles) or on a stroke-font text style.
//
// The renderers of each kind live beside this one; those that other parts
// of the library provide plug in through `renderers()`, and an empty slot
// leaves the entity to the builder.

#include "engine/Model/Color.h"
#include "engine/Render/DrawList.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct Entity;
struct ZorvaDocument;

namespace DraftRendering {

// Prop keys read by the drafting renderers.
inline constexpr std::string_view textMaskProp = "textMask";
inline constexpr std::string_view maskColorProp = "maskColor";
inline constexpr std::string_view textFrameProp = "textFrame";
inline constexpr std::string_view textColumnsProp = "textColumns";
inline constexpr std::string_view annoScalesProp = "annoScales";
inline constexpr std::string_view tableMergeProp = "tableMerge";
inline constexpr std::string_view gradientProp = "gradient";
inline constexpr std::string_view gradientColorsProp = "gradientColors";
inline constexpr std::string_view gradientAngleProp = "gradientAngle";
inline constexpr std::string_view gradientCenteredProp = "gradientCentered";
inline constexpr std::string_view gradientTintProp = "gradientTint";
inline constexpr std::string_view hatchOriginProp = "hatchOrigin";

using ItemsFunction =
    std::function<std::optional<std::vector<DrawItem>>(const Entity&, const ZorvaDocument&, const DrawOptions&, RGBA, double)>;

// Renderers of other parts of the library, filled once at start-up. Each
// takes the entity, document, options, colour and line weight.
struct Renderers {
    // Offered every entity first, in this order; a value (even empty) ends
    // the call. They draw marked copies back through the builder.
    ItemsFunction graphicStyles;
    ItemsFunction transparency;
    // Curves whose line type holds text or shapes; none for other line types.
    ItemsFunction complexLinetype;
    // A dimension whose style extras need the custom drawing.
    std::function<bool(const Entity&, const ZorvaDocument&)> dimensionNeedsCustom;
    // An image shown clipped.
    std::function<bool(const Entity&)> imageClipActive;
    // Stacked fractions of a text; none when it has none.
    std::function<std::optional<std::vector<DrawItem>>(const TextGeom&, const ZorvaDocument&, RGBA, double)> stackedText;
    // The renderers by kind, asked once the entity is handled here and shown.
    // `point` is asked only when PDMODE is a whole number other than 0,
    // `insert` only for an active clip, `leader` only with a stored
    // multileader style.
    ItemsFunction point, dimension, hatch, insert, leader, image, table;
};
Renderers& renderers();

// The entity's items, or none to leave it to the builder. Never throws.
std::optional<std::vector<DrawItem>> items(const Entity& entity, const ZorvaDocument& doc, const DrawOptions& options,
                                           RGBA color, double lineweight);
// Whether the entity carries anything drawn differently from the builder.
bool handles(const Entity& entity);
// Whether an annotative entity shows at the current annotation scale
// (ANNOALLVISIBLE "0" hides those whose "annoScales" miss CANNOSCALE).
bool annotationVisible(const Entity& entity, const ZorvaDocument& doc);
// The factor of a scale text: "1:50", "1 = 50" and "50" give 50, "2:1" 0.5;
// none for a zero, negative or unreadable part.
std::optional<double> scaleFactor(std::string_view text);

// The colour of the drawing area on screen, which text masks and wipeouts
// fill with (paper output uses white). "#1E1F22" until a host sets it.
RGBA screenBackground();
void setScreenBackground(RGBA color);

// Plugs the renderer into the draw list and the text boxes into the
// geometry kernel. Called once by the engine's start-up.
void install();

}  // namespace DraftRendering
}  // namespace zorva

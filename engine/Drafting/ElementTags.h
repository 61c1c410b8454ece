// Element tags: drafting texts that label a building element. A tag keeps
// only the element's id ("tagOf") and the field it shows ("tagField"); its
// text and shape are worked out on every call, so a tag follows its element
// without an updater.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math/Vector.h"
#include "engine/Model/Color.h"

namespace zorva {

struct BIMElement;
struct DrawItem;
struct Entity;
struct TextGeom;
struct ZorvaDocument;

namespace Annotations {

// Also the order of all cases.
enum class TagKind { door, window, room, keynote, element };
inline constexpr TagKind allTagKinds[] = {TagKind::door, TagKind::window, TagKind::room, TagKind::keynote,
                                          TagKind::element};
std::string_view rawValue(TagKind kind);
// Exactly the raw values, case respected.
std::optional<TagKind> tagKindNamed(std::string_view raw);

// The text a tag shows: its override, else its element's field, else its
// own text content.
std::string text(const Entity& tag, const ZorvaDocument& doc);
// One field of an element ("mark", "type", "name", "number", "area", "room",
// "keynote", the sizes, "family:" labels, props and named properties).
std::string tagText(const BIMElement& element, std::string_view field, const ZorvaDocument& doc);
// The template with each "{field}" filled from the element; a "\n" pair of
// characters becomes a line break.
std::string fillLabel(std::string_view label, const BIMElement& element, const ZorvaDocument& doc);
TagKind tagKind(const BIMElement& element, std::string_view field);
// The point of the element a leader points to.
Vec2 anchor(const BIMElement& element, const ZorvaDocument& doc);
// The tag's texts, its shape and a leader to its element.
std::vector<DrawItem> tagItems(const Entity& tag, const TextGeom& geom, const ZorvaDocument& doc, RGBA color);

// Connects tagItems to the draw list.
void installTags();

}  // namespace Annotations
}  // namespace zorva

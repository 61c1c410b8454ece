#pragma once
// Text masks in exchange files. Inside the drawing a mask is the props
// "textMask" (border factor: the text box grown by factor - 1 text heights on
// every side) and "maskColor" ("background", a palette index or "#RRGGBB").
// DXF carries the same mask as background-fill groups of an MTEXT (90, 63,
// 421, 45, 441) or as a WIPEOUT entity placed just before the text; this
// namespace converts between the three.

#include "engine/Math/Vector.h"
#include "engine/Model/Entity.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace TextMaskExchange {

// One exchange group: a DXF group code and its value.
struct Group {
    std::int64_t code = 0;
    std::string value;
    friend bool operator==(const Group&, const Group&) = default;
};

// Mask props from an MTEXT's groups (the last pair of a code counts); empty
// when fill flag 90 asks for no mask.
std::map<std::string, std::string> props(const std::vector<Group>& groups);
// The background-fill groups of a text's props in write order; empty
// without "textMask".
std::vector<Group> mtextGroups(const std::map<std::string, std::string>& props);
// The four corners of the mask of a text entity with "textMask"; nothing
// for any other entity.
std::optional<std::vector<Vec2>> boundary(const Entity& entity, const ZorvaDocument& doc);
// The wipeout entities that stand for the masks of the document's texts, in
// document order, each with the id of the text it goes before.
struct Wipeout {
    std::int64_t before = 0;
    Entity wipeout;
};
std::vector<Wipeout> wipeouts(const ZorvaDocument& doc);
// Turns each wipeout polygon ("wipeout" = "1") that frames the text right
// after it (its corners within tolerance × text height of the text's box
// grown by a factor of at least 1) into that text's mask, and removes it.
// Returns how many were absorbed.
int absorbWipeouts(ZorvaDocument& doc, double tolerance);

}  // namespace TextMaskExchange
}  // namespace zorva

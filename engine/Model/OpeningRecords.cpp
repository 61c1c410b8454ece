#include "engine/Model/OpeningRecords.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"

#include <algorithm>

namespace zorva {

// ---- OpeningVariant --------------------------------------------------------

std::optional<OpeningVariant> OpeningVariants::fromName(std::string_view name) {
    std::string key = TextCase::lower(name);
    // Only these three joiners go; "bi.fold" or "tilt and turn" stay unknown.
    std::erase_if(key, [](char c) { return c == '-' || c == '_' || c == ' '; });
    if (key == "pocket") return OpeningVariant::pocket;
    if (key == "bifold") return OpeningVariant::biFold;
    if (key == "pivot") return OpeningVariant::pivot;
    if (key == "tiltturn" || key == "tilt") return OpeningVariant::tiltTurn;
    return std::nullopt;
}

bool OpeningVariants::isDoor(OpeningVariant v) { return v == OpeningVariant::pocket || v == OpeningVariant::biFold; }

DoorStyle OpeningVariants::baseDoorStyle(OpeningVariant v) {
    return v == OpeningVariant::pocket ? DoorStyle::sliding : DoorStyle::folding;
}

// ---- OpeningGeom -----------------------------------------------------------

OpeningGeom OpeningGeom::make(OpeningKind kind, std::int64_t hostWall, double offset, double width, double height,
                              double sill, bool flipHand, bool flipFacing, DoorStyle doorStyle,
                              WindowStyle windowStyle, double frameWidth, double depth,
                              std::optional<std::string> typeName, std::optional<std::string> mark,
                              std::int64_t mullions, std::int64_t transoms, bool threshold) {
    OpeningGeom g;
    g.kind = kind;
    g.hostWall = hostWall;
    g.offset = offset;
    g.width = width;
    g.height = height;
    g.sill = sill;
    g.flipHand = flipHand;
    g.flipFacing = flipFacing;
    g.doorStyle = doorStyle;
    g.windowStyle = windowStyle;
    g.frameWidth = frameWidth;
    g.depth = depth;
    g.typeName = std::move(typeName);
    g.mark = std::move(mark);
    g.mullions = std::max<std::int64_t>(0, mullions);
    g.transoms = std::max<std::int64_t>(0, transoms);
    g.threshold = threshold;
    return g;
}

void hashAppend(Hasher& h, const OpeningGeom& v) {
    hashAppend(h, v.kind);
    hashAppend(h, v.hostWall);
    hashAppend(h, v.offset);
    hashAppend(h, v.width);
    hashAppend(h, v.height);
    hashAppend(h, v.sill);
    hashAppend(h, v.flipHand);
    hashAppend(h, v.flipFacing);
    hashAppend(h, v.doorStyle);
    hashAppend(h, v.windowStyle);
    hashAppend(h, v.frameWidth);
    hashAppend(h, v.depth);
    hashAppend(h, v.typeName);
    hashAppend(h, v.mark);
    hashAppend(h, v.mullions);
    hashAppend(h, v.transoms);
    hashAppend(h, v.threshold);
    hashAppend(h, v.variant);
}

boost::json::value toJson(const OpeningGeom& v) {
    Json::ObjectWriter w;
    w.set("kind", v.kind)
        .set("hostWall", v.hostWall)
        .set("offset", v.offset)
        .set("width", v.width)
        .set("height", v.height)
        .set("sill", v.sill)
        .set("flipHand", v.flipHand)
        .set("flipFacing", v.flipFacing)
        .set("doorStyle", v.doorStyle)
        .set("windowStyle", v.windowStyle)
        .set("frameWidth", v.frameWidth);
    if (v.depth > 0) w.set("depth", v.depth);
    w.setOptional("typeName", v.typeName).setOptional("mark", v.mark);
    if (v.mullions > 0) w.set("mullions", v.mullions);
    if (v.transoms > 0) w.set("transoms", v.transoms);
    if (v.threshold) w.set("threshold", true);
    w.setOptional("variant", v.variant);
    return w.take();
}

// Older files carry only the element coder's "type" tag; anything there that
// is not a kind's raw text, or no usable tag at all, reads as a plain opening.
static OpeningKind kindFromTypeTag(const Json::ObjectReader& r) {
    const auto* tag = r.find("type");
    if (!tag || !tag->is_string()) return OpeningKind::opening;
    const auto& s = tag->get_string();
    return parseEnum<OpeningKind>(std::string_view(s.data(), s.size())).value_or(OpeningKind::opening);
}

void fromJson(const boost::json::value& j, OpeningGeom& out) {
    Json::ObjectReader r(j);
    OpeningGeom v;
    std::optional<OpeningKind> kind;
    r.optional("kind", kind);
    v.kind = kind ? *kind : kindFromTypeTag(r);
    r.required("hostWall", v.hostWall);
    r.required("offset", v.offset);
    r.required("width", v.width);
    r.required("height", v.height);
    r.orDefault("sill", v.sill, 0.0);
    r.orDefault("flipHand", v.flipHand, false);
    r.orDefault("flipFacing", v.flipFacing, false);
    r.orDefault("doorStyle", v.doorStyle, DoorStyle::single);
    r.orDefault("windowStyle", v.windowStyle, WindowStyle::casement);
    r.orDefault("frameWidth", v.frameWidth, 50.0);
    r.orDefault("depth", v.depth, 0.0);
    r.optional("typeName", v.typeName);
    r.optional("mark", v.mark);
    r.orDefault("mullions", v.mullions, std::int64_t{0});
    r.orDefault("transoms", v.transoms, std::int64_t{0});
    r.orDefault("threshold", v.threshold, false);
    v.mullions = std::max<std::int64_t>(0, v.mullions);
    v.transoms = std::max<std::int64_t>(0, v.transoms);
    r.optional("variant", v.variant);
    out = std::move(v);
}

}  // namespace zorva

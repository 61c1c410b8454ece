#include "engine/Model/OpeningTypes.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Model/TypeFormulas.h"

namespace zorva {

namespace {

using Params = std::map<std::string, std::string>;

// Built-in rows share a 50 frame, no material, bars, threshold or formulas.
// The style a row does not use holds the value a missing key reads as.
OpeningType builtInOpeningType(const char* name, OpeningKind kind, double width, double height, double sill,
                    DoorStyle doorStyle, WindowStyle windowStyle, std::optional<OpeningVariant> variant = {},
                    Params params = {}) {
    return OpeningType{
        .name = name,
        .kind = kind,
        .width = width,
        .height = height,
        .sill = sill,
        .doorStyle = doorStyle,
        .windowStyle = windowStyle,
        .frameWidth = 50,
        .material = std::nullopt,
        .params = std::move(params),
        .mullions = 0,
        .transoms = 0,
        .threshold = false,
        .formulas = {},
        .variant = variant,
    };
}

}  // namespace

OpeningTypeResolution OpeningType::resolved() const { return TypeFormulas::resolve(*this); }

void OpeningType::apply(OpeningGeom& opening) const {
    const OpeningType t = resolved().type;
    opening.kind = t.kind;
    opening.width = t.width;
    opening.height = t.height;
    opening.sill = t.sill;
    opening.doorStyle = t.doorStyle;
    opening.windowStyle = t.windowStyle;
    opening.frameWidth = t.frameWidth;
    opening.typeName = name;
    // Copied as they are: a negative count from a hand-edited type reaches the
    // opening, whose writer leaves it out.
    opening.mullions = t.mullions;
    opening.transoms = t.transoms;
    opening.threshold = t.threshold;
    opening.variant = t.variant;
}

const std::vector<OpeningType>& OpeningType::library() {
    using K = OpeningKind;
    using D = DoorStyle;
    using W = WindowStyle;
    using V = OpeningVariant;
    static const std::vector<OpeningType> table = {
        builtInOpeningType("Single Door 900x2100", K::door, 900, 2100, 0, D::single, W::casement, {},
                {{"FireRating", ""}, {"Finish", "Painted"}}),
        builtInOpeningType("Single Door 800x2100", K::door, 800, 2100, 0, D::single, W::casement),
        builtInOpeningType("Double Door 1600x2100", K::door, 1600, 2100, 0, D::doubleLeaf, W::casement),
        builtInOpeningType("Sliding Door 1800x2200", K::door, 1800, 2200, 0, D::sliding, W::casement),
        builtInOpeningType("Garage Door 2500x2200", K::door, 2500, 2200, 0, D::garage, W::casement),
        builtInOpeningType("Casement 1200x1200", K::window, 1200, 1200, 900, D::single, W::casement, {}, {{"UValue", "1.1"}}),
        builtInOpeningType("Double Casement 1500x1400", K::window, 1500, 1400, 800, D::single, W::doubleCasement),
        builtInOpeningType("Fixed 600x1800", K::window, 600, 1800, 300, D::single, W::fixed),
        builtInOpeningType("Sliding 2400x2200", K::window, 2400, 2200, 0, D::single, W::sliding),
        builtInOpeningType("Opening 1000x2100", K::opening, 1000, 2100, 0, D::single, W::casement),
        builtInOpeningType("Pocket Door 900x2100", K::door, 900, 2100, 0, D::sliding, W::casement, V::pocket),
        builtInOpeningType("Bi-fold Door 1600x2100", K::door, 1600, 2100, 0, D::folding, W::casement, V::biFold),
        builtInOpeningType("Tilt-Turn 1000x1400", K::window, 1000, 1400, 850, D::single, W::casement, V::tiltTurn),
        builtInOpeningType("Pivot 1200x1200", K::window, 1200, 1200, 900, D::single, W::casement, V::pivot),
    };
    return table;
}

void hashAppend(Hasher& h, const OpeningType& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.kind);
    hashAppend(h, v.width);
    hashAppend(h, v.height);
    hashAppend(h, v.sill);
    hashAppend(h, v.doorStyle);
    hashAppend(h, v.windowStyle);
    hashAppend(h, v.frameWidth);
    hashAppend(h, v.material);
    hashAppend(h, v.params);
    hashAppend(h, v.mullions);
    hashAppend(h, v.transoms);
    hashAppend(h, v.threshold);
    hashAppend(h, v.formulas);
    hashAppend(h, v.variant);
}

boost::json::value toJson(const OpeningType& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("kind", v.kind)
        .set("width", v.width)
        .set("height", v.height)
        .set("sill", v.sill)
        .set("doorStyle", v.doorStyle)
        .set("windowStyle", v.windowStyle)
        .set("frameWidth", v.frameWidth)
        .setOptional("material", v.material)
        .set("params", v.params)
        .set("mullions", v.mullions)
        .set("transoms", v.transoms)
        .set("threshold", v.threshold)
        .set("formulas", v.formulas)
        .setOptional("variant", v.variant);
    return w.take();
}

void fromJson(const boost::json::value& j, OpeningType& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.orDefault("kind", v.kind, OpeningKind::door);
    r.orDefault("width", v.width, 900.0);
    r.orDefault("height", v.height, 2100.0);
    r.orDefault("sill", v.sill, 0.0);
    r.orDefault("doorStyle", v.doorStyle, DoorStyle::single);
    r.orDefault("windowStyle", v.windowStyle, WindowStyle::casement);
    r.orDefault("frameWidth", v.frameWidth, 50.0);
    r.optional("material", v.material);
    r.orDefault("params", v.params, Params{});
    r.orDefault("mullions", v.mullions, std::int64_t{0});
    r.orDefault("transoms", v.transoms, std::int64_t{0});
    r.orDefault("threshold", v.threshold, false);
    r.orDefault("formulas", v.formulas, Params{});
    r.optional("variant", v.variant);
}

}  // namespace zorva

#include "engine/Model/Styles.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Math/Vector.h"

#include <algorithm>
#include <cmath>

namespace zorva {

double TextStyle::effectiveWidthFactor() const {
    // NaN fails the comparison and is drawn at normal width too.
    return widthFactor > 0 ? widthFactor : 1;
}

double TextStyle::effectiveOblique() const {
    return std::fabs(oblique) > kMaxObliqueRadians ? rad(oblique) : oblique;
}

int DimStyle::effectiveDecimals() const {
    return static_cast<int>(std::clamp<std::int64_t>(decimals, 0, 8));
}

double DimStyle::effectiveScale() const {
    return scale > 0 ? scale : 1;
}

void hashAppend(Hasher& h, const TextStyle& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.font);
    hashAppend(h, v.height);
    hashAppend(h, v.widthFactor);
    hashAppend(h, v.oblique);
}

void hashAppend(Hasher& h, const DimStyle& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.textHeight);
    hashAppend(h, v.arrowSize);
    hashAppend(h, v.arrow);
    hashAppend(h, v.extensionOffset);
    hashAppend(h, v.extensionExtend);
    hashAppend(h, v.textGap);
    hashAppend(h, v.decimals);
    hashAppend(h, v.prefix);
    hashAppend(h, v.suffix);
    hashAppend(h, v.linearScale);
    hashAppend(h, v.scale);
}

boost::json::value toJson(const TextStyle& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("font", v.font)
        .set("height", v.height)
        .set("widthFactor", v.widthFactor)
        .set("oblique", v.oblique);
    return w.take();
}

void fromJson(const boost::json::value& j, TextStyle& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("font", v.font);
    r.required("height", v.height);
    r.required("widthFactor", v.widthFactor);
    r.required("oblique", v.oblique);
}

boost::json::value toJson(const DimStyle& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("textHeight", v.textHeight)
        .set("arrowSize", v.arrowSize)
        .set("arrow", v.arrow)
        .set("extensionOffset", v.extensionOffset)
        .set("extensionExtend", v.extensionExtend)
        .set("textGap", v.textGap)
        .set("decimals", v.decimals)
        .set("prefix", v.prefix)
        .set("suffix", v.suffix)
        .set("linearScale", v.linearScale)
        .set("scale", v.scale);
    return w.take();
}

void fromJson(const boost::json::value& j, DimStyle& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("textHeight", v.textHeight);
    r.required("arrowSize", v.arrowSize);
    r.required("arrow", v.arrow);
    r.required("extensionOffset", v.extensionOffset);
    r.required("extensionExtend", v.extensionExtend);
    r.required("textGap", v.textGap);
    r.required("decimals", v.decimals);
    r.required("prefix", v.prefix);
    r.required("suffix", v.suffix);
    r.required("linearScale", v.linearScale);
    r.required("scale", v.scale);
}

}  // namespace zorva

#include "engine/Model/StairTypes.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"
#include "engine/Model/StairRecords.h"

namespace zorva {

namespace {

StairType builtInStairType(std::string name, double maxRiser, double minTread, double width,
                  std::optional<double> landingDepth) {
    StairType t;
    t.name = std::move(name);
    t.maxRiser = maxRiser;
    t.minTread = minTread;
    t.width = width;
    t.landingDepth = landingDepth;
    return t;
}

}  // namespace

const std::vector<StairType>& StairType::library() {
    static const std::vector<StairType> types = {
        builtInStairType("Residential 180/280", 180, 280, 1000, std::nullopt),
        builtInStairType("Public 170/300", 170, 300, 1500, 1500),
    };
    return types;
}

void RailingTypeDef::apply(RailingGeom& railing) const {
    railing.height = height;
    railing.railProfile = railProfile;
    railing.railSize = railSize;
    railing.infill = infill;
    railing.balusterProfile = balusterProfile;
    railing.balusterSize = balusterSize;
    railing.balusterSpacing = balusterSpacing;
    railing.postSpacing = postSpacing;
    railing.bottomRail = bottomRail;
    // Not above 0 (NaN included): no extension.
    if (extensionLength > 0) railing.extensionLength = extensionLength;
    else railing.extensionLength.reset();
}

namespace StairTypes {

namespace {

template <class Row>
std::optional<Row> firstNamed(const std::vector<Row>& rows, const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    for (const auto& row : rows)
        if (TextCase::equalIgnoringCase(row.name, *name)) return row;
    return std::nullopt;
}

}  // namespace

std::optional<StairType> stairType(const ZorvaDocument& doc, const std::optional<std::string>& name) {
    return firstNamed(*doc.stairTypes, name);
}

std::optional<RailingTypeDef> railingType(const ZorvaDocument& doc, const std::optional<std::string>& name) {
    return firstNamed(*doc.railingTypes, name);
}

}  // namespace StairTypes

void hashAppend(Hasher& h, const StairType& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.maxRiser);
    hashAppend(h, v.minTread);
    hashAppend(h, v.width);
    hashAppend(h, v.landingDepth);
    hashAppend(h, v.material);
    hashAppend(h, v.railingType);
}

void hashAppend(Hasher& h, const RailingTypeDef& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.height);
    hashAppend(h, v.railProfile);
    hashAppend(h, v.railSize);
    hashAppend(h, v.infill);
    hashAppend(h, v.balusterProfile);
    hashAppend(h, v.balusterSize);
    hashAppend(h, v.balusterSpacing);
    hashAppend(h, v.postSpacing);
    hashAppend(h, v.bottomRail);
    hashAppend(h, v.extensionLength);
}

boost::json::value toJson(const StairType& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("maxRiser", v.maxRiser)
        .set("minTread", v.minTread)
        .set("width", v.width)
        .setOptional("landingDepth", v.landingDepth)
        .setOptional("material", v.material)
        .setOptional("railingType", v.railingType);
    return w.take();
}

void fromJson(const boost::json::value& j, StairType& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("maxRiser", v.maxRiser);
    r.required("minTread", v.minTread);
    r.required("width", v.width);
    r.optional("landingDepth", v.landingDepth);
    r.optional("material", v.material);
    r.optional("railingType", v.railingType);
}

boost::json::value toJson(const RailingTypeDef& v) {
    Json::ObjectWriter w;
    w.set("name", v.name)
        .set("height", v.height)
        .set("railProfile", v.railProfile)
        .set("railSize", v.railSize)
        .set("infill", v.infill)
        .set("balusterProfile", v.balusterProfile)
        .set("balusterSize", v.balusterSize)
        .set("balusterSpacing", v.balusterSpacing)
        .set("postSpacing", v.postSpacing)
        .set("bottomRail", v.bottomRail)
        .set("extensionLength", v.extensionLength);
    return w.take();
}

void fromJson(const boost::json::value& j, RailingTypeDef& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("height", v.height);
    r.required("railProfile", v.railProfile);
    r.required("railSize", v.railSize);
    r.required("infill", v.infill);
    r.required("balusterProfile", v.balusterProfile);
    r.required("balusterSize", v.balusterSize);
    r.required("balusterSpacing", v.balusterSpacing);
    r.required("postSpacing", v.postSpacing);
    r.required("bottomRail", v.bottomRail);
    r.required("extensionLength", v.extensionLength);
}

}  // namespace zorva

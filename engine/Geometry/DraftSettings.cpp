#include "engine/Geometry/DraftSettings.h"

#include "engine/Math/JsonCoding.h"

namespace zorva {

void hashAppend(Hasher& h, const DraftSettings& v) {
    hashAppend(h, v.ortho);
    hashAppend(h, v.gridSnap);
    hashAppend(h, v.gridSpacing);
    hashAppend(h, v.showGrid);
    hashAppend(h, v.objectSnap);
    h.mix(v.snapModes.size());
    for (auto kind : v.snapModes) hashAppend(h, enumName(kind));
    hashAppend(h, v.polarTracking);
    hashAppend(h, v.polarIncrement);
    hashAppend(h, v.dynamicInput);
    hashAppend(h, v.lineweightDisplay);
    hashAppend(h, v.textHeight);
    hashAppend(h, v.wallThickness);
    hashAppend(h, v.wallHeight);
    hashAppend(h, enumName(v.wallJustification));
    hashAppend(h, v.offsetDistance);
    hashAppend(h, v.filletRadius);
    hashAppend(h, v.chamferDistance);
    hashAppend(h, v.objectSnapTracking);
    hashAppend(h, v.isometric);
    hashAppend(h, v.isoPlane);
    hashAppend(h, v.geometricCenterSnap);
    hashAppend(h, v.apparentIntersectionSnap);
    hashAppend(h, v.axisLock);
}

boost::json::value toJson(const DraftSettings& v) {
    Json::ObjectWriter w;
    w.set("ortho", v.ortho)
        .set("gridSnap", v.gridSnap)
        .set("gridSpacing", v.gridSpacing)
        .set("showGrid", v.showGrid)
        .set("objectSnap", v.objectSnap)
        .set("snapModes", std::vector<SnapKind>(v.snapModes.begin(), v.snapModes.end()))
        .set("polarTracking", v.polarTracking)
        .set("polarIncrement", v.polarIncrement)
        .set("dynamicInput", v.dynamicInput)
        .set("lineweightDisplay", v.lineweightDisplay)
        .set("textHeight", v.textHeight)
        .set("wallThickness", v.wallThickness)
        .set("wallHeight", v.wallHeight)
        .set("wallJustification", v.wallJustification)
        .set("offsetDistance", v.offsetDistance)
        .set("filletRadius", v.filletRadius)
        .set("chamferDistance", v.chamferDistance)
        .set("objectSnapTracking", v.objectSnapTracking)
        .set("isometric", v.isometric)
        .set("isoPlane", v.isoPlane);
    if (v.geometricCenterSnap) w.set("geometricCenterSnap", true);
    if (v.apparentIntersectionSnap) w.set("apparentIntersectionSnap", true);
    return w.take();
}

void fromJson(const boost::json::value& j, DraftSettings& out) {
    Json::ObjectReader r(j);
    DraftSettings v;
    r.ifPresent("ortho", v.ortho);
    r.ifPresent("gridSnap", v.gridSnap);
    r.ifPresent("gridSpacing", v.gridSpacing);
    r.ifPresent("showGrid", v.showGrid);
    r.ifPresent("objectSnap", v.objectSnap);
    // Settings written by a newer version may name snap kinds this one does
    // not know: keep the defaults rather than refuse the whole file.
    try {
        std::vector<SnapKind> modes;
        r.ifPresent("snapModes", modes);
        if (r.has("snapModes")) v.snapModes = std::set<SnapKind>(modes.begin(), modes.end());
    } catch (const JsonError&) {
    }
    r.ifPresent("polarTracking", v.polarTracking);
    r.ifPresent("polarIncrement", v.polarIncrement);
    r.ifPresent("dynamicInput", v.dynamicInput);
    r.ifPresent("lineweightDisplay", v.lineweightDisplay);
    r.ifPresent("textHeight", v.textHeight);
    r.ifPresent("wallThickness", v.wallThickness);
    r.ifPresent("wallHeight", v.wallHeight);
    try {
        r.ifPresent("wallJustification", v.wallJustification);
    } catch (const JsonError&) {
        v.wallJustification = WallJustification::center;
    }
    r.ifPresent("offsetDistance", v.offsetDistance);
    r.ifPresent("filletRadius", v.filletRadius);
    r.ifPresent("chamferDistance", v.chamferDistance);
    r.ifPresent("objectSnapTracking", v.objectSnapTracking);
    r.ifPresent("isometric", v.isometric);
    r.ifPresent("isoPlane", v.isoPlane);
    r.ifPresent("geometricCenterSnap", v.geometricCenterSnap);
    r.ifPresent("apparentIntersectionSnap", v.apparentIntersectionSnap);
    out = std::move(v);
}

}  // namespace zorva

#include "engine/Geometry/DraftSettings.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

DraftSettings read(const char* text) { return Json::decode<DraftSettings>(Json::parse(text)); }

TEST(DraftSettingsTest, DefaultsAndJson) {
    EXPECT_EQ(read("{}"), DraftSettings());
    EXPECT_EQ(DraftSettings().snapModes.size(), 8u);
    auto json = toJson(DraftSettings());
    EXPECT_EQ(json.as_object().size(), 20u);
    EXPECT_FALSE(json.as_object().contains("geometricCenterSnap"));

    DraftSettings s;
    s.ortho = true;
    s.snapModes = {SnapKind::grid, SnapKind::tangent};
    s.wallJustification = WallJustification::left;
    s.geometricCenterSnap = true;
    s.isoPlane = 2;
    EXPECT_EQ(Json::decode<DraftSettings>(toJson(s)), s);

    s.axisLock = 0.5;  // never written, so it does not come back
    DraftSettings back = Json::decode<DraftSettings>(toJson(s));
    EXPECT_FALSE(back.axisLock);
    EXPECT_NE(back, s);
    EXPECT_NE(hashOf(back), hashOf(s));
}

TEST(DraftSettingsTest, LenientAndStrictKeys) {
    EXPECT_THROW(read(R"({"ortho":"yes"})"), JsonError);
    EXPECT_THROW(read(R"({"isoPlane":1.5})"), JsonError);
    EXPECT_EQ(read(R"({"snapModes":["endpoint","Endpoint"]})").snapModes, DraftSettings().snapModes);
    EXPECT_EQ(read(R"({"snapModes":7})").snapModes, DraftSettings().snapModes);
    EXPECT_EQ(read(R"({"wallJustification":"middle"})").wallJustification, WallJustification::center);
    EXPECT_EQ(read(R"({"snapModes":[]})").snapModes.size(), 0u);
    EXPECT_FALSE(parseEnum<SnapKind>("Endpoint"));
    EXPECT_EQ(parseEnum<SnapKind>("grid"), SnapKind::grid);
}

}  // namespace
}  // namespace zorva

#include "engine/Model/OpeningRecords.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include "Model/RecordTesting.h"

#include <gtest/gtest.h>

#include <limits>

namespace zorva {
namespace {

using RecordTesting::keysOf;

OpeningGeom readOpening(std::string_view text) { return Json::decode<OpeningGeom>(Json::parse(text)); }

const std::string kCore = R"("hostWall":5,"offset":1000,"width":1200,"height":1200)";

OpeningGeom window() {
    return OpeningGeom::make(OpeningKind::window, 12, 1500, 1200, 1200, 900, false, false, DoorStyle::single,
                             WindowStyle::casement, 50, 0, "Casement 1200x1200", std::nullopt, 1, 0, false);
}

TEST(OpeningRecordsTest, VariantNamesParseForgivingly) {
    const std::pair<const char*, std::optional<OpeningVariant>> cases[] = {
        {"pocket", OpeningVariant::pocket},   {"Pocket", OpeningVariant::pocket},
        {"Bi-Fold", OpeningVariant::biFold},  {"bi fold", OpeningVariant::biFold},
        {"BIFOLD", OpeningVariant::biFold},   {"pivot", OpeningVariant::pivot},
        {"Tilt-Turn", OpeningVariant::tiltTurn}, {"tilt_turn", OpeningVariant::tiltTurn},
        {"tilt turn", OpeningVariant::tiltTurn}, {"TILT", OpeningVariant::tiltTurn},
        {"Tilt", OpeningVariant::tiltTurn},   {"pivoting", std::nullopt},
        {"bi.fold", std::nullopt},            {"tilt and turn", std::nullopt},
        {"", std::nullopt},                   {"--", std::nullopt},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(OpeningVariants::fromName(name), expected) << name;
    // The raw texts are stricter.
    EXPECT_EQ(parseEnum<OpeningVariant>("biFold"), OpeningVariant::biFold);
    EXPECT_EQ(parseEnum<OpeningVariant>("bifold"), std::nullopt);
}

TEST(OpeningRecordsTest, VariantDerivedValues) {
    const std::tuple<OpeningVariant, bool, DoorStyle> cases[] = {
        {OpeningVariant::pocket, true, DoorStyle::sliding},
        {OpeningVariant::biFold, true, DoorStyle::folding},
        {OpeningVariant::pivot, false, DoorStyle::folding},
        {OpeningVariant::tiltTurn, false, DoorStyle::folding},
    };
    for (const auto& [variant, isDoor, style] : cases) {
        EXPECT_EQ(OpeningVariants::isDoor(variant), isDoor);
        EXPECT_EQ(OpeningVariants::baseDoorStyle(variant), style);
    }
}

TEST(OpeningRecordsTest, MakeClampsBarsAndLeavesVariantAbsent) {
    OpeningGeom g = OpeningGeom::make(OpeningKind::door, 1, 0, 900, 2100, 0, true, false, DoorStyle::doubleLeaf,
                                      WindowStyle::fixed, 40, 0, std::nullopt, "D01", -3, 2, true);
    EXPECT_EQ(g.mullions, 0);
    EXPECT_EQ(g.transoms, 2);
    EXPECT_FALSE(g.variant);
    EXPECT_EQ(g.mark, "D01");
    EXPECT_TRUE(g.flipHand);
    EXPECT_EQ(toJson(g).at("doorStyle"), "double");
}

TEST(OpeningRecordsTest, SparseObjectTakesFallbacks) {
    OpeningGeom g = readOpening("{" + kCore + "}");
    OpeningGeom expected = OpeningGeom::make(OpeningKind::opening, 5, 1000, 1200, 1200, 0, false, false,
                                             DoorStyle::single, WindowStyle::casement, 50, 0, std::nullopt,
                                             std::nullopt, 0, 0, false);
    EXPECT_EQ(g, expected);
    EXPECT_EQ(keysOf(toJson(g)),
              (std::vector<std::string>{"kind", "hostWall", "offset", "width", "height", "sill", "flipHand",
                                        "flipFacing", "doorStyle", "windowStyle", "frameWidth"}));
}

TEST(OpeningRecordsTest, KindFallsBackToTypeTag) {
    const std::pair<const char*, OpeningKind> cases[] = {
        {R"("type":"window",)", OpeningKind::window},
        {R"("type":"door",)", OpeningKind::door},
        {R"("type":"Window",)", OpeningKind::opening},
        {R"("type":7,)", OpeningKind::opening},
        {R"("type":null,)", OpeningKind::opening},
        {R"("kind":null,"type":"door",)", OpeningKind::door},
        {R"("type":"window","kind":"door",)", OpeningKind::door},
        {R"("type":"door","kind":"opening",)", OpeningKind::opening},
    };
    for (const auto& [prefix, kind] : cases) EXPECT_EQ(readOpening("{" + std::string(prefix) + kCore + "}").kind, kind) << prefix;
}

TEST(OpeningRecordsTest, WindowExampleRoundTrips) {
    const char* text =
        R"({"kind":"window","hostWall":12,"offset":1500,"width":1200,"height":1200,"sill":900,"flipHand":false,)"
        R"("flipFacing":false,"doorStyle":"single","windowStyle":"casement","frameWidth":50,)"
        R"("typeName":"Casement 1200x1200","mullions":1})";
    EXPECT_EQ(readOpening(R"({"type":"window",)" + std::string(text + 1)), window());
    EXPECT_EQ(Json::write(toJson(window())), text);

    OpeningGeom full = window();
    full.kind = OpeningKind::door;
    full.flipFacing = true;
    full.doorStyle = DoorStyle::garage;
    full.windowStyle = WindowStyle::doubleCasement;
    full.depth = 120;
    full.mark = "W07";
    full.transoms = 3;
    full.threshold = true;
    full.variant = OpeningVariant::tiltTurn;
    boost::json::value j = toJson(full);
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"kind", "hostWall", "offset", "width", "height", "sill",
                                                   "flipHand", "flipFacing", "doorStyle", "windowStyle",
                                                   "frameWidth", "depth", "typeName", "mark", "mullions",
                                                   "transoms", "threshold", "variant"}));
    EXPECT_EQ(j.at("variant"), "tiltTurn");
    EXPECT_EQ(Json::decode<OpeningGeom>(j), full);
}

TEST(OpeningRecordsTest, ValuesNotWrittenReadBackAsFallbacks) {
    OpeningGeom g = window();
    g.depth = -5;
    g.mullions = -2;  // a direct assignment is not clamped
    boost::json::value j = toJson(g);
    EXPECT_FALSE(j.as_object().contains("depth"));
    EXPECT_FALSE(j.as_object().contains("mullions"));
    OpeningGeom back = Json::decode<OpeningGeom>(j);
    EXPECT_EQ(back.depth, 0);
    EXPECT_EQ(back.mullions, 0);

    EXPECT_EQ(readOpening("{" + kCore + R"(,"mullions":-2,"transoms":-1})").mullions, 0);
    OpeningGeom nulls = readOpening("{" + kCore + R"(,"sill":null,"frameWidth":null,"variant":null,"mark":null})");
    EXPECT_EQ(nulls.sill, 0);
    EXPECT_EQ(nulls.frameWidth, 50);
    EXPECT_FALSE(nulls.variant);
    EXPECT_FALSE(nulls.mark);
}

TEST(OpeningRecordsTest, BadObjectsFailNamingTheKey) {
    using K = JsonError::Kind;
    const std::tuple<std::string, K, std::string> cases[] = {
        {R"({"kind":"Window",)" + kCore + "}", K::dataCorrupted, "kind"},
        {R"({"kind":3,)" + kCore + "}", K::typeMismatch, "kind"},
        {"{" + kCore + R"(,"doorStyle":"pivot"})", K::dataCorrupted, "doorStyle"},
        {"{" + kCore + R"(,"windowStyle":"Fixed"})", K::dataCorrupted, "windowStyle"},
        {"{" + kCore + R"(,"variant":"bifold"})", K::dataCorrupted, "variant"},
        {R"({"hostWall":5,"offset":1000,"width":1200})", K::keyNotFound, "height"},
        {R"({"hostWall":5,"offset":1000,"width":1200,"height":null})", K::typeMismatch, "height"},
        {R"({"hostWall":"5","offset":1000,"width":1200,"height":1})", K::typeMismatch, "hostWall"},
        {"{" + kCore + R"(,"threshold":1})", K::typeMismatch, "threshold"},
    };
    for (const auto& [text, kind, path] : cases) {
        SCOPED_TRACE(text);
        try {
            readOpening(text);
            ADD_FAILURE() << "read succeeded";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.kind(), kind);
            EXPECT_EQ(e.path(), path);
        }
    }
    EXPECT_THROW(readOpening(R"({"hostWall":5.5,"offset":1,"width":1,"height":1})"), JsonError);
}

TEST(OpeningRecordsTest, NicheIsADeepPlainOpening) {
    OpeningGeom g = readOpening("{" + kCore + "}");
    g.depth = 200;
    EXPECT_TRUE(g.isNiche());
    g.depth = 1e-10;
    EXPECT_FALSE(g.isNiche());
    g.depth = 200;
    g.kind = OpeningKind::door;
    EXPECT_FALSE(g.isNiche());
}

TEST(OpeningRecordsTest, EqualityAndHashAreFieldwise) {
    OpeningGeom a = window();
    OpeningGeom b = a;
    b.sill = 900.0;
    b.offset = 1500.0;
    EXPECT_EQ(hashOf(a), hashOf(b));
    b.variant = OpeningVariant::pocket;
    EXPECT_NE(a, b);
    EXPECT_NE(hashOf(a), hashOf(b));
    OpeningGeom zero = a;
    zero.depth = -0.0;
    EXPECT_EQ(zero, a);
    EXPECT_EQ(hashOf(zero), hashOf(a));
    OpeningGeom nan = a;
    nan.width = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nan, nan);
}

}  // namespace
}  // namespace zorva

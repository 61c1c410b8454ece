#include "engine/Model/Solid.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include "Model/RecordTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using RecordTesting::readError;
using RecordTesting::roundTrip;

SolidGeom box(Vec3 origin, Vec3 size) {
    SolidGeom s;
    s.kind = SolidGeom::Kind::box;
    s.origin = origin;
    s.size = size;
    return s;
}

SolidSource extrudeRecipe(std::int64_t profileId) {
    SolidSource src;
    src.kind = SolidSource::Kind::extrude;
    src.profiles = {profileId};
    src.params = std::vector<double>{0, 300};
    src.inputs = {Geometry(CircleGeom{{0, 0}, 50})};
    return src;
}

// A fully populated solid: history with a tool, a sketch-driven feature with
// pattern and mirror, and a recipe whose inputs hold a solid again.
SolidGeom richSolid() {
    SolidGeom tool = box({10, 10, 0}, {20, 20, 50});
    tool.source = extrudeRecipe(7);

    SolidFeature cut{SolidFeature::Op::subtract, 1, false, "Holes", extrudeRecipe(7),
                     FeaturePattern::linear(3, {100, 0, 0}, 2, Vec3{0, 50, 0}), FeatureMirror::atHeight(100)};
    SolidFeature body{SolidFeature::Op::unionWith, SolidFeature::bodyTool, true, "Body ring",
                      std::nullopt, FeaturePattern::polar(6, {500, 500}, kTwoPi), FeatureMirror::across({0, 0}, {0, 1})};

    SolidGeom s;
    s.kind = SolidGeom::Kind::extrusion;
    s.origin = {1, 2, 3};
    s.profile = {{0, 0}, {1000, 0}, {1000, 500}};
    s.height = 2500;
    s.rotation = 0.5;
    s.history = SolidHistory(box({0, 0, 0}, {1000, 500, 2500}), {cut, body}, {tool});

    SolidSource recipe;
    recipe.kind = SolidSource::Kind::sweep;
    recipe.profiles = {4};
    recipe.path = 5;
    recipe.elevation = 120;
    recipe.heights = {1, 2};
    recipe.twist = 0.25;
    recipe.endScale = 0.5;
    recipe.inputs = {Geometry(PolylineGeom::fromPoints({{0, 0}, {10, 0}, {10, 10}}, true)),
                     Geometry(box({0, 0, 0}, {1, 1, 1})), Geometry(LineGeom{{0, 0}, {0, 1000}})};
    recipe.expression = "union(#4, #5)";
    s.source = recipe;
    return s;
}

TEST(SolidHistoryTest, ConstructorStripsNestedHistoriesAndKeepsRecipes) {
    SolidGeom base = box({0, 0, 0}, {100, 100, 100});
    base.source = extrudeRecipe(1);
    base.history = SolidHistory(box({0, 0, 0}, {1, 1, 1}), {}, {});
    SolidGeom toolA = box({5, 0, 0}, {10, 10, 10});
    toolA.history = SolidHistory(box({0, 0, 0}, {2, 2, 2}), {}, {});
    SolidGeom toolB = toolA;
    toolB.kind = SolidGeom::Kind::sphere;

    std::vector<SolidFeature> features(2);
    features[0].op = SolidFeature::Op::subtract;
    features[0].tool = 1;
    features[1].op = SolidFeature::Op::intersect;
    features[1].tool = 2;
    features[1].suppressed = true;
    SolidHistory history(base, features, {toolA, toolB});

    ASSERT_EQ(history.solids.size(), 3u);
    for (const auto& solid : history.solids) EXPECT_FALSE(solid.history.has_value());
    EXPECT_EQ(history.solids[0].source, base.source);
    EXPECT_EQ(history.solids[2].kind, SolidGeom::Kind::sphere);
    EXPECT_EQ(history.features, features);
    EXPECT_EQ(&history.base(), &history.solids[0]);

    SolidHistory alone(base, {});
    ASSERT_EQ(alone.solids.size(), 1u);
    EXPECT_EQ(alone.base().size, base.size);
}

TEST(SolidHistoryTest, EmptyHistoryHasNoBase) {
    SolidHistory empty = Json::decode<SolidHistory>(Json::parse(R"({"solids":[],"features":[]})"));
    EXPECT_THROW((void)empty.base(), std::out_of_range);
}

TEST(SolidHistoryTest, ConstructorsAndConstants) {
    EXPECT_EQ(SolidFeature::bodyTool, -1);

    FeaturePattern lin = FeaturePattern::linear(3, {100, 0, 0});
    EXPECT_EQ(lin.kind, FeaturePattern::Kind::linear);
    EXPECT_EQ(lin.center, Vec2(0, 0));
    EXPECT_EQ(lin.angle, 0);
    EXPECT_FALSE(lin.count2 || lin.step2);

    FeaturePattern pol = FeaturePattern::polar(6, {5, 6}, kPi);
    EXPECT_EQ(pol.kind, FeaturePattern::Kind::polar);
    EXPECT_EQ(pol.count, 6);
    EXPECT_EQ(pol.step, Vec3(0, 0, 0));
    EXPECT_FALSE(pol.count2 || pol.step2);

    FeatureMirror flat = FeatureMirror::atHeight(100);
    EXPECT_EQ(flat.a, Vec2(0, 0));
    EXPECT_EQ(flat.b, Vec2(1, 0));
    EXPECT_EQ(flat.z, 100);
    EXPECT_FALSE(FeatureMirror::across({1, 2}, {3, 4}).z.has_value());
}

TEST(SolidJsonTest, RichSolidRoundTripsAndHashesAlike) {
    SolidGeom s = richSolid();
    SolidGeom back = roundTrip(s);
    EXPECT_EQ(back, s);
    EXPECT_EQ(hashOf(back), hashOf(s));
    // The recipe's solid input stays a solid geometry.
    ASSERT_NE(back.source->inputs[1].as<SolidGeom>(), nullptr);
    EXPECT_EQ(back.source->inputs[1].as<SolidGeom>()->size, Vec3(1, 1, 1));
}

TEST(SolidJsonTest, BoxWritesEveryRequiredKeyAndNoAbsentOnes) {
    boost::json::value j = toJson(box({0, 0, 0}, {1000, 500, 3000}));
    EXPECT_EQ(Json::write(j), R"({"kind":"box","origin":{"x":0,"y":0,"z":0},"size":{"x":1000,"y":500,"z":3000},)"
                              R"("profile":[],"height":0,"rotation":0,"meshVertices":[],"meshTriangles":[]})");
}

TEST(SolidJsonTest, MissingKeysAndUnknownKindsFail) {
    SolidGeom ball = box({1, 2, 3}, {50, 0, 0});
    ball.kind = SolidGeom::Kind::sphere;
    boost::json::object sphere = toJson(ball).as_object();
    EXPECT_EQ(Json::decode<SolidGeom>(sphere), ball);

    for (const char* key : {"kind", "origin", "size", "profile", "height", "rotation", "meshVertices", "meshTriangles"}) {
        boost::json::object missing = sphere;
        missing.erase(key);
        auto e = readError<SolidGeom>(Json::write(missing));
        EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound) << key;
        EXPECT_EQ(e.path(), key);
    }

    boost::json::object capital = sphere;
    capital["kind"] = "Box";
    auto e = readError<SolidGeom>(Json::write(capital));
    EXPECT_EQ(e.kind(), JsonError::Kind::dataCorrupted);
    EXPECT_EQ(e.path(), "kind");

    boost::json::object fractional = sphere;
    fractional["meshTriangles"] = boost::json::array{0, 1.5, 2};
    EXPECT_EQ(readError<SolidGeom>(Json::write(fractional)).path(), "meshTriangles[1]");

    // A bad feature deep in the history names its whole path.
    SolidGeom s = richSolid();
    boost::json::value j = toJson(s);
    j.at("history").at("features").as_array()[1].as_object()["op"] = "Union";
    EXPECT_EQ(readError<SolidGeom>(Json::write(j)).path(), "history.features[1].op");
}

TEST(SolidJsonTest, RecipeOptionalsReadAbsentWhenMissingOrNull) {
    SolidSource src = Json::decode<SolidSource>(Json::parse(
        R"({"kind":"pipe","profiles":[],"path":null,"elevation":0,"heights":[40,5],"twist":0,"endScale":1,"inputs":[]})"));
    EXPECT_EQ(src.kind, SolidSource::Kind::pipe);
    EXPECT_FALSE(src.path.has_value());
    EXPECT_FALSE(src.params.has_value());
    EXPECT_FALSE(src.expression.has_value());
    EXPECT_EQ(Json::write(toJson(src)),
              R"({"kind":"pipe","profiles":[],"elevation":0,"heights":[40,5],"twist":0,"endScale":1,"inputs":[]})");

    // A present but empty params list is not the same recipe as an absent one.
    SolidSource empty = src;
    empty.params = std::vector<double>{};
    EXPECT_NE(empty, src);
    EXPECT_EQ(roundTrip(empty), empty);

    auto e = readError<SolidSource>(R"({"kind":"pipe","profiles":[],"elevation":0,"heights":[],"twist":0,"endScale":1})");
    EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound);
    EXPECT_EQ(e.path(), "inputs");
}

TEST(SolidJsonTest, FeatureOptionalsAndRequiredKeys) {
    SolidFeature f = Json::decode<SolidFeature>(
        Json::parse(R"({"op":"union","tool":1,"suppressed":false,"name":"Boss","pattern":null})"));
    EXPECT_EQ(f.op, SolidFeature::Op::unionWith);
    EXPECT_FALSE(f.pattern || f.mirror || f.source);
    EXPECT_EQ(Json::write(toJson(f)), R"({"op":"union","tool":1,"suppressed":false,"name":"Boss"})");

    EXPECT_EQ(readError<SolidFeature>(R"({"op":"union","tool":1,"name":"Boss"})").path(), "suppressed");
    auto e = readError<SolidFeature>(R"({"op":"Union","tool":1,"suppressed":false,"name":"Boss"})");
    EXPECT_EQ(e.kind(), JsonError::Kind::dataCorrupted);
    EXPECT_EQ(e.path(), "op");

    // Every pattern writes all of its required keys, whatever its kind.
    boost::json::value polar = toJson(FeaturePattern::polar(4, {1, 1}, -kTwoPi));
    for (const char* key : {"kind", "count", "step", "center", "angle"}) EXPECT_TRUE(polar.as_object().contains(key));
    EXPECT_FALSE(polar.as_object().contains("count2"));
    EXPECT_EQ(roundTrip(FeaturePattern::linear(3, {100, 0, 0}, 2, std::nullopt)),
              FeaturePattern::linear(3, {100, 0, 0}, 2, std::nullopt));
    EXPECT_EQ(readError<FeaturePattern>(R"({"kind":"polar","count":4,"step":{"x":0,"y":0,"z":0},"angle":1})").path(),
              "center");
    EXPECT_EQ(readError<FeatureMirror>(R"({"a":{"x":0,"y":0},"z":5})").path(), "b");
}

TEST(SolidJsonTest, FailedReadLeavesTargetUntouched) {
    SolidGeom target = richSolid();
    const SolidGeom before = target;
    boost::json::value j = toJson(box({0, 0, 0}, {1, 1, 1}));
    j.as_object().erase("meshTriangles");
    EXPECT_THROW(fromJson(j, target), JsonError);
    EXPECT_EQ(target, before);
}

TEST(SolidJsonTest, EnumerationTextsAreTheCaseNames) {
    for (const auto& [kind, text] : EnumTable<SolidSource::Kind>::entries) {
        SolidSource src;
        src.kind = kind;
        EXPECT_EQ(toJson(src).at("kind").as_string(), text);
        EXPECT_EQ(roundTrip(src).kind, kind) << text;
    }
    for (const auto& [kind, text] : EnumTable<SolidGeom::Kind>::entries) {
        SolidGeom s;
        s.kind = kind;
        EXPECT_EQ(roundTrip(s).kind, kind) << text;
    }
    EXPECT_EQ(enumName(SolidSource::Kind::sweep3D), "sweep3D");
    EXPECT_EQ(enumName(SolidFeature::Op::unionWith), "union");
    EXPECT_EQ(parseEnum<SolidFeature::Op>("unionWith"), std::nullopt);
    EXPECT_EQ(parseEnum<FeaturePattern::Kind>("Polar"), std::nullopt);
}

TEST(SolidEqualityTest, FieldByFieldWithFloatingPointRules) {
    SolidGeom a = richSolid();
    SolidGeom b = a;
    EXPECT_EQ(a, b);

    // 0 and -0 compare and hash alike, deep inside the history too.
    a.history->solids[0].origin.x = 0.0;
    b.history->solids[0].origin.x = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));

    b.history->features[1].suppressed = !b.history->features[1].suppressed;
    EXPECT_NE(a, b);
    EXPECT_NE(hashOf(a), hashOf(b));

    SolidGeom nan = richSolid();
    nan.source->twist = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nan, nan);

    // An absent recipe differs from a default one; a nested input change shows.
    SolidGeom plain = box({0, 0, 0}, {1, 1, 1});
    SolidGeom withSource = plain;
    withSource.source = SolidSource{};
    EXPECT_NE(plain, withSource);
    SolidGeom changedInput = richSolid();
    changedInput.source->inputs[1].mut<SolidGeom>()->size.z = 2;
    EXPECT_NE(changedInput, richSolid());
}

// Builds a solid text nested `levels` deep, alternating the two ways solids
// nest (a history's solids, a recipe's geometry inputs); each level adds three
// JSON levels.
std::string nestedSolidText(int levels) {
    const std::string fields = R"("kind":"box","origin":{"x":0,"y":0,"z":0},"size":{"x":1,"y":1,"z":1},)"
                               R"("profile":[],"height":0,"rotation":0,"meshVertices":[],"meshTriangles":[])";
    std::string open = "{", close = "}";
    for (int i = 0; i < levels; ++i) {
        if (i % 2 == 0) {
            open += fields + R"(,"history":{"features":[],"solids":[{)";
            close = "}]}" + close;
        } else {
            open += fields + R"(,"source":{"kind":"csgTree","profiles":[],"elevation":0,"heights":[],"twist":0,)"
                             R"("endScale":1,"inputs":[{"type":"solid",)";
            close = "}]}" + close;
        }
    }
    return open + fields + close;
}

TEST(SolidJsonTest, DeepestAcceptedNestingDecodesWithoutExhaustingTheStack) {
    // Find the deepest text the parser still accepts.
    int levels = 0;
    while (true) {
        try {
            (void)Json::parse(nestedSolidText(levels + 1));
        } catch (const JsonError&) {
            break;
        }
        ++levels;
        ASSERT_LT(levels, Json::kMaxDepth) << "the depth limit is not applied";
    }
    ASSERT_GT(levels, 30);

    boost::json::value j = Json::parse(nestedSolidText(levels));
    SolidGeom deep = Json::decode<SolidGeom>(j);
    SolidGeom copy = deep;
    EXPECT_EQ(copy, deep);
    EXPECT_EQ(hashOf(copy), hashOf(deep));
    EXPECT_EQ(Json::decode<SolidGeom>(Json::parse(Json::write(toJson(deep)))), deep);
}

}  // namespace
}  // namespace zorva

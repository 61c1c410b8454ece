#include "engine/Model/AnnotationRecords.h"

#include "engine/Math/Json.h"
#include "engine/Math/JsonCoding.h"

#include "Model/RecordTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorva {
namespace {

using RecordTesting::expectNear;
using RecordTesting::readError;
using RecordTesting::roundTrip;

bool hasKey(const boost::json::value& j, const char* key) { return j.as_object().contains(key); }

TextGeom sampleText() {
    return {.position = {10, 20},
            .height = 2.5,
            .rotation = 0.5,
            .content = "Room 1\nKitchen",
            .style = "Standard",
            .halign = HAlign::center,
            .valign = VAlign::middle,
            .width = 40};
}

const char* const kTextJson =
    R"({"position":{"x":1,"y":2},"height":3,"rotation":0,"content":"A","style":"S","halign":"left","valign":"top","width":0})";

// Replaces the first occurrence of `from` in `text`.
std::string edited(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// ---- text and dimension ------------------------------------------------------

TEST(TextGeomTest, JsonRoundTripAndKeys) {
    TextGeom t = sampleText();
    EXPECT_EQ(Json::write(toJson(t)),
              R"({"position":{"x":10,"y":20},"height":2.5,"rotation":0.5,"content":"Room 1\nKitchen",)"
              R"("style":"Standard","halign":"center","valign":"middle","width":40})");
    EXPECT_EQ(roundTrip(t), t);

    auto read = Json::decode<TextGeom>(Json::parse(kTextJson));
    EXPECT_EQ(read.halign, HAlign::left);
    EXPECT_EQ(read.valign, VAlign::top);
    EXPECT_EQ(Json::decode<TextGeom>(Json::parse(edited(kTextJson, "\"left\"", "\"center\""))).halign, HAlign::center);
}

TEST(TextGeomTest, EveryKeyRequiredAndEnumsExact) {
    for (const char* key : {"position", "height", "rotation", "content", "style", "halign", "valign", "width"}) {
        auto j = Json::parse(kTextJson);
        j.as_object().erase(key);
        try {
            Json::decode<TextGeom>(j);
            ADD_FAILURE() << "accepted without " << key;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound);
            EXPECT_EQ(e.path(), key);
        }
    }
    for (const char* bad : {"\"centre\"", "\"Center\"", "\"LEFT\""}) {
        auto e = readError<TextGeom>(edited(kTextJson, "\"left\"", bad));
        EXPECT_EQ(e.kind(), JsonError::Kind::dataCorrupted);
        EXPECT_EQ(e.path(), "halign");
    }
    auto e = readError<TextGeom>(edited(kTextJson, "\"top\"", "\"Top\""));
    EXPECT_EQ(e.path(), "valign");
    e = readError<TextGeom>(edited(kTextJson, "\"height\":3", "\"height\":\"3\""));
    EXPECT_EQ(e.kind(), JsonError::Kind::typeMismatch);
    EXPECT_EQ(e.path(), "height");
}

TEST(TextGeomTest, EqualityAndHash) {
    TextGeom a = sampleText();
    TextGeom b = a;
    b.width = 41;
    EXPECT_NE(a, b);
    EXPECT_NE(hashOf(a), hashOf(b));
    b = a;
    b.rotation = -0.0;
    a.rotation = 0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));
    b.height = std::nan("");
    EXPECT_NE(b, b);
}

TEST(DimKindTest, RawValues) {
    EXPECT_EQ(kAllDimKinds.size(), 7u);
    EXPECT_EQ(kAllDimKinds.front(), DimKind::linear);
    EXPECT_EQ(kAllDimKinds.back(), DimKind::arcLength);
    for (DimKind k : kAllDimKinds) EXPECT_EQ(parseEnum<DimKind>(enumName(k)), k);
    EXPECT_EQ(enumName(DimKind::arcLength), "arcLength");
    EXPECT_EQ(parseEnum<DimKind>("arclength"), std::nullopt);
    EXPECT_EQ(parseEnum<HAlign>("center"), HAlign::center);
    EXPECT_EQ(parseEnum<VAlign>("baseline"), VAlign::baseline);
    EXPECT_EQ(parseEnum<VAlign>("Baseline"), std::nullopt);
}

TEST(DimensionGeomTest, OptionalKeys) {
    DimensionGeom d{DimKind::aligned, {{0, 0}, {100, 0}, {50, 10}}, std::nullopt, std::nullopt, "ISO-25"};
    auto j = toJson(d);
    EXPECT_EQ(Json::write(j),
              R"({"kind":"aligned","points":[{"x":0,"y":0},{"x":100,"y":0},{"x":50,"y":10}],"style":"ISO-25"})");
    auto back = Json::decode<DimensionGeom>(j);
    EXPECT_FALSE(back.rotation.has_value());
    EXPECT_FALSE(back.textOverride.has_value());
    EXPECT_EQ(back, d);

    DimensionGeom full{DimKind::linear, {{0, 0}, {3, 4}, {0, 10}}, 0.25, "<> mm", "Standard"};
    EXPECT_EQ(roundTrip(full), full);
    DimensionGeom emptyOverride = full;
    emptyOverride.textOverride = "";  // stored as given, distinct from absent
    EXPECT_EQ(roundTrip(emptyOverride), emptyOverride);
    EXPECT_NE(emptyOverride, d);

    auto nulls = Json::decode<DimensionGeom>(
        Json::parse(R"({"type":"dimension","kind":"radius","points":[],"rotation":null,"textOverride":null,"style":""})"));
    EXPECT_FALSE(nulls.rotation.has_value());
    EXPECT_FALSE(nulls.textOverride.has_value());
    EXPECT_EQ(nulls.kind, DimKind::radius);
}

TEST(DimensionGeomTest, ExtraPointsAndFailures) {
    DimensionGeom five{DimKind::linear, {{0, 0}, {1, 0}, {0, 1}, {7, 7}, {8, 8}}, std::nullopt, std::nullopt, "S"};
    auto back = roundTrip(five);
    EXPECT_EQ(back.points.size(), 5u);
    EXPECT_EQ(back, five);
    DimensionGeom three = five;
    three.points.resize(3);
    EXPECT_NE(three, five);
    EXPECT_NE(hashOf(three), hashOf(five));

    struct Case {
        const char* text;
        JsonError::Kind kind;
        const char* path;
    };
    const Case cases[] = {
        {R"({"kind":"arclength","points":[],"style":""})", JsonError::Kind::dataCorrupted, "kind"},
        {R"({"points":[],"style":""})", JsonError::Kind::keyNotFound, "kind"},
        {R"({"kind":"linear","style":""})", JsonError::Kind::keyNotFound, "points"},
        {R"({"kind":"linear","points":[]})", JsonError::Kind::keyNotFound, "style"},
        {R"({"kind":"linear","points":[],"rotation":"1","style":""})", JsonError::Kind::typeMismatch, "rotation"},
        {R"({"kind":"linear","points":[],"textOverride":5,"style":""})", JsonError::Kind::typeMismatch, "textOverride"},
    };
    for (const auto& c : cases) {
        auto e = readError<DimensionGeom>(c.text);
        EXPECT_EQ(e.kind(), c.kind) << c.text;
        EXPECT_EQ(e.path(), c.path) << c.text;
    }
    EXPECT_EQ(Json::decode<DimensionGeom>(Json::parse(R"({"kind":"arcLength","points":[],"style":""})")).kind,
              DimKind::arcLength);
}

// ---- hatch -------------------------------------------------------------------

TEST(HatchGeomTest, FillAndRoundTrip) {
    HatchGeom h{{{{{0, 0}, 0}, {{10, 0}, 0.5}, {{10, 10}, 0}}, {}}, "ANSI31", 2, 0.25, std::nullopt};
    auto j = toJson(h);
    EXPECT_FALSE(hasKey(j, "fill"));
    EXPECT_EQ(Json::decode<HatchGeom>(j), h);

    h.fill = ColorRef::byLayer();
    j = toJson(h);
    EXPECT_EQ(Json::write(j.as_object().at("fill")), "\"ByLayer\"");
    EXPECT_EQ(Json::decode<HatchGeom>(j), h);

    h.fill = ColorRef::rgb(255, 128, 0);
    EXPECT_EQ(roundTrip(h), h);

    const std::string base = R"({"loops":[],"pattern":"SOLID","scale":1,"angle":0)";
    EXPECT_EQ(Json::decode<HatchGeom>(Json::parse(base + R"(,"fill":"no such colour"})")).fill, ColorRef::byLayer());
    EXPECT_EQ(Json::decode<HatchGeom>(Json::parse(base + R"(,"fill":null})")).fill, std::nullopt);
    EXPECT_EQ(Json::decode<HatchGeom>(Json::parse(base + R"(,"fill":"3"})")).fill, ColorRef::aci(3));
    auto e = readError<HatchGeom>(base + R"(,"fill":3})");
    EXPECT_EQ(e.kind(), JsonError::Kind::typeMismatch);
    EXPECT_EQ(e.path(), "fill");
    e = readError<HatchGeom>(R"({"loops":[[{"p":{"x":0,"y":0}}]],"pattern":"SOLID","scale":1,"angle":0})");
    EXPECT_EQ(e.path(), "loops[0][0].bulge");
    e = readError<HatchGeom>(R"({"loops":[],"scale":1,"angle":0})");
    EXPECT_EQ(e.path(), "pattern");
}

TEST(HatchGeomTest, SolidPatternIgnoresCase) {
    HatchGeom h;
    for (const char* name : {"SOLID", "solid", "Solid"}) {
        h.pattern = name;
        EXPECT_TRUE(h.isSolid()) << name;
    }
    for (const char* name : {"ANSI31", "SOLID ", ""}) {
        h.pattern = name;
        EXPECT_FALSE(h.isSolid()) << name;
    }
}

// ---- leader, table, insert, image --------------------------------------------

TEST(LeaderGeomTest, RoundTripAndRequiredKeys) {
    LeaderGeom l{{{0, 0}, {10, 10}, {20, 10}}, "", 2.5};
    EXPECT_EQ(Json::write(toJson(l)),
              R"({"points":[{"x":0,"y":0},{"x":10,"y":10},{"x":20,"y":10}],"text":"","textHeight":2.5})");
    EXPECT_EQ(roundTrip(l), l);
    EXPECT_EQ(readError<LeaderGeom>(R"({"points":[],"text":"x"})").path(), "textHeight");
}

TEST(TableGeomTest, FillsOptional) {
    TableGeom t;
    t.origin = {0, 100};
    t.columnWidths = {30, 40};
    t.rowHeight = 8;
    t.cells = {{"a", "b"}, {"c"}};
    t.textHeight = 2.5;
    EXPECT_FALSE(t.fills.has_value());
    auto j = toJson(t);
    EXPECT_FALSE(hasKey(j, "fills"));
    EXPECT_EQ(Json::decode<TableGeom>(j), t);

    t.fills = std::map<std::string, RGBA>{{TableGeom::cellKey(0, 1), RGBA(1, 0, 0, 1)}};
    j = toJson(t);
    EXPECT_EQ(Json::write(j.as_object().at("fills")), R"({"0,1":{"r":1,"g":0,"b":0,"a":1}})");
    EXPECT_EQ(Json::decode<TableGeom>(j), t);

    EXPECT_EQ(TableGeom::cellKey(2, 0), "2,0");

    TableGeom other = t;
    other.cells[1][0] = "d";
    EXPECT_NE(other, t);
    EXPECT_NE(hashOf(other), hashOf(t));

    auto e = readError<TableGeom>(
        R"({"origin":{"x":0,"y":0},"columnWidths":[],"rowHeight":1,"cells":[],"textHeight":1,"fills":{"0,0":{"r":1}}})");
    EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound);
    EXPECT_EQ(e.path(), "fills.0,0.g");
    e = readError<TableGeom>(R"({"origin":{"x":0,"y":0},"columnWidths":[],"rowHeight":1,"cells":[[1]],"textHeight":1})");
    EXPECT_EQ(e.kind(), JsonError::Kind::typeMismatch);
    EXPECT_EQ(e.path(), "cells[0][0]");
}

TEST(InsertGeomTest, Transform) {
    struct Case {
        Vec2 position, scale;
        double rotation;
        Vec2 in, out;
    };
    const Case cases[] = {
        {{10, 0}, {2, 2}, kPi / 2, {1, 0}, {10, 2}},
        {{5, 6}, {-1, 1}, 0, {3, 4}, {2, 10}},
        {{0, 0}, {2, 3}, 0, {1, 1}, {2, 3}},
        {{1, 1}, {1, 2}, kPi, {1, 1}, {0, -1}},  // scaled before it is turned
    };
    for (const auto& c : cases) {
        InsertGeom ins{"B", c.position, c.scale, c.rotation, {}};
        expectNear(ins.transform().apply(c.in), c.out);
    }
    // The base point is the caller's: transform * translation(-base) puts it at position.
    InsertGeom ins{"B", {100, 50}, {2, 2}, 0.3, {}};
    Vec2 base{7, 8};
    expectNear((ins.transform() * Transform2D::translation(-base)).apply(base), Vec2(100, 50));
    EXPECT_TRUE(ins.transform().isMirroring() == false);
    EXPECT_TRUE(InsertGeom({"B", {0, 0}, {-1, 1}, 0, {}}).transform().isMirroring());
}

TEST(InsertGeomTest, JsonAndAttributes) {
    InsertGeom ins{"Door", {1, 2}, {1, -1}, 0.5, {{"TAG", "D1"}, {"WIDTH", "900"}}};
    EXPECT_EQ(Json::write(toJson(ins)),
              R"({"block":"Door","position":{"x":1,"y":2},"scale":{"x":1,"y":-1},"rotation":0.5,)"
              R"("attributes":{"TAG":"D1","WIDTH":"900"}})");
    EXPECT_EQ(roundTrip(ins), ins);

    InsertGeom bare{"B", {0, 0}, {1, 1}, 0, {}};
    EXPECT_NE(Json::write(toJson(bare)).find(R"("attributes":{})"), std::string::npos);
    EXPECT_EQ(roundTrip(bare), bare);

    auto e = readError<InsertGeom>(R"({"block":"B","position":{"x":0,"y":0},"scale":{"x":1,"y":1},"rotation":0})");
    EXPECT_EQ(e.kind(), JsonError::Kind::keyNotFound);
    EXPECT_EQ(e.path(), "attributes");
    e = readError<InsertGeom>(
        R"({"block":"B","position":{"x":0,"y":0},"scale":{"x":1,"y":1},"rotation":0,"attributes":{"A":1}})");
    EXPECT_EQ(e.kind(), JsonError::Kind::typeMismatch);
    EXPECT_EQ(e.path(), "attributes.A");

    // Maps compare by their pairs, whatever order they were filled in.
    InsertGeom a = bare, b = bare;
    a.attributes["X"] = "1";
    a.attributes["Y"] = "2";
    b.attributes["Y"] = "2";
    b.attributes["X"] = "1";
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));
    b.attributes["X"] = "3";
    EXPECT_NE(a, b);
}

TEST(ImageGeomTest, RoundTripAndEquality) {
    ImageGeom img{"plans/site.png", {10, 20}, {640, 480}, 0.1};
    EXPECT_EQ(Json::write(toJson(img)),
              R"({"path":"plans/site.png","origin":{"x":10,"y":20},"size":{"x":640,"y":480},"rotation":0.1})");
    EXPECT_EQ(roundTrip(img), img);
    EXPECT_EQ(readError<ImageGeom>(R"({"path":"a","origin":{"x":0,"y":0},"rotation":0})").path(), "size");

    ImageGeom zero = img, negZero = img;
    zero.rotation = 0;
    negZero.rotation = -0.0;
    EXPECT_EQ(zero, negZero);
    EXPECT_EQ(hashOf(zero), hashOf(negZero));
    ImageGeom nan = img;
    nan.size.x = std::nan("");
    EXPECT_NE(nan, nan);
}

TEST(AnnotationRecordsJsonTest, NonFiniteNumbersSurvive) {
    LeaderGeom l{{{INFINITY, -INFINITY}}, "x", std::nan("")};
    auto back = roundTrip(l);
    EXPECT_EQ(back.points[0].x, INFINITY);
    EXPECT_EQ(back.points[0].y, -INFINITY);
    EXPECT_TRUE(std::isnan(back.textHeight));
}

}  // namespace
}  // namespace zorva

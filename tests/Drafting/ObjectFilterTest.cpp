#include "engine/Drafting/ObjectQuery.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zorva {
namespace {

namespace OQ = ObjectQuery;
using OQ::Criterion;
using OQ::Op;

TEST(ObjectFilterTest, OperatorsAndWords) {
    ASSERT_EQ(OQ::allOps.size(), 6u);
    const char* raws[] = {"=", "!=", ">", "<", ">=", "<="};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(OQ::rawValue(OQ::allOps[i]), raws[i]);
        EXPECT_EQ(OQ::opFromRawValue(raws[i]), OQ::allOps[i]);
    }
    EXPECT_EQ(OQ::opFromRawValue("=="), std::nullopt);
    EXPECT_EQ(OQ::opFromRawValue(" ="), std::nullopt);

    struct Case {
        const char* word;
        std::optional<Op> op;
    } cases[] = {
        {"EQUALS", Op::eq}, {"==", Op::eq},     {"eq", Op::eq},      {"<>", Op::ne},  {"NotEqual", Op::ne},
        {"Greater", Op::gt}, {"less", Op::lt},  {"ge", Op::ge},      {"<=", Op::le},  {"gte", std::nullopt},
        {"", std::nullopt}, {"=>", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(OQ::criterionOp(c.word), c.op) << c.word;
    EXPECT_EQ(OQ::readOp("le"), Op::le);
    try {
        OQ::readOp("about");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unknown operator about");
    }
}

TEST(ObjectFilterTest, ReadsCriteria) {
    struct Case {
        const char* text;
        std::optional<Criterion> criterion;
    } cases[] = {
        {"a<=b", Criterion("a", Op::le, "b")},
        {"a>b=c", Criterion("a>b", Op::eq, "c")},
        {" radius >= 50\t", Criterion("radius", Op::ge, "50")},
        {"name = \"Main Hall\"", Criterion("name", Op::eq, "Main Hall")},
        {"name='x'", Criterion("name", Op::eq, "x")},
        {"layer=", Criterion("layer", Op::eq, "")},
        {"a<>b", Criterion("a", Op::ne, "b")},
        {"a==b", Criterion("a", Op::eq, "b")},
        {"a!=b", Criterion("a", Op::ne, "b")},
        {"\"circle\"", Criterion("type", Op::eq, "circle")},
        {"wall-*?_2", Criterion("type", Op::eq, "wall-*?_2")},
        {"=5", std::nullopt},
        {"A B", std::nullopt},
        {"   ", std::nullopt},
        {"\"\"", std::nullopt},
        {"a.b", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Criterion::parse(c.text), c.criterion) << c.text;
}

TEST(ObjectFilterTest, ReadsFilters) {
    using Groups = std::vector<std::vector<Criterion>>;
    struct Case {
        const char* text;
        std::optional<Groups> groups;
    } cases[] = {
        {"type=circle & radius>50 | layer=A-*",
         Groups{{Criterion("type", Op::eq, "circle"), Criterion("radius", Op::gt, "50")},
                {Criterion("layer", Op::eq, "A-*")}}},
        {"circle OR line", Groups{{Criterion("type", Op::eq, "circle")}, {Criterion("type", Op::eq, "line")}}},
        {"circle oR line", Groups{{Criterion("type", Op::eq, "circle")}, {Criterion("type", Op::eq, "line")}}},
        {"circle, line", Groups{{Criterion("type", Op::eq, "circle"), Criterion("type", Op::eq, "line")}}},
        {"circle AND layer=0; x<1",
         Groups{{Criterion("type", Op::eq, "circle"), Criterion("layer", Op::eq, "0"), Criterion("x", Op::lt, "1")}}},
        {"circle,", Groups{{Criterion("type", Op::eq, "circle")}}},
        {"circle&", Groups{{Criterion("type", Op::eq, "circle")}}},
        {"|circle||", Groups{{Criterion("type", Op::eq, "circle")}}},
        {"circle & =5", std::nullopt},
        {"circle | A B", std::nullopt},
        {"circle &   & line", std::nullopt},
        {"", std::nullopt},
        {"|,&;", std::nullopt},
    };
    for (const Case& c : cases) {
        auto filter = OQ::Filter::parse(c.text);
        ASSERT_EQ(filter.has_value(), c.groups.has_value()) << c.text;
        if (filter) {
            EXPECT_EQ(filter->groups, *c.groups) << c.text;
        }
    }
    try {
        OQ::Filter::read("=5");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "Invalid filter expression. Use property op value, e.g. type=circle & radius>=50 | layer=A-*.");
    }
    EXPECT_EQ(OQ::Filter::read("line").groups.size(), 1u);
}

TEST(ObjectFilterTest, ComparesValues) {
    struct Case {
        const char* objectValue;
        Op op;
        const char* criterionValue;
        const char* property;
        bool holds;
    } cases[] = {
        {"49.99999999995", Op::ge, "50", "radius", true},
        {"49.9", Op::ge, "50", "radius", false},
        {"0", Op::eq, "0.0000000001", "x", true},
        {"0", Op::eq, "0.00000001", "x", false},
        {"0", Op::ne, "0.00000001", "x", true},
        {"51", Op::gt, "50", "radius", true},
        {"50", Op::gt, "50", "radius", false},
        {"50", Op::le, "50", "radius", true},
        {"49", Op::lt, "50", "radius", true},
        {"100", Op::eq, "1m", "length", false},
        {"A-WALL", Op::eq, "a-*", "layer", true},
        {"A-WALL", Op::ne, "a-*", "layer", false},
        {"C-DOOR", Op::ge, "b", "layer", true},
        {"abc", Op::ge, "ABC", "layer", true},
        {"abc", Op::le, "ABC", "layer", true},
        {"abc", Op::lt, "abd", "layer", true},
        {"", Op::eq, "", "layer", true},
        {"x", Op::eq, "", "layer", false},
        {"ByLayer", Op::eq, "bylayer", "color", true},
        {"ByLayer", Op::eq, "bylayer", "COLOR", true},
        {"1", Op::eq, "red", "color", true},
        {"1", Op::ne, "2", "color", true},
        {"1", Op::gt, "2", "color", false},
        {"10", Op::gt, "9", "color", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OQ::compare(c.objectValue, c.op, c.criterionValue, c.property), c.holds)
            << c.objectValue << " " << OQ::rawValue(c.op) << " " << c.criterionValue;
}

TEST(ObjectFilterTest, MatchesObjects) {
    ZorvaDocument doc;
    const std::int64_t small = doc.add(Geometry(CircleGeom{{0, 0}, 10}), "A-WALL", ColorRef());
    const std::int64_t big = doc.add(Geometry(CircleGeom{{0, 0}, 60}), "0", ColorRef());
    const std::int64_t line = doc.add(Geometry(LineGeom{{0, 0}, {3, 4}}), "", ColorRef());
    const std::int64_t wall = doc.addElement(BIMGeometry(WallGeom{{0, 0}, {5, 0}, 0.2, 3}), std::nullopt, "S-WALL");

    struct Case {
        const char* filter;
        std::vector<std::int64_t> matched;
    } cases[] = {
        {"type=circle & radius>50 | layer=A-*", {small, big}},
        {"circle or line", {small, big, line}},
        {"circle, line", {}},
        {"type!=circle", {line, wall}},
        {"type>circle", {}},
        {"layer=", {line}},
        {"length=5", {line, wall}},
        {"length!=5", {small, big}},
        {"length<6", {line, wall}},
        {"length>=6.2832", {small, big}},
        {"objecttype=wall", {wall}},
        {"element", {wall}},
        {"*", {small, big, line, wall}},
    };
    for (const Case& c : cases) {
        const OQ::Filter filter = OQ::Filter::read(c.filter);
        std::vector<std::int64_t> matched;
        for (std::int64_t id : {small, big, line, wall})
            if (filter.matches(id, doc)) matched.push_back(id);
        EXPECT_EQ(matched, c.matched) << c.filter;
    }
    EXPECT_FALSE(OQ::Filter().matches(small, doc));
    EXPECT_TRUE(Criterion("nosuch", Op::ne, "x").matches(small, doc));
    for (Op op : {Op::eq, Op::gt, Op::lt, Op::ge, Op::le})
        EXPECT_FALSE(Criterion("nosuch", op, "x").matches(small, doc));
}

}  // namespace
}  // namespace zorva

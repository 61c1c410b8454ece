#include "engine/Commands/SysVarCatalog.h"

#include "engine/Model/Document.h"
#include "engine/Model/Styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zorva {
namespace {

using SysVarCatalog::Kind;
using SysVarCatalog::Validation;

Validation validate(const std::string& name, const std::string& typed) {
    const auto* entry = SysVarCatalog::info(name);
    EXPECT_NE(entry, nullptr) << name;
    return entry ? SysVarCatalog::validate(*entry, typed) : Validation{};
}

TEST(SysVarTest, TableHasEveryVariableInOrder) {
    const auto& all = SysVarCatalog::all();
    ASSERT_EQ(all.size(), 213u);
    EXPECT_EQ(all.front().name, "ANGBASE");
    EXPECT_EQ(all.back().name, "ZOOMWHEEL");
    auto position = [&](const std::string& name) {
        return std::find_if(all.begin(), all.end(), [&](const auto& i) { return i.name == name; }) - all.begin();
    };
    EXPECT_EQ(position("CETRANSPARENCY"), position("CELTSCALE") + 1);
    EXPECT_EQ(position("CELTYPE"), position("CETRANSPARENCY") + 1);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& i) { return i.readOnly; }), 28);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& i) { return i.kind == Kind::integer; }), 67);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& i) { return i.kind == Kind::point; }), 12);
    for (const auto& i : all) EXPECT_FALSE(i.summary.empty()) << i.name;

    struct Row {
        std::string name;
        Kind kind;
        std::string defaultValue, range;
        bool readOnly;
    };
    for (const Row& r : std::vector<Row>{
             {"LUNITS", Kind::integer, "2", "1..5", false},
             {"OSMODE", Kind::integer, "4133", "0..32767", false},
             {"GRIDUNIT", Kind::point, "100", "", false},
             {"SNAPUNIT", Kind::point, "100", "", false},
             {"LIMMAX", Kind::point, "420,297", "", false},
             {"HPTRANSPARENCY", Kind::string, "use current", "", false},
             {"ANGBASE", Kind::real, "0", "", false},
             {"BACKZ", Kind::real, "0", "", true},
             {"LOCALE", Kind::string, "en", "", true},
             {"DWGNAME", Kind::string, "", "", true},
             {"GRIDMODE", Kind::flag, "1", "", false},
         }) {
        const auto* entry = SysVarCatalog::info(r.name);
        ASSERT_NE(entry, nullptr) << r.name;
        EXPECT_EQ(entry->kind, r.kind) << r.name;
        EXPECT_EQ(entry->defaultValue, r.defaultValue) << r.name;
        EXPECT_EQ(entry->range, r.range) << r.name;
        EXPECT_EQ(entry->readOnly, r.readOnly) << r.name;
    }
    EXPECT_NE(SysVarCatalog::info("lunits"), nullptr);
    EXPECT_EQ(SysVarCatalog::info(" LUNITS"), nullptr);
    EXPECT_EQ(SysVarCatalog::info("NOSUCHVAR"), nullptr);
    EXPECT_EQ(parseEnum<Kind>("flag"), Kind::flag);
    EXPECT_EQ(enumName(Kind::real), "real");
}

TEST(SysVarTest, ValidationGivesTheNormalFormOrTheRangeMessage) {
    struct Case {
        std::string name, typed;
        std::optional<std::string> value, message;
    };
    for (const Case& c : std::vector<Case>{
             {"LUNITS", "2.5", {}, "LUNITS requires an integer."},
             {"LUNITS", "abc", {}, "LUNITS requires a number."},
             {"LUNITS", "  3 ", "3", {}},
             {"LUNITS", "\t3\u3000", "3", {}},  // an ideographic space is horizontal white space too
             {"ANGDIR", "2", {}, "ANGDIR: value must be one of 0,1."},
             {"APERTURE", "0", {}, "APERTURE: value must be between 1 and 50."},
             {"CELTSCALE", "0", {}, "CELTSCALE: value must be greater than 0."},
             {"CHAMFERA", "-1", {}, "CHAMFERA: value must be at least 0."},
             {"FACETRES", "20", {}, "FACETRES: value must be between 0.01 and 10."},
             {"SPLINESEGS", "-32768", "-32768", {}},
             {"USERI1", "-5", "-5", {}},
             {"USERI1", "2*3", "6", {}},  // typed values go through the number reader
             {"USERI1", "1e30", {}, "USERI1 requires an integer."},
             {"USERI1", "1/0", {}, "USERI1 requires a number."},
             {"USERR1", "1/0", {}, "USERR1 requires a number."},
             {"LTSCALE", "0.33333333333333", "0.3333333333", {}},
             {"TEXTSIZE", "2.5m", "2500", {}},
             {"GRIDMODE", "Yes", "1", {}},
             {"GRIDMODE", "OFF", "0", {}},
             {"GRIDMODE", "2", {}, "GRIDMODE requires 0 or 1."},
             {"GRIDUNIT", "50", "50,50", {}},
             {"GRIDUNIT", "10,20,30", "10,20", {}},
             {"GRIDUNIT", ",20", "20,20", {}},
             {"GRIDUNIT", "a,b", {}, "GRIDUNIT requires a point x,y."},
             {"GRIDUNIT", "", {}, "GRIDUNIT requires a point x,y."},
             {"GRIDUNIT", "0.123456789, 1", "0.12345679,1", {}},
             {"CLAYER", "  Walls  ", "Walls", {}},
             {"CLAYER", "A\nB", "A\nB", {}},
         }) {
        SCOPED_TRACE(c.name + " <- \"" + c.typed + "\"");
        const auto v = validate(c.name, c.typed);
        EXPECT_EQ(v.value, c.value);
        EXPECT_EQ(v.message, c.message);
    }
}

TEST(SysVarTest, RangeCheck) {
    EXPECT_FALSE(SysVarCatalog::check(5, ""));
    EXPECT_FALSE(SysVarCatalog::check(5, " 0..10 "));
    EXPECT_FALSE(SysVarCatalog::check(2.11, "0..2.11"));
    EXPECT_EQ(SysVarCatalog::check(2.12, "0..2.11"), "value must be between 0 and 2.11.");
    EXPECT_FALSE(SysVarCatalog::check(2, "0,1,2"));
    EXPECT_EQ(SysVarCatalog::check(std::nan(""), ">=0"), "value must be at least 0.");
}

class SysVarComputedTest : public ::testing::Test {
protected:
    ZorvaDocument doc;
    SysVarCatalog::EditorView view() { return {.doc = &doc}; }
    std::optional<std::string> get(const std::string& name) { return SysVarCatalog::computed(name, view()); }
};

TEST_F(SysVarComputedTest, UnsavedDrawingAndEditorState) {
    EXPECT_EQ(get("DWGNAME"), "Drawing1.zorva");
    EXPECT_EQ(get("DWGPREFIX"), "");
    EXPECT_EQ(get("DWGTITLED"), "0");
    EXPECT_EQ(get("LASTPOINT"), "0,0");
    EXPECT_EQ(get("DBMOD"), "0");
    EXPECT_EQ(get("CMDACTIVE"), "0");
    EXPECT_EQ(get("UNDOCTL"), "1");
    EXPECT_EQ(get("DWGCODEPAGE"), "UTF-8");
    EXPECT_EQ(get("PERIMETER"), "0");
    EXPECT_FALSE(get("LUNITS"));
    EXPECT_FALSE(get("NOSUCH"));

    SysVarCatalog::EditorView saved{.doc = &doc,
                                    .filePath = "/home/a/plans/house.zorva",
                                    .isDirty = true,
                                    .activeCommand = "LINE",
                                    .lastPoint = Vec2{1.5, -2.123456789},
                                    .hasUndoSteps = true};
    EXPECT_EQ(SysVarCatalog::computed("dwgname", saved), "house.zorva");
    EXPECT_EQ(SysVarCatalog::computed("DWGPREFIX", saved), "/home/a/plans/");
    EXPECT_EQ(SysVarCatalog::computed("CMDNAMES", saved), "LINE");
    EXPECT_EQ(SysVarCatalog::computed("LASTPOINT", saved), "1.5,-2.12345679");
    EXPECT_EQ(SysVarCatalog::computed("UNDOCTL", saved), "5");
    const auto date = SysVarCatalog::computed("DATE", saved);
    ASSERT_TRUE(date);
    EXPECT_GT(std::stod(*date), 2460000.0);
    EXPECT_EQ(SysVarCatalog::computed("CDATE", saved)->size(), 15u);
}

TEST_F(SysVarComputedTest, WorldFrameAndExtents) {
    doc.setVariable("UCSORG", "0,0");
    doc.setVariable("UCSANG", "abc");
    EXPECT_EQ(get("worlducs"), "1");
    doc.setVariable("UCSORG", "10,0");
    EXPECT_EQ(get("WORLDUCS"), "0");
    EXPECT_EQ(get("UCSORG"), "10,0");

    EXPECT_EQ(get("EXTMIN"), "0,0");
    doc.layers.mut().push_back(Layer{.name = "Hidden", .visible = false});
    doc.add(Geometry{LineGeom{{-500, -500}, {900, 900}}}, "Hidden", ColorRef{});
    EXPECT_EQ(get("EXTMAX"), "0,0");
    doc.add(Geometry{LineGeom{{10, 20}, {30, 5}}}, "NoSuchLayer", ColorRef{});
    doc.add(Geometry{CircleGeom{{100, 100}, 10}}, "0", ColorRef{});
    EXPECT_EQ(get("EXTMIN"), "10,5");
    EXPECT_EQ(get("EXTMAX"), "110,110");
}

TEST(SysVarTest, DimensionVariablesLiveInTheStyle) {
    DimStyle style;
    EXPECT_TRUE(SysVarCatalog::dimSet("DIMBLK", "ARCHTICK", style));
    EXPECT_EQ(style.arrow, ArrowKind::architecturalTick);
    EXPECT_TRUE(SysVarCatalog::dimSet("DIMBLK", "Dot", style));
    EXPECT_EQ(style.arrow, ArrowKind::dot);
    EXPECT_FALSE(SysVarCatalog::dimSet("DIMBLK", "arrow", style));
    EXPECT_EQ(style.arrow, ArrowKind::dot);
    EXPECT_TRUE(SysVarCatalog::dimSet("DIMBLK", "ClosedFilled", style));
    EXPECT_EQ(SysVarCatalog::dimGet("DIMBLK", style), "closedFilled");

    style.arrowSize = 7;
    EXPECT_TRUE(SysVarCatalog::dimSet("DIMASZ", "abc", style));
    EXPECT_EQ(style.arrowSize, 0);
    EXPECT_FALSE(SysVarCatalog::dimSet("dimasz", "3", style));
    EXPECT_TRUE(SysVarCatalog::dimSet("DIMTXT", "2.123456789", style));
    EXPECT_EQ(SysVarCatalog::dimGet("DIMTXT", style), "2.12345679");
    EXPECT_TRUE(SysVarCatalog::dimSet("DIMDEC", "3.9", style));
    EXPECT_EQ(SysVarCatalog::dimGet("DIMDEC", style), "3");
    EXPECT_TRUE(SysVarCatalog::dimSet("DIMDEC", "1e300", style));  // stored overrides arrive unchecked
    EXPECT_EQ(style.decimals, INT64_MAX);
    EXPECT_TRUE(SysVarCatalog::dimSet("DIMPOST", " mm", style));
    EXPECT_EQ(SysVarCatalog::dimGet("DIMPOST", style), " mm");
    EXPECT_FALSE(SysVarCatalog::dimGet("LUNITS", style));
    EXPECT_EQ(SysVarCatalog::dimStyleVars().size(), 10u);
}

}  // namespace
}  // namespace zorva

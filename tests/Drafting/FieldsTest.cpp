#include "engine/Drafting/Fields.h"

#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <gtest/gtest.h>

using namespace zorva;

namespace {

// A millimetre drawing with a line of length 1234.5 and a 2500 x 1000 closed
// polyline (2,500,000 mm²).
struct FieldDrawing {
    ZorvaDocument doc;
    std::int64_t line = doc.add(Geometry(LineGeom{{10, 20}, {1244.5, 20}}), "0", ColorRef());
    std::int64_t area = doc.add(
        Geometry(PolylineGeom::fromPoints({{0, 0}, {2500, 0}, {2500, 1000}, {0, 1000}}, true)), "0", ColorRef());

    std::int64_t addFieldText(const std::string& templ) {
        Entity e;
        e.geometry = Geometry(TextGeom{{0, 0}, 2.5, 0, templ});
        e.props[std::string(Fields::templateKey)] = templ;
        return doc.add(e);
    }
    std::string shown(std::int64_t id) const { return doc.entity(id)->geometry.as<TextGeom>()->content; }
};

}  // namespace

TEST(FieldsTest, CodesAndOptions) {
    FieldDrawing d;
    d.doc.setVariable("RADIUS", "10");
    d.doc.currentLayer = "A-NOTE";
    const std::string L = "#" + std::to_string(d.line);
    const std::string A = "#" + std::to_string(d.area);
    struct Case {
        std::string code;
        std::optional<std::string> value;
    } cases[] = {
        {"length(" + L + ")", "1235"},
        {"length(" + L + "):2", "1234.50"},
        {" length(" + L.substr(1) + ") : m : 2", "1.23"},
        {"area(" + A + "):m2:2", "2.50"},
        {"area(" + A + ")", "2500000"},
        {"area(" + A + "):furlong", "2500000"},
        {"posx(" + L + ")", "10"},
        {"length(#999)", std::nullopt},
        {"length()", std::nullopt},
        {"var(clayer)", "A-NOTE"},
        {"var(FOO)", std::nullopt},
        {"var(radius)", "10"},
        {"nonsense", std::nullopt},
        {"expr(2*pi*RADIUS):2", "62.83"},
        {"expr(2*pi*MISSING)", std::nullopt},
        {"expr(2e3+1)", "2001"},
        {"expr({area(" + A + ")}/1000000):2", "2.50"},
        {"expr(length(" + L + ")*2)", "2470"},  // the code is printed first, then used
        {"count(line)", "1"},
        {"count", "2"},
        {"sheetcount", std::to_string(d.doc.layouts.size())},
        {"date(HH:mm)", std::nullopt},
        {"date", std::nullopt},  // not volatile
    };
    for (const auto& c : cases) EXPECT_EQ(Fields::evaluate(c.code, d.doc, false), c.value) << c.code;
    EXPECT_EQ(Fields::evaluate("date", d.doc, true)->size(), 10u);
}

TEST(FieldsTest, HostileNestingDoesNotResolve) {
    FieldDrawing d;
    std::string code = "1";
    for (int i = 0; i < 5000; ++i) code = "expr({" + code + "}+1)";
    EXPECT_EQ(Fields::evaluate(code, d.doc, false), std::nullopt);
    EXPECT_EQ(Fields::expand("%<" + code + ">%", d.doc, std::nullopt, false), "####");
    // A braced code ends at the first "}", so one code inside another is fine.
    EXPECT_EQ(Fields::evaluate("expr({expr(1+1)}*3)", d.doc, false), "6");
}

TEST(FieldsTest, ExpandKeepsUnterminatedMarkersAndDatesOnPlainRefresh) {
    FieldDrawing d;
    EXPECT_EQ(Fields::expand("abc %<area(#1)", d.doc, std::nullopt, false), "abc %<area(#1)");
    EXPECT_EQ(Fields::expand("a %<nope>% b", d.doc, std::nullopt, false), "a #### b");
    EXPECT_EQ(Fields::expand("%<date>% %<var(clayer)>%", d.doc, std::string("old"), false), "old");
    EXPECT_EQ(Fields::expand("%<date(HH:mm)>%", d.doc, std::nullopt, true), "####");
}

TEST(FieldsTest, UpdateAllFollowsTheDrawing) {
    FieldDrawing d;
    const auto text = d.addFieldText("Length %<length(#" + std::to_string(d.line) + ")>% mm");
    EXPECT_FALSE(Fields::updateAll(d.doc, std::set<std::int64_t>{}, false));
    EXPECT_TRUE(Fields::updateAll(d.doc, std::nullopt, false));
    EXPECT_EQ(d.shown(text), "Length 1235 mm");
    EXPECT_FALSE(Fields::updateAll(d.doc, std::nullopt, false));

    // The measured line moves; the template stays and the text follows.
    d.doc.entities.mut(*d.doc.entityIndex(d.line)).geometry = Geometry(LineGeom{{0, 0}, {100, 0}});
    EXPECT_TRUE(Fields::updateAll(d.doc, std::nullopt, false));
    EXPECT_EQ(d.shown(text), "Length 100 mm");
    EXPECT_EQ(d.doc.entity(text)->props.at("field"), "Length %<length(#" + std::to_string(d.line) + ")>% mm");

    // Erased: the code no longer resolves.
    d.doc.remove({d.line});
    EXPECT_TRUE(Fields::updateAll(d.doc, std::nullopt, false));
    EXPECT_EQ(d.shown(text), "Length #### mm");
}

TEST(FieldsTest, TextsReadTheDrawingAsTheRefreshFoundIt) {
    FieldDrawing d;
    const auto a = d.addFieldText("A");
    const auto b = d.addFieldText("B");
    d.doc.entities.mut(*d.doc.entityIndex(a)).props["field"] = "%<prop(#" + std::to_string(b) + ",content)>%";
    d.doc.entities.mut(*d.doc.entityIndex(b)).props["field"] = "%<prop(#" + std::to_string(a) + ",content)>%";
    Fields::updateAll(d.doc, std::nullopt, false);
    EXPECT_EQ(d.shown(a), "B");
    EXPECT_EQ(d.shown(b), "A");
}

TEST(FieldsTest, SheetCodesInLayouts) {
    FieldDrawing d;
    ASSERT_FALSE(d.doc.layouts.empty());
    Entity e;
    e.id = d.doc.allocateID();
    e.geometry = Geometry(TextGeom{{0, 0}, 2.5, 0, ""});
    e.props["field"] = "%<sheetnumber>% / %<sheetcount>%";
    const std::size_t last = d.doc.layouts.size() - 1;
    d.doc.layouts.mut()[last].entities.push_back(e);
    EXPECT_TRUE(Fields::updateAll(d.doc, std::nullopt, false));
    EXPECT_EQ(d.doc.layouts[last].entities.back().geometry.as<TextGeom>()->content,
              std::to_string(last + 1) + " / " + std::to_string(d.doc.layouts.size()));
}

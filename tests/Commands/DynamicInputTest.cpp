// Dynamic input: keyword places in the prompt text, the mode, the field
// values at the cursor and the command-line token of typed field texts.

#include "EditorTesting.h"

#include "engine/Commands/DynamicInput.h"
#include "engine/Geometry/Snap3D.h"

#include <cmath>

namespace zorva::testing {
namespace {
namespace DynamicInputTestScope {

using Kind = InputRequest::Kind;
using namespace DynamicInput;

InputRequest prompt(std::string message, std::set<Kind> kinds, Lines keywords = {},
                    std::optional<Vec2> base = std::nullopt) {
    InputRequest r;
    r.message = std::move(message);
    r.kinds = std::move(kinds);
    r.keywords = std::move(keywords);
    r.base = base;
    return r;
}

class DynamicInputTest : public EditorFixture {
protected:
    void set(const std::string& name, const std::string& value) {
        ed->editDoc([&](ZorvaDocument& d) { d.setVariable(name, value); });
    }
    void expectFields(Vec2 cursor, std::optional<double> length, std::optional<double> angle, double x, double y,
                      bool relative, bool onFace) {
        const auto f = fields(*ed, cursor);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->length.has_value(), length.has_value());
        if (length && f->length) {
            EXPECT_NEAR(*f->length, *length, 1e-9);
        }
        EXPECT_EQ(f->angle.has_value(), angle.has_value());
        if (angle && f->angle) {
            EXPECT_NEAR(*f->angle, *angle, 1e-2);
        }
        EXPECT_NEAR(f->x, x, 1e-9);
        EXPECT_NEAR(f->y, y, 1e-9);
        EXPECT_EQ(f->relative, relative);
        EXPECT_EQ(f->onFace, onFace);
    }
};

TEST(DynamicInputSpans, KeywordsAreFoundAfterTheLastBracket) {
    const auto spans = keywordSpans(prompt("Specify next point", {Kind::point}, {"Undo", "Close"}));
    // "Specify next point [Undo/Close]:"
    EXPECT_EQ(spans, (std::vector<KeywordSpan>{{"Undo", 20, 4}, {"Close", 25, 5}}));
    // A "[" in the message itself: the search starts after the last one.
    InputRequest r = prompt("Pick [A] Width", {Kind::point}, {"Width", "Undo"});
    const std::string text = r.promptText();  // "Pick [A] Width [Width/Undo]:"
    EXPECT_EQ(keywordSpans(r), (std::vector<KeywordSpan>{{"Width", 16, 5}, {"Undo", 22, 4}}));
    EXPECT_EQ(text.substr(16, 5), "Width");
    // The same keyword twice is found twice, each after the one before.
    EXPECT_EQ(keywordSpans(prompt("P", {Kind::point}, {"A", "A"})),
              (std::vector<KeywordSpan>{{"A", 3, 1}, {"A", 5, 1}}));
    EXPECT_TRUE(keywordSpans(prompt("No keywords [x]", {Kind::point})).empty());
}

TEST_F(DynamicInputTest, ModeFollowsTheSwitchAndDynmode) {
    struct Case {
        std::optional<std::string> dynmode;
        int expected;
    } cases[] = {{std::nullopt, 3}, {"-2", 2}, {"1", 1}, {"x", 3}, {"", 3}, {"2.5", 3}, {"+0", 0}, {"-9", 3}};
    for (const Case& c : cases) {
        if (c.dynmode) set("DYNMODE", *c.dynmode);
        EXPECT_EQ(mode(*ed), c.expected) << c.dynmode.value_or("<unset>");
    }
    set("DYNMODE", "2");
    ed->settings.dynamicInput = false;
    EXPECT_EQ(mode(*ed), 0);
}

TEST_F(DynamicInputTest, FieldsInTheUserFrame) {
    EXPECT_FALSE(fields(*ed, {0, 0}));  // no prompt
    ed->request = prompt("Text", {Kind::string});
    EXPECT_FALSE(fields(*ed, {0, 0}));

    // First point of a line, frame turned by 90 degrees about (100, 0).
    set("UCSORG", "100,0");
    set("UCSANG", "90");
    ed->request = prompt("Specify first point", {Kind::point});
    expectFields({100, 50}, std::nullopt, std::nullopt, 50, 0, false, false);

    set("UCSORG", "0,0");
    set("UCSANG", "0");
    ed->request = prompt("Specify next point", {Kind::point}, {}, Vec2{0, 0});
    expectFields({3, -4}, 5, 306.87, 3, -4, true, false);
    set("DYNPICOORDS", "1");
    ed->request->base = Vec2{1, 1};
    expectFields({3, -4}, std::hypot(2, 5), deg(std::atan2(-5, 2)) + 360, 3, -4, false, false);

    ed->settings.dynamicInput = false;
    EXPECT_FALSE(fields(*ed, {3, -4}));
}

TEST_F(DynamicInputTest, DistancePromptsMeasureFromTheLastPoint) {
    ed->request = prompt("Specify distance", {Kind::distance});
    expectFields({3, 4}, std::nullopt, std::nullopt, 3, 4, false, false);
    ed->setLastPoint(Vec2{3, 0});
    expectFields({3, 4}, 4, 90, 0, 4, true, false);
    ed->relativeZeroLock = Vec2{0, 4};
    expectFields({3, 4}, 3, 0, 3, 0, true, false);
}

TEST_F(DynamicInputTest, FieldsOnASlopedFace) {
    // A roof plane rising along y at 45 degrees through the origin.
    const double s = std::sqrt(0.5);
    ed->dynamicFace = std::make_shared<const DynamicUCS::Face>(DynamicUCS::Face{{0, 0, 0}, {0, -s, s}, {1, 0, 0}, 7});
    set("UCSANG", "90");  // plays no part on a face
    ed->request = prompt("Specify point", {Kind::point});
    expectFields({2, 3}, std::nullopt, std::nullopt, 2, 3 * std::sqrt(2.0), false, true);
    ed->request->base = Vec2{2, 0};
    expectFields({2, 3}, 3 * std::sqrt(2.0), 90, 0, 3 * std::sqrt(2.0), true, true);
    // A face turned straight up falls back to the plane case.
    ed->dynamicFace = std::make_shared<const DynamicUCS::Face>(DynamicUCS::Face{{0, 0, 5}, {0, 0, 1}, {1, 0, 0}, 7});
    set("UCSANG", "0");
    expectFields({2, 3}, 3, 90, 0, 3, true, false);
}

TEST_F(DynamicInputTest, TokensFromTypedFields) {
    ed->request = prompt("Specify next point", {Kind::point}, {}, Vec2{0, 0});
    using T = std::optional<std::string>;
    struct Case {
        T length, angle, x, y;
        bool relative;
        T expected;
    } cases[] = {
        {"100", "45", {}, {}, false, "@100<45"},
        {" 100\t", {}, {}, {}, false, "100"},
        {"100", "abc", {}, {}, false, {}},
        {"abc", "45", {}, {}, false, {}},
        {"2m+300", "N45dE", {}, {}, false, "@2m+300<N45dE"},
        {{}, "45", "10", "20", true, "@10,20"},
        {"  ", {}, "10", "20", false, "#10,20"},
        {{}, {}, "10", "", true, {}},
        {{}, {}, "10", "x", true, {}},
        {"", "", "", "", true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(token(*ed, c.length, c.angle, c.x, c.y, c.relative), c.expected)
            << c.length.value_or("-") << " " << c.angle.value_or("-") << " " << c.x.value_or("-");
    ed->request->base.reset();  // nothing to be relative to
    EXPECT_EQ(token(*ed, {}, {}, "10", "20", true), "#10,20");
}

}  // namespace DynamicInputTestScope
}  // namespace
}  // namespace zorva::testing

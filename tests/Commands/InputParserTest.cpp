#include "engine/Commands/InputParser.h"

#include "engine/Commands/EditorServices.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace zorva {
namespace {
namespace InputParserTestScope {

using Kind = InputRequest::Kind;
using namespace InputParser;

InputRequest request(std::set<Kind> kinds, std::vector<std::string> keywords = {},
                     std::optional<Vec2> base = std::nullopt) {
    InputRequest r;
    r.message = "Test";
    r.kinds = std::move(kinds);
    r.keywords = std::move(keywords);
    r.base = base;
    return r;
}

// Each test starts from the parser's initial process-wide state.
class InputParserTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        context = ParseContext{};
        lastZ = 0;
        lastParsedZ.reset();
        lastTypedLocal.reset();
    }

    static CommandInput answer(std::string_view text, const InputRequest& r, std::optional<Vec2> last = std::nullopt,
                               std::optional<Vec2> cursor = std::nullopt, bool ortho = false) {
        auto result = parse(text, r, last, cursor, ortho);
        if (auto* failure = std::get_if<ParseFailure>(&result)) {
            ADD_FAILURE() << "\"" << text << "\" failed: " << failure->message;
            return CommandInput::cancel();
        }
        return std::get<CommandInput>(result);
    }
    static std::string failure(std::string_view text, const InputRequest& r, std::optional<Vec2> last = std::nullopt) {
        auto result = parse(text, r, last, std::nullopt, false);
        auto* f = std::get_if<ParseFailure>(&result);
        return f ? f->message : "(parsed)";
    }
    static void expectPoint(const CommandInput& input, Vec2 expected) {
        const Vec2* p = input.asPoint();
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->x, expected.x, 1e-9);
        EXPECT_NEAR(p->y, expected.y, 1e-9);
    }
};

TEST_F(InputParserTest, EnterKeywordsAndTheirAbbreviations) {
    const auto point = request({Kind::point}, {"Undo", "Close"});
    EXPECT_EQ(answer("  \t ", point), CommandInput::enter());
    EXPECT_EQ(answer("c", point), CommandInput::keyword("Close"));
    EXPECT_EQ(answer("u", point), CommandInput::keyword("Undo"));
    EXPECT_EQ(answer("clo", point), CommandInput::keyword("Close"));
    EXPECT_EQ(answer(" CLOSE ", point), CommandInput::keyword("Close"));

    EXPECT_EQ(matchKeyword("co", {"Copy", "Close"}), "Copy");  // only "Copy" begins with "co"
    EXPECT_EQ(matchKeyword("co", {"Copy", "Corner"}), std::nullopt);
    EXPECT_EQ(matchKeyword("la", {"LAyer", "Label"}), "LAyer");
    EXPECT_EQ(matchKeyword("x", {"eXit"}), "eXit");
    EXPECT_EQ(matchKeyword("a", {"All", "Add"}), "All");
    EXPECT_EQ(matchKeyword("ad", {"All", "Add"}), "Add");
    EXPECT_EQ(matchKeyword("_end", {"Endpoint"}), std::nullopt);

    // Two keywords begin with "co": no keyword, so the later steps read it.
    const auto copyCorner = request({Kind::point, Kind::string}, {"Copy", "Corner"});
    EXPECT_EQ(answer("co", copyCorner), CommandInput::text("co"));
}

TEST_F(InputParserTest, AbsoluteRelativeAndPolarPoints) {
    const auto point = request({Kind::point});
    expectPoint(answer("10,20", point), {10, 20});
    expectPoint(answer("10,20,5", point), {10, 20});
    EXPECT_EQ(lastZ, 5);
    EXPECT_EQ(lastParsedZ, 5);
    EXPECT_EQ(parsePoint3("@5,0", Vec3{10, 20, lastZ}), (Vec3{15, 20, 5}));

    expectPoint(answer("@", point, Vec2{7, 8}), {7, 8});
    expectPoint(answer("@3,4", point), {3, 4});  // from the world origin
    expectPoint(answer("@100<90", point, Vec2{10, 10}), {10, 110});
    expectPoint(answer("@2m<0", point, Vec2{0, 0}), {2000, 0});
    expectPoint(answer("@10<N45dE", point, Vec2{0, 0}), {10 * std::cos(std::numbers::pi / 4), 10 * std::sin(std::numbers::pi / 4)});
    expectPoint(answer("(2+3)*2,1", point), {10, 1});

    auto spherical = parsePoint3("100<45<90", std::nullopt);
    ASSERT_TRUE(spherical);
    EXPECT_NEAR(spherical->x, 0, 1e-9);
    EXPECT_NEAR(spherical->y, 0, 1e-9);
    EXPECT_NEAR(spherical->z, 100, 1e-9);
    auto cylindrical = parsePoint3("10<90,7", std::nullopt);
    ASSERT_TRUE(cylindrical);
    EXPECT_NEAR(cylindrical->y, 10, 1e-9);
    EXPECT_EQ(cylindrical->z, 7);

    for (const char* bad : {"1,2,3,4", "1", "a,b", "@", "*@10,0", "#*5,5", "10<", "<5", "1,,2"})
        EXPECT_FALSE(parsePoint3(bad, std::nullopt)) << bad;
}

TEST_F(InputParserTest, FramesPrefixesAndTypedLocal) {
    context.ucs = UCSFrame{{100, 0}, std::numbers::pi / 2};
    auto local = parsePoint3("10,0", std::nullopt);
    ASSERT_TRUE(local);
    EXPECT_NEAR(local->x, 100, 1e-9);
    EXPECT_NEAR(local->y, 10, 1e-9);
    EXPECT_EQ(lastTypedLocal, (TypedLocal{{10, 0, 0}, false}));

    EXPECT_EQ(parsePoint3("*0,0", std::nullopt), (Vec3{0, 0, 0}));
    EXPECT_FALSE(lastTypedLocal);  // "*" in a user frame leaves nothing typed locally
    EXPECT_EQ(parsePoint3("#5,5", std::nullopt), parsePoint3("5,5", std::nullopt));

    auto worldRelative = parsePoint3("@*10,0", Vec3{1, 2, 3});
    ASSERT_TRUE(worldRelative);
    EXPECT_EQ(*worldRelative, (Vec3{11, 2, 3}));

    context.ucs = UCSFrame::world;
    ASSERT_TRUE(parsePoint3("*1,2", std::nullopt));
    EXPECT_EQ(lastTypedLocal, (TypedLocal{{1, 2, 0}, false}));
    ASSERT_TRUE(parsePoint3("@3,4,5", std::nullopt));
    EXPECT_EQ(lastTypedLocal, (TypedLocal{{3, 4, 5}, true}));
    EXPECT_FALSE(parsePoint3("bad", std::nullopt));
    EXPECT_FALSE(lastTypedLocal);
}

TEST_F(InputParserTest, SharedCoordinatesAndTabForm) {
    context.shared = SharedCoordinates{.basePoint = {50, 60}, .easting = 1000, .northing = 2000, .elevation = 12};
    EXPECT_EQ(parsePoint3("S:1000,2000", Vec3{9, 9, 9}), (Vec3{50, 60, -12}));
    EXPECT_EQ(parsePoint3("s:1010,2000,20", std::nullopt), (Vec3{60, 60, 8}));
    context.shared.northAngle = 90;
    auto turned = parsePoint3("S:1010,2000", std::nullopt);
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->x, 50, 1e-9);
    EXPECT_NEAR(turned->y, 70, 1e-9);
    EXPECT_FALSE(parsePoint3("S:1", std::nullopt));

    auto tab = parsePoint3("50\t30", Vec3{0, 0, 0});
    ASSERT_TRUE(tab);
    EXPECT_NEAR(tab->x, 50 * std::cos(std::numbers::pi / 6), 1e-9);
    EXPECT_NEAR(tab->y, 25, 1e-9);
    EXPECT_FALSE(parsePoint3("@50\t30", Vec3{}));
    EXPECT_FALSE(parsePoint3("50\t30\t1", Vec3{}));
}

TEST_F(InputParserTest, DirectDistanceEntry) {
    const auto point = request({Kind::point}, {}, Vec2{0, 0});
    expectPoint(answer("10", point, std::nullopt, Vec2{3, 4}), {6, 8});
    expectPoint(answer("10", point, std::nullopt, Vec2{3, 4}, true), {0, 10});
    expectPoint(answer("10", point, std::nullopt, Vec2{0, 0}), {10, 0});
    expectPoint(answer("10", point, std::nullopt, Vec2{-5, 1}, true), {-10, 0});
    // The request's base wins over the last point.
    expectPoint(answer("10", point, Vec2{100, 100}, Vec2{0, -1}), {0, -10});
    expectPoint(answer("5", request({Kind::point}), Vec2{1, 1}), {6, 1});
    EXPECT_EQ(failure("10", request({Kind::point})),
              "Invalid input \"10\". Enter a point as x,y  @dx,dy  or  @distance<angle.");
    EXPECT_EQ(answer("10", request({Kind::point, Kind::distance}), Vec2{0, 0}), CommandInput::number(10));
}

TEST_F(InputParserTest, SelectionIds) {
    const auto withPoints = request({Kind::selection, Kind::point}, {"All", "Add"});
    expectPoint(answer("12,15", withPoints), {12, 15});
    EXPECT_EQ(answer("#12,15", withPoints), CommandInput::selection({12, 15}));
    EXPECT_EQ(answer("a", withPoints), CommandInput::keyword("All"));
    const auto idsOnly = request({Kind::selection});
    EXPECT_EQ(answer("12, x, 15", idsOnly), CommandInput::selection({12, 15}));
    EXPECT_EQ(answer("#7", request({Kind::entity})), CommandInput::selection({7}));
    EXPECT_EQ(answer("all", request({Kind::selection}, {"All"})), CommandInput::keyword("All"));
    EXPECT_EQ(failure("x", idsOnly), "Invalid input \"x\". Try again.");
    EXPECT_EQ(failure("99999999999999999999", idsOnly), "Invalid input \"99999999999999999999\". Try again.");
}

TEST_F(InputParserTest, NumbersTextAndFailureMessages) {
    EXPECT_EQ(answer("2.5m", request({Kind::distance})), CommandInput::number(2500));
    EXPECT_EQ(answer("N", request({Kind::angle})), CommandInput::number(90));
    EXPECT_EQ(answer("7", request({Kind::integer})), CommandInput::number(7));
    EXPECT_EQ(answer("  Hello ", request({Kind::string})), CommandInput::text("  Hello "));
    EXPECT_EQ(answer(" word ", request({Kind::keyword})), CommandInput::text("word"));

    struct Case {
        std::set<Kind> kinds;
        std::string hint;
    };
    for (const Case& c : std::vector<Case>{
             {{Kind::angle, Kind::distance, Kind::point}, "Enter a point as x,y  @dx,dy  or  @distance<angle."},
             {{Kind::angle, Kind::distance}, "Enter a distance."},
             {{Kind::integer, Kind::angle}, "Enter an angle in degrees."},
             {{Kind::integer}, "Enter a whole number."},
             {{Kind::selection}, "Try again."},
         })
        EXPECT_EQ(failure(" abc ", request(c.kinds)), "Invalid input \"abc\". " + c.hint);
    EXPECT_EQ(failure("1/0", request({Kind::distance})), "Invalid input \"1/0\". Enter a distance.");
}

TEST_F(InputParserTest, ModifierAndOverrideWords) {
    EXPECT_EQ(pointModifier("fro"), "FROM");
    EXPECT_EQ(pointModifier("_MTP"), "M2P");
    EXPECT_EQ(pointModifier("'.xy"), ".XY");
    EXPECT_EQ(pointModifier("tt"), "TT");
    EXPECT_EQ(pointModifier("FROMX"), std::nullopt);
    EXPECT_EQ(snapOverride("_end", {}), "END");
    EXPECT_EQ(snapOverride("'END", {}), "END");
    EXPECT_EQ(snapOverride("gce", {}), "GCEN");
    EXPECT_EQ(snapOverride("end", {"Endpoint"}), std::nullopt);
    EXPECT_EQ(snapOverride("ending", {}), std::nullopt);
    EXPECT_EQ(snapOverrides().size(), 36u);
    EXPECT_EQ(snapKind("PER"), SnapKind::perpendicular);
    EXPECT_EQ(snapKind("GCEN"), std::nullopt);
    EXPECT_EQ(snapKind("end"), std::nullopt);
}

TEST_F(InputParserTest, HostileInputGivesAnAnswerOrInvalidInput) {
    const auto r = request({Kind::point, Kind::distance});
    std::string manyTokens;
    for (int i = 0; i < 100000; ++i) manyTokens += "1,";
    EXPECT_TRUE(std::holds_alternative<ParseFailure>(parse(manyTokens, r, std::nullopt, std::nullopt, false)));
    EXPECT_TRUE(std::holds_alternative<ParseFailure>(
        parse(std::string(100000, '(') + "1", r, std::nullopt, std::nullopt, false)));
    EXPECT_EQ(failure("1e400,0", request({Kind::point})),
              "Invalid input \"1e400,0\". Enter a point as x,y  @dx,dy  or  @distance<angle.");
    EXPECT_EQ(failure("ab\xff", request({Kind::point})),
              "Invalid input \"ab\xEF\xBF\xBD\". Enter a point as x,y  @dx,dy  or  @distance<angle.");
    EXPECT_FALSE(parsePoint3("1e308*10,0", std::nullopt));
    EXPECT_FALSE(parsePoint3(std::string(100000, '@'), std::nullopt));
    EXPECT_FALSE(matchKeyword(std::string(100000, 'a'), {"All"}));
}

TEST_F(InputParserTest, InstalledIntoTheEditorWithTheDocumentContext) {
    installEditorServices();
    ZorvaDocument doc;
    doc.units = Units::meters;
    doc.setVariable("UCSORG", "10,0");
    const auto result = editorServices().parse("500mm,0", request({Kind::point}), doc, std::nullopt, std::nullopt, false);
    ASSERT_TRUE(std::holds_alternative<CommandInput>(result));
    expectPoint(std::get<CommandInput>(result), {10.5, 0});
    EXPECT_EQ(editorServices().pointModifier("mtp"), "M2P");
    EXPECT_EQ(editorServices().snapOverride("NEAR", {}), "NEA");
}

}  // namespace InputParserTestScope
}  // namespace
}  // namespace zorva

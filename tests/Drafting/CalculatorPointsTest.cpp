#include "engine/Drafting/CalculatorPoints.h"

#include "engine/Commands/InputParser.h"

#include <gtest/gtest.h>

#include <numbers>
#include <stdexcept>
#include <string>

namespace zorva {
namespace {

// The editor's point syntax, as the calculator command hands it over.
std::optional<Vec2> readPoint(std::string_view text) { return InputParser::parsePoint(text, std::nullopt); }

class CalculatorPointsTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        InputParser::context = ParseContext{};
        InputParser::lastZ = 0;
        InputParser::lastParsedZ.reset();
    }
};

TEST_F(CalculatorPointsTest, DistAndAngInsideArithmetic) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"dist(0,0;3,4)*2", 10},
        {"DIST(0,0;3,4)", 5},
        {"Dist([0,0],[3,4])", 5},
        {"dist( 0 , 0 ; 3 , 4 )", 5},
        {"ang(0,0;0,10)", 90},
        {"ang(0,0;0,-10)", 270},
        {"ang(0,0;10,0)", 0},
        {"dist(0,0;3,4)+ang(0,0;1,1)", 50},
        {"sqrt(dist(0,0;0,16))", 4},
        {"dist(0,0;3,4;5,5)", std::nullopt},
        {"dist(0,0)", std::nullopt},
        {"dist(0,0;3,4", std::nullopt},
        {"dist(", std::nullopt},
        {"dist(ang(0,0;1,1);3,4)", std::nullopt},  // calls are not evaluated inside point arguments
        {"dist(0,0;x,4)", std::nullopt},
        {"tang(0,0;1,0)", std::nullopt},  // found inside a longer word: "t(0)" is no expression
        {"2m+dist(0,0;0,500)", 2500},     // the number reader takes what the calculator does not
        {"1+", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = CalcFunctions::evaluate(c.text, readPoint);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
        if (v) {
            EXPECT_NEAR(*v, *c.value, 1e-9) << c.text;
        }
    }
}

TEST_F(CalculatorPointsTest, AtMostAHundredCallsAreReplaced) {
    std::string hundred = "0";
    for (int i = 0; i < 100; ++i) hundred += "+dist(0,0;3,4)";
    EXPECT_EQ(CalcFunctions::evaluate(hundred, readPoint), 500.0);
    EXPECT_EQ(CalcFunctions::evaluate(hundred + "+dist(0,0;3,4)", readPoint), std::nullopt);
}

TEST_F(CalculatorPointsTest, PointsAreReadInWorldCoordinates) {
    const ParseContext userFrame{Units::millimeters, UCSFrame{{100, 100}, std::numbers::pi / 2}, {}};
    InputParser::context = userFrame;
    EXPECT_NEAR(*CalcFunctions::evaluate("ang(0,0;10,0)", readPoint), 0, 1e-12);
    const auto p = CalcFunctions::points("[1,2],[3,4]", readPoint);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (std::vector<Vec2>{{1, 2}, {3, 4}}));
    EXPECT_EQ(InputParser::context, userFrame);

    EXPECT_FALSE(CalcFunctions::points("1,2;nope", readPoint));
    EXPECT_EQ(InputParser::context, userFrame);
    const auto throwing = [](std::string_view) -> std::optional<Vec2> { throw std::runtime_error("reader failed"); };
    EXPECT_THROW(CalcFunctions::points("1,2", throwing), std::runtime_error);
    EXPECT_EQ(InputParser::context, userFrame);
}

TEST_F(CalculatorPointsTest, PointPieces) {
    EXPECT_EQ(CalcFunctions::points("", readPoint), std::vector<Vec2>{});
    EXPECT_EQ(CalcFunctions::points(";;1,2;", readPoint), (std::vector<Vec2>{{1, 2}}));
    EXPECT_EQ(CalcFunctions::points(" \t1,2\t;3,4 ", readPoint), (std::vector<Vec2>{{1, 2}, {3, 4}}));
    EXPECT_EQ(CalcFunctions::points("[5,6", readPoint), std::vector<Vec2>{});  // an unclosed bracket gives no piece
}

TEST_F(CalculatorPointsTest, ThirdCoordinateIsRememberedNotMeasured) {
    EXPECT_EQ(CalcFunctions::evaluate("dist(0,0,500;3,4,0)", readPoint), 5.0);
    EXPECT_EQ(InputParser::lastZ, 0);
    EXPECT_EQ(InputParser::lastParsedZ, 0);
    EXPECT_EQ(CalcFunctions::evaluate("dist(0,0,0;3,4,7)", readPoint), 5.0);
    EXPECT_EQ(InputParser::lastZ, 7);
}

}  // namespace
}  // namespace zorva

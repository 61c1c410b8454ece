#include "engine/Model/Calculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace zorva {
namespace {

using CommandHelpers::evaluate;

struct Case {
    std::string text;
    std::optional<double> value;
};

void expectAll(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        const auto value = evaluate(c.text);
        if (!c.value) {
            EXPECT_FALSE(value.has_value()) << "gave " << value.value_or(0);
        } else {
            ASSERT_TRUE(value.has_value());
            EXPECT_NEAR(*value, *c.value, 1e-12 * std::max(1.0, std::fabs(*c.value)));
        }
    }
}

TEST(CalculatorTest, PrecedenceAssociativityAndSigns) {
    expectAll({
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"2^3^2", 512},  // ^ groups from the right
        {"(2^3)^2", 64},
        {"-2^2", 4},     // a sign binds tighter than ^
        {"2^-1", 0.5},
        {"2*-3", -6},
        {"--3", 3},
        {"+-+3", -3},
        {"10-4-3", 3},   // left to right
        {"8/4/2", 1},
        {"2*3^2", 18},
        {"1 000", 1000}, // spaces go before parsing
        {" 1 + 2 ", 3},
    });
}

TEST(CalculatorTest, NumbersConstantsAndFunctions) {
    constexpr double pi = std::numbers::pi;
    expectAll({
        {"2e3", 2000},
        {"1.5E-3", 0.0015},
        {"2.5e+1", 25},
        {".5", 0.5},
        {"5.", 5},
        {"PI", pi},
        {"e*2", 5.43656365691809},
        {"sin(90)", 1},
        {"cos(60)", 0.5},
        {"tan(45)", 1},
        {"asin(1)", 90},
        {"acos(0)", 90},
        {"atan(1)", 45},
        {"r2d(pi)", 180},
        {"d2r(180)", pi},
        {"SQRT(16)", 4},
        {"Sqrt(4)", 2},
        {"abs(-3.5)", 3.5},
        {"log(1000)", 3},
        {"ln(e)", 1},
        {"exp(0)", 1},
        {"round(2.5)", 3},
        {"round(-2.5)", -3},
        {"floor(-1.5)", -2},
        {"ceil(-1.5)", -1},
        {"sqrt(sqrt(16))*(1+1)", 4},
    });
}

TEST(CalculatorTest, InfinitiesOnlyMatterInTheFinalValue) {
    expectAll({
        {"atan(1/0)", 90},
        {"1/(1/0)", 0},
        {"1/1e400", 0},  // an out-of-range number reads as an infinity
        {"1/0", std::nullopt},
        {"0/0", std::nullopt},
        {"sqrt(-1)", std::nullopt},
        {"1e400", std::nullopt},
        {"10^400", std::nullopt},
        {"ln(0)", std::nullopt},
    });
}

TEST(CalculatorTest, RejectsWhatIsNotOneCompleteExpression) {
    expectAll({
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1\t+\t2", std::nullopt},  // only U+0020 is removed
        {"1+2\n", std::nullopt},
        {"2e", std::nullopt},       // the e is left over
        {"e2", std::nullopt},
        {"2pi", std::nullopt},
        {"pi(2)", std::nullopt},
        {"sin 90", std::nullopt},   // becomes the unknown name sin90
        {"sin()", std::nullopt},
        {"sqrt", std::nullopt},
        {"atan2(1,2)", std::nullopt},
        {"foo(1)", std::nullopt},
        {"(1+2", std::nullopt},
        {"1+2)", std::nullopt},
        {"1+", std::nullopt},
        {"*2", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e+", std::nullopt},
        {"1e5e3", std::nullopt},
        {".", std::nullopt},
        {"2,5", std::nullopt},
        {"\xEF\xBC\x92", std::nullopt},  // a full-width digit is not a decimal digit
        {"\xC2\xBD", std::nullopt},      // neither is a vulgar fraction
        {"\xCE\xA0\xCE\x99", std::nullopt},  // Greek capitals ΠΙ lower-case to an unknown name
    });
}

TEST(CalculatorTest, InvalidUtf8IsASyntaxError) {
    expectAll({
        {"1+\xFF", std::nullopt},
        {"\xC0\xB1", std::nullopt},        // overlong "1"
        {"1\xED\xA0\x80", std::nullopt},   // encoded surrogate
        {"2*\xE2\x82", std::nullopt},      // truncated sequence
    });
}

TEST(CalculatorTest, DeepNestingGivesNoResultWithoutExhaustingTheStack) {
    auto nested = [](int depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); };
    EXPECT_EQ(evaluate(nested(CommandHelpers::Calc::maxNesting)), 1);
    EXPECT_FALSE(evaluate(nested(CommandHelpers::Calc::maxNesting + 1)));
    EXPECT_FALSE(evaluate(nested(200000)));
    EXPECT_FALSE(evaluate(std::string(200000, '-') + "1"));
    EXPECT_FALSE(evaluate(std::string(200000, '(')));

    std::string tower;
    for (int i = 0; i < 100000; ++i) tower += "1^";
    EXPECT_FALSE(evaluate(tower + "1"));
    std::string calls;
    for (int i = 0; i < 100000; ++i) calls += "abs(";
    EXPECT_FALSE(evaluate(calls + "1" + std::string(100000, ')')));

    // Long flat expressions are not nesting and still evaluate.
    std::string sum = "0";
    for (int i = 0; i < 100000; ++i) sum += "+1";
    EXPECT_EQ(evaluate(sum), 100000);
}

TEST(CalculatorTest, RulesStopAtWhatTheyCannotConsume) {
    CommandHelpers::Calc calc{U"1+2)*3"};
    EXPECT_EQ(calc.expr(), 3);
    EXPECT_EQ(calc.pos, 3u);  // the stray ")" is left for evaluate to refuse

    CommandHelpers::Calc power{U"2^3^2*2"};
    EXPECT_EQ(power.power(), 512);
    EXPECT_EQ(power.pos, 5u);
    EXPECT_EQ(power.nesting, 0);
}

}  // namespace
}  // namespace zorva

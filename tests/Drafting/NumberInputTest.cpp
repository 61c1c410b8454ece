#include "engine/Drafting/NumberInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace zorva {
namespace {
namespace NumberInputTestScope {

using namespace InputParser;

struct Case {
    std::string text;
    std::optional<double> value;
};

template <class Reader>
void expectAll(const std::vector<Case>& cases, Reader read) {
    for (const auto& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        const auto value = read(c.text);
        if (!c.value) {
            EXPECT_FALSE(value.has_value()) << "gave " << value.value_or(0);
        } else {
            ASSERT_TRUE(value.has_value());
            EXPECT_NEAR(*value, *c.value, 1e-9 * std::max(1.0, std::fabs(*c.value)));
        }
    }
}

TEST(NumberInputTest, PlainNumbersAndUnitsInAMillimetreDrawing) {
    expectAll(
        {
            {"1 000", 1000},
            {"+5", 5},
            {"-2.5e2", -250},
            {".5", 0.5},
            {"2.5m", 2500},
            {"2m+300mm", 2300},
            {"1.5e3mm", 1500},
            {"1e-3m", 1},
            {"1.5 M", 1500},  // blanks go, the suffix is caseless
            {"3ft", 914.4},
            {"2yd", 1828.8},
            {"5ft+6in", 1676.4},
            {"5ft6in", std::nullopt},  // two values without an operator
            {"10xy", std::nullopt},
            {"km", std::nullopt},
            {"1.2.3m", std::nullopt},
            {"", std::nullopt},
            {"inf", std::nullopt},
            {"nan", std::nullopt},
            {"0x10", std::nullopt},
            {"1e999", std::nullopt},  // beyond a double: not a number
            {"1e-999", 0},
        },
        [](const std::string& t) { return parseNumber(t, Units::millimeters); });
}

TEST(NumberInputTest, UnitsFollowTheDrawingUnit) {
    expectAll({{"300mm", 0.3}, {"2km", 2000}}, [](const std::string& t) { return parseNumber(t, Units::meters); });
    expectAll({{"5'6\"", 5.5}, {"66\"", 5.5}, {"1yd", 3}}, [](const std::string& t) {
        return parseNumber(t, Units::feet);
    });
}

TEST(NumberInputTest, FeetAndInches) {
    expectAll({{"5'6\"", 1676.4}, {"5'-6\"", 1676.4}, {"66\"", 1676.4}, {"5'", 1524}, {"x'y", 0}, {"1'2'3", 0}},
              [](const std::string& t) { return parseNumber(t, Units::millimeters); });
}

TEST(NumberInputTest, Arithmetic) {
    expectAll({{"(2+3)*4", 20},
               {"2+3*4", 14},
               {"2*-3", -6},
               {"-(2+3)", -5},
               {"(1+2", 3},
               {"1+2)", std::nullopt},
               {"+5*2", std::nullopt},
               {"3/4", 0.75},
               {"1-1/2", 0.5},
               {"2^3", std::nullopt},
               {"1e3+1", 1001},
               {"1e", std::nullopt},
               {"12", std::nullopt},  // no operator: not arithmetic
               {"()", std::nullopt}},
              evalArithmetic);
    auto infinite = evalArithmetic("1/0");
    ASSERT_TRUE(infinite);
    EXPECT_TRUE(std::isinf(*infinite));
}

TEST(NumberInputTest, ConvertedTextKeepsPlainNumbersAsTyped) {
    EXPECT_EQ(convertUnitSuffixes("2m+300", Units::millimeters), "(2000)+300");
    EXPECT_EQ(convertUnitSuffixes("1.5e+3mm*2", Units::millimeters), "(1500)*2");
    EXPECT_EQ(convertUnitSuffixes("5\u00B5m", Units::millimeters), std::nullopt);  // a letter of another script
}

TEST(NumberInputTest, Angles) {
    expectAll({{"N45d30'E", 44.5},
               {"S30W", 240},
               {"n45w", 135},
               {"s10e", 280},
               {"ne", 90},
               {"N", 90},
               {"S", 270},
               {"E", 0},
               {"W", 180},
               {"100g", 90},
               {"3.14159265358979r", 180},
               {"10d30'15\"", 10.504166666666666},
               {"-0d30'", -0.5},
               {"10d30", std::nullopt},
               {"xd30'", std::nullopt},
               {"90/2", 45},
               {"45\u00B0", 45},
               {"45d", 45},
               {"12\u00B030'", 12.5},
               {"", std::nullopt},
               {"Nabc E", std::nullopt}},
              [](const std::string& t) { return parseAngleDegrees(t, Units::millimeters); });
}

TEST(NumberInputTest, HostileTextGivesAnAnswerWithoutCrashing) {
    const std::string deepParens = std::string(100000, '(') + "1";
    EXPECT_FALSE(evalArithmetic(deepParens));
    EXPECT_FALSE(parseNumber(std::string(100000, '-') + "1"));
    EXPECT_EQ(parseNumber(std::string(50, '(') + "1+1" + std::string(50, ')'), Units::millimeters), 2);
    EXPECT_FALSE(parseAngleDegrees(std::string(50000, 'n') + "45" + std::string(50000, 'e')));
    EXPECT_FALSE(parseNumber("\xff\xfe" "12m"));
    EXPECT_FALSE(parseNumber(std::string(100000, '9') + "mm").has_value());
    EXPECT_EQ(parseNumber("0." + std::string(100000, '0') + "1", Units::millimeters), 0);
}

}  // namespace NumberInputTestScope
}  // namespace
}  // namespace zorva

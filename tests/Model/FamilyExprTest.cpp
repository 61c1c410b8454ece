#include "engine/Model/FamilyExpr.h"

#include "engine/Model/Families.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zorva {
namespace {

struct EvalCase {
    const char* text;
    std::optional<double> expected;  // nothing: evaluation fails
};

void expectCases(const std::vector<EvalCase>& cases, const std::map<std::string, double>& variables = {}) {
    for (const auto& c : cases) {
        auto value = FamilyExpr::evaluate(c.text, variables);
        if (!c.expected) {
            EXPECT_FALSE(value.has_value()) << c.text << " gave " << value.value_or(0);
        } else {
            ASSERT_TRUE(value.has_value()) << c.text;
            EXPECT_NEAR(*value, *c.expected, 1e-9) << c.text;
        }
    }
}

TEST(FamilyExprEvaluate, GrammarAndPrecedence) {
    expectCases({
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"(1 + 2)", 3},
        {"(1 + 2", std::nullopt},
        {"1 + 2 * 3", 7},
        {"2^3^2", 512},
        {"-2^2", 4},
        {"2^-1", 0.5},
        {"-7 % 3", -1},
        {"7 ÷ 2 × 3", 10.5},
        {"--3", 3},
        {"-!0", -1},
        {"  1+1  ", 2},
    });
}

TEST(FamilyExprEvaluate, ComparisonsAndLogic) {
    expectCases({
        {"1/0", std::nullopt},
        {"1/0 > 5", 1},
        {"sqrt(-1)", std::nullopt},
        {"log(0)", std::nullopt},
        {"0.1 + 0.2 == 0.3", 1},
        {"0.1 + 0.2 = 0.3", 1},
        {"1 + 1e-10 <= 1", 1},
        {"1 + 1e-10 > 1", 1},
        {"1 <> 2", 1},
        {"2 != 2", 0},
        {"3 > 2 > 1", std::nullopt},
        {"not 0", 1},
        {"!5", 0},
        {"1 and 0 or 1", 1},
        {"1 && 0 || 0", 0},
        {"1 AND 1", std::nullopt},
        {"0 and zzz", std::nullopt},
        {"1 orb", std::nullopt},
    });
}

TEST(FamilyExprEvaluate, NamesConstantsAndFunctions) {
    std::map<std::string, double> vars = {{"Width", 900}, {"x", 0}, {"nothing", 7}, {"Host.Width", 3}};
    expectCases(
        {
            {"width/2", 450},
            {"WIDTH", 900},
            {"nothing", 7},
            {"host.width", 3},
            {"unknown", std::nullopt},
            {"yes + true", 2},
            {"no", 0},
            {"PI", M_PI},
            {"sin(30)", 0.5},
            {"atan2(1, 1)", 45},
            {"acos(0)", 90},
            {"round(1234, 50)", 1250},
            {"round(7, 0)", 7},
            {"round(2.5)", 3},
            {"round(-2.5)", -3},
            {"min()", std::nullopt},
            {"min(3)", 3},
            {"max(1; 5, 2)", 5},
            {"round(1, 2, 3)", std::nullopt},
            {"foo(1)", std::nullopt},
            {"if(x > 0, 1/x, 0)", 0},
            {"if(1, 2)", std::nullopt},
            {"min (4, 2)", 2},
            {"max(1 or 0, 0)", 1},
            {"floor(-1.5) + ceil(1.2)", 0},
            {"exp(0) + ln(1) + log(100)", 3},
        },
        vars);
}

TEST(FamilyExprEvaluate, NumberLiterals) {
    expectCases({
        {"1e3", 1000},
        {"2E-2", 0.02},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1.2.3", std::nullopt},
        {".", std::nullopt},
        {".5", 0.5},
        {"2x", std::nullopt},
        {"1\t+ 1", std::nullopt},
        {"1 +\t1", std::nullopt},
        {"1\n", std::nullopt},
        {"١", std::nullopt},  // an Arabic-Indic digit is collected but does not convert
    });
}

TEST(FamilyExprEvaluate, HostileTextFailsInsteadOfCrashing) {
    std::string deep(100000, '(');
    deep += "1";
    deep += std::string(100000, ')');
    EXPECT_FALSE(FamilyExpr::evaluate(deep));

    std::string powers = "2";
    for (int i = 0; i < 100000; ++i) powers += "^1";
    EXPECT_FALSE(FamilyExpr::evaluate(powers));

    std::string calls;
    for (int i = 0; i < 50000; ++i) calls += "abs(";
    EXPECT_FALSE(FamilyExpr::evaluate(calls));

    std::string signs(200000, '-');
    EXPECT_EQ(FamilyExpr::evaluate(signs + "1"), 1);

    EXPECT_FALSE(FamilyExpr::evaluate("1e999999"));
    EXPECT_FALSE(FamilyExpr::evaluate("10^400"));
    EXPECT_EQ(FamilyExpr::evaluate("1e999999 > 1"), 1);
    EXPECT_FALSE(FamilyExpr::evaluate("\xff\xfe"));
    EXPECT_FALSE(FamilyExpr::evaluate(std::string("1\0", 2)));

    std::string wide = "0";
    for (int i = 0; i < 20000; ++i) wide += "+1";
    EXPECT_EQ(FamilyExpr::evaluate(wide), 20000);
}

TEST(FamilyExprEvaluate, NestingWithinTheLimitStillWorks) {
    std::string nested(150, '(');
    nested += "1";
    nested += std::string(150, ')');
    EXPECT_EQ(FamilyExpr::evaluate(nested), 1);
}

TEST(FamilyExprIdentifiers, ListsVariableNamesOnly) {
    using V = std::vector<std::string>;
    EXPECT_EQ(FamilyExpr::identifiers("Width/2 + max(Depth, 10) - Width"), (V{"width", "depth"}));
    EXPECT_EQ(FamilyExpr::identifiers("2*pi*r"), V{"r"});
    EXPECT_EQ(FamilyExpr::identifiers("min (a, b)"), (V{"a", "b"}));
    EXPECT_EQ(FamilyExpr::identifiers("if(Glazed == yes, 1, 0)"), V{"glazed"});
    EXPECT_EQ(FamilyExpr::identifiers("Host.Width + 1.5e3"), V{"host.width"});
    EXPECT_EQ(FamilyExpr::identifiers("not a and true or _b"), (V{"a", "_b"}));
    EXPECT_EQ(FamilyExpr::identifiers(""), V{});
    EXPECT_EQ(FamilyExpr::identifiers(".x"), V{"x"});
    // The listing and evaluation agree on names.
    EXPECT_EQ(FamilyExpr::evaluate("Host.Width + 1.5e3", {{"host.width", 1}}), 1501);
}

// ---- resolution --------------------------------------------------------------

FamilyParameter param(std::string name, std::string value, FamilyParameterKind kind = FamilyParameterKind::length) {
    FamilyParameter p;
    p.name = std::move(name);
    p.value = std::move(value);
    p.kind = kind;
    return p;
}

FamilyParameter formula(std::string name, std::string text, FamilyParameterKind kind = FamilyParameterKind::length) {
    FamilyParameter p = param(std::move(name), "0", kind);
    p.formula = std::move(text);
    return p;
}

FamilyDefinition family(std::vector<FamilyParameter> parameters) {
    FamilyDefinition d;
    d.name = "Test";
    d.parameters = std::move(parameters);
    return d;
}

TEST(FamilyExprResolve, LayersOfValueTypeOverrideAndFormula) {
    auto d = family({param("Width", "900"), formula("Half", "Width/2")});
    auto plain = FamilyExpr::resolve(d, {}, std::nullopt);
    EXPECT_EQ(plain.values, (std::map<std::string, double>{{"width", 900}, {"half", 450}}));
    EXPECT_TRUE(plain.errors.empty());

    d.types["Wide"] = {{"width", "1200"}};
    EXPECT_EQ(FamilyExpr::resolve(d, {}, "WIDE").values.at("width"), 1200);
    EXPECT_EQ(FamilyExpr::resolve(d, {}, "Unknown").values.at("width"), 900);
    auto both = FamilyExpr::resolve(d, {{"WIDTH", "1500"}, {"Half", "1"}}, "Wide");
    EXPECT_EQ(both.values.at("width"), 1500);
    EXPECT_EQ(both.values.at("half"), 750);
}

TEST(FamilyExprResolve, FormulaOrderAndPasses) {
    auto d = family({formula("A", "B + 1"), formula("B", "1")});
    auto r = FamilyExpr::resolve(d, {}, std::nullopt);
    EXPECT_EQ(r.values, (std::map<std::string, double>{{"a", 2}, {"b", 1}}));
    EXPECT_TRUE(r.errors.empty());

    auto chain = family({formula("A", "1"), formula("B", "A + 1"), formula("C", "b * 10")});
    EXPECT_EQ(FamilyExpr::resolve(chain, {}, std::nullopt).values.at("c"), 20);
}

TEST(FamilyExprResolve, ErrorLines) {
    struct Case {
        std::vector<FamilyParameter> parameters;
        std::vector<std::string> errors;
        std::map<std::string, double> values;
    };
    FamilyParameter depth = param("Depth", "abc");
    FamilyParameter boundedDepth = depth;
    boundedDepth.min = 10;
    std::vector<Case> cases = {
        {{formula("A", "A + 1")}, {"a: circular reference"}, {{"a", 0}}},
        {{formula("A", "B"), formula("B", "A")}, {"a: circular reference", "b: circular reference"}, {{"a", 0}, {"b", 0}}},
        {{formula("X", "Foo * 2")}, {"x: unknown parameter \"foo\""}, {{"x", 0}}},
        {{formula("X", "Y + Foo"), formula("Y", "X")},
         {"x: unknown parameter \"foo\""},
         {{"x", 0}, {"y", 0}}},
        {{formula("X", "1/0")}, {"x: cannot evaluate \"1/0\""}, {{"x", 0}}},
        {{depth}, {"Depth: \"abc\" is not a number"}, {{"depth", 0}}},
        {{boundedDepth}, {"Depth: \"abc\" is not a number"}, {{"depth", 10}}},
        {{param("Half", "Width/2"), param("Width", "900")},
         {"Half: \"Width/2\" is not a number"},
         {{"half", 0}, {"width", 900}}},
        {{param("Mat", "Oak", FamilyParameterKind::material), formula("X", "Mat")},
         {"x: unknown parameter \"mat\""},
         {{"x", 0}}},
    };
    for (const auto& c : cases) {
        auto r = FamilyExpr::resolve(family(c.parameters), {}, std::nullopt);
        EXPECT_EQ(r.errors, c.errors);
        EXPECT_EQ(r.values, c.values);
    }
}

TEST(FamilyExprResolve, ValuesRoundingAndClamping) {
    auto bounded = param("Len", "5000");
    bounded.max = 3000;
    auto crossed = bounded;
    crossed.name = "Crossed";
    crossed.min = 4000;
    auto clampedFormula = formula("F", "10000");
    clampedFormula.max = 500;
    auto d = family({
        param("Width", " 250 "),
        param("Twice", "2*Width"),
        formula("Half", "7/2", FamilyParameterKind::integer),
        formula("Neg", "-7/2", FamilyParameterKind::integer),
        param("Glazed", "yes", FamilyParameterKind::yesNo),
        param("Solid", "no", FamilyParameterKind::yesNo),
        bounded,
        crossed,
        clampedFormula,
        param("Mat", "Oak", FamilyParameterKind::material),
        param("Blank", "12"),
    });
    d.parameters.back().formula = "   ";
    auto r = FamilyExpr::resolve(d, {}, std::nullopt);
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    EXPECT_EQ(r.values.at("width"), 250);
    EXPECT_EQ(r.values.at("twice"), 500);
    EXPECT_EQ(r.values.at("half"), 4);
    EXPECT_EQ(r.values.at("neg"), -4);
    EXPECT_EQ(r.values.at("glazed"), 1);
    EXPECT_EQ(r.values.at("solid"), 0);
    EXPECT_EQ(r.values.at("len"), 3000);
    EXPECT_EQ(r.values.at("crossed"), 3000);
    EXPECT_EQ(r.values.at("f"), 500);
    EXPECT_EQ(r.values.at("blank"), 12);
    EXPECT_FALSE(r.values.contains("mat"));
    EXPECT_EQ(r.text, (std::map<std::string, std::string>{{"mat", "Oak"}}));
}

TEST(FamilyExprResolve, ExtraNumbers) {
    auto d = family({formula("Inner", "WallThickness - 20")});
    EXPECT_EQ(FamilyExpr::resolve(d, {}, std::nullopt, {{"WallThickness", 200}}).values.at("inner"), 180);
    d.parameters.insert(d.parameters.begin(), param("WallThickness", "100"));
    EXPECT_EQ(FamilyExpr::resolve(d, {}, std::nullopt, {{"WallThickness", 200}}).values.at("inner"), 80);
}

TEST(FamilyExprResolve, LongChainResolvesWithoutBlowingUp) {
    // Names sorted against the dependency order need one pass per formula.
    std::vector<FamilyParameter> parameters;
    const int n = 300;
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%04d", i);
        char next[16];
        std::snprintf(next, sizeof next, "p%04d", i + 1);
        parameters.push_back(formula(name, i + 1 < n ? std::string(next) + " + 1" : "0"));
    }
    auto r = FamilyExpr::resolve(family(parameters), {}, std::nullopt);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.values.at("p0000"), n - 1);
}

}  // namespace
}  // namespace zorva

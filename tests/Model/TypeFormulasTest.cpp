#include "engine/Model/TypeFormulas.h"

#include <gtest/gtest.h>

#include <string>

namespace zorva {
namespace {

using Strings = std::vector<std::string>;

OpeningType window900() {
    OpeningType t;
    t.name = "W900";
    t.kind = OpeningKind::window;
    t.width = 900;
    t.height = 1200;
    t.sill = 900;
    t.frameWidth = 50;
    t.mullions = 1;
    t.transoms = 0;
    return t;
}

TEST(TypeFormulas, Identifiers) {
    EXPECT_EQ(TypeFormulas::identifiers("Width*2 + framewidth - WIDTH"), (Strings{"width", "framewidth"}));
    EXPECT_EQ(TypeFormulas::identifiers("sqrt(a_1)+pi"), Strings{"a_1"});
    EXPECT_EQ(TypeFormulas::identifiers("2.5*h1 + x.y"), (Strings{"h1", "x", "y"}));
    EXPECT_EQ(TypeFormulas::identifiers("1e3 + 2x + E + R2D(Angle)"), Strings{"angle"});
    EXPECT_EQ(TypeFormulas::identifiers("Höhe*2"), Strings{"höhe"});
    EXPECT_EQ(TypeFormulas::identifiers(""), Strings{});
    EXPECT_EQ(TypeFormulas::functions().size(), 18u);
}

TEST(TypeFormulas, EvaluatesInDependencyOrder) {
    auto forward = TypeFormulas::evaluate({{"height", "width*2"}, {"sill", "height/10"}}, {{"Width", 900}});
    EXPECT_EQ(forward.values, (std::map<std::string, double>{{"width", 900}, {"height", 1800}, {"sill", 180}}));
    EXPECT_TRUE(forward.errors.empty());
    auto backward = TypeFormulas::evaluate({{"b", "a/10"}, {"A", "w*2"}}, {{"w", 5}});
    EXPECT_EQ(backward.values.at("b"), 1);

    // A formula overrides a given value of the same name; blank ones are ignored.
    auto overriding = TypeFormulas::evaluate({{"WIDTH", "1000"}, {"depth", "  "}}, {{"width", 900}, {"depth", 3}});
    EXPECT_EQ(overriding.values, (std::map<std::string, double>{{"width", 1000}, {"depth", 3}}));
    // Exponent forms survive the substitution.
    EXPECT_EQ(TypeFormulas::evaluate({{"y", "x*1e5"}}, {{"x", 1e-5}}).values.at("y"), 1);
    EXPECT_EQ(TypeFormulas::evaluate({{"y", "x+1"}}, {{"x", -3}}).values.at("y"), -2);
}

TEST(TypeFormulas, ErrorTexts) {
    struct Case {
        std::map<std::string, std::string> formulas;
        Strings errors;
    };
    for (const auto& c : std::vector<Case>{
             {{{"height", "width + leaf"}}, {"height: unknown parameter \"leaf\""}},
             {{{"a", "b+1"}, {"B", "a+1"}}, {"a: circular reference", "b: circular reference"}},
             {{{"Q", "1/0"}}, {"q: cannot evaluate \"1/0\""}},
             {{{"q", "1/0"}, {"r", "q+1"}}, {"q: cannot evaluate \"1/0\"", "r: unknown parameter \"q\""}},
             {{{"q", "foo(1)"}}, {"q: unknown parameter \"foo\""}},
             {{{"q", "sqrt(-1)"}}, {"q: cannot evaluate \"sqrt(-1)\""}},
             {{{"q", "((((1"}}, {"q: cannot evaluate \"((((1\""}},
             {{{"q", std::string(5000, '(') + "1" + std::string(5000, ')')}},
              {"q: cannot evaluate \"" + std::string(5000, '(') + "1" + std::string(5000, ')') + "\""}},
             {{{"q", "10^400"}}, {"q: cannot evaluate \"10^400\""}},
         }) {
        auto result = TypeFormulas::evaluate(c.formulas, {{"width", 900}});
        EXPECT_EQ(result.errors, c.errors);
    }
}

TEST(TypeFormulas, ResolveWritesBack) {
    auto t = window900();
    EXPECT_EQ(TypeFormulas::resolve(t).type, t);
    EXPECT_TRUE(TypeFormulas::resolve(t).errors.empty());

    t.formulas = {{"height", "width*2"}, {"sill", "height/10"}};
    auto r = TypeFormulas::resolve(t);
    EXPECT_EQ(r.type.height, 1800);
    EXPECT_EQ(r.type.sill, 180);
    EXPECT_EQ(r.type.formulas, t.formulas);
    EXPECT_EQ(r.type.name, "W900");

    t.formulas = {{"height", "width + leaf"}};
    r = TypeFormulas::resolve(t);
    EXPECT_EQ(r.type.height, 1200);
    EXPECT_EQ(r.errors, Strings{"height: unknown parameter \"leaf\""});
}

TEST(TypeFormulas, ResolveConditionsPerField) {
    auto base = window900();
    auto with = [&](std::map<std::string, std::string> formulas) {
        auto t = base;
        t.formulas = std::move(formulas);
        return TypeFormulas::resolve(t).type;
    };
    EXPECT_EQ(with({{"width", "0"}}).width, 900);
    EXPECT_EQ(with({{"Width", "-5"}}).width, 900);
    EXPECT_EQ(with({{"height", "0"}}).height, 1200);
    EXPECT_EQ(with({{"sill", "-100"}}).sill, -100);
    EXPECT_EQ(with({{"framewidth", "0"}}).frameWidth, 0);
    EXPECT_EQ(with({{"framewidth", "-1"}}).frameWidth, 50);
    EXPECT_EQ(with({{"mullions", "2.5"}}).mullions, 3);
    EXPECT_EQ(with({{"mullions", "-2.5"}}).mullions, 0);
    EXPECT_EQ(with({{"transoms", "1e30"}}).transoms, 0);  // beyond 64 bits: unchanged
    EXPECT_EQ(with({{"transoms", "2"}}).transoms, 2);
    // A formula named like a built-in is not copied into params.
    EXPECT_TRUE(with({{"WIDTH", "1000"}}).params.empty());
    EXPECT_EQ(with({{"WIDTH", "1000"}}).width, 1000);
}

TEST(TypeFormulas, ResolveParams) {
    auto t = window900();
    t.width = 901;
    t.params = {{"leaf", "0"}, {"Finish", "Oak"}};
    t.formulas = {{"Leaf", "width/2"}, {"Area", "width*height/1e6"}, {"half", "Finish/2"}};
    auto r = TypeFormulas::resolve(t);
    EXPECT_EQ(r.type.params, (std::map<std::string, std::string>{
                                 {"leaf", "450.5"}, {"Finish", "Oak"}, {"Area", "1.081"}}));
    EXPECT_EQ(r.errors, Strings{"half: unknown parameter \"finish\""});

    // A numeric parameter named like a built-in replaces its value.
    auto p = window900();
    p.params = {{"Height", " 2000 "}, {"Glass", "inf"}};
    p.formulas = {{"x", "1"}, {"y", "glass"}};
    auto q = TypeFormulas::resolve(p);
    EXPECT_EQ(q.type.height, 2000);
    EXPECT_EQ(q.errors, Strings{"y: unknown parameter \"glass\""});
    EXPECT_EQ(q.type.params.at("x"), "1");
}

}  // namespace
}  // namespace zorva

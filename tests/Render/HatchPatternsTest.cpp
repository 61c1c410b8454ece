#include "engine/Geometry/PointLists.h"
#include "engine/Model/Document.h"
#include "engine/Render/HatchPatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zorva {
namespace {

using HatchPatterns::Family;
using Loops = std::vector<std::vector<Vec2>>;

const Loops kSquareLoops{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}};

double totalLength(const Loops& pieces) {
    double sum = 0;
    for (const auto& p : pieces)
        for (std::size_t i = 1; i < p.size(); ++i) sum += p[i - 1].distance(p[i]);
    return sum;
}

bool allInside(const Loops& pieces, const Loops& loops, double tol = 1e-6) {
    for (const auto& piece : pieces)
        for (std::size_t i = 1; i < piece.size(); ++i) {
            const Vec2 mid = (piece[i - 1] + piece[i]) / 2;
            if (!RG::insideLoops(mid, loops)) return false;
        }
    for (const auto& piece : pieces)
        for (Vec2 p : piece) {
            BBox2 box;
            for (const auto& loop : loops)
                for (Vec2 q : loop) box.add(q);
            if (!box.expanded(tol).contains(p)) return false;
        }
    return true;
}

TEST(HatchPatternsTest, BuiltInTable) {
    const auto& names = HatchPatterns::names();
    for (const char* name : {"ANSI31", "ANSI37", "AR-CONC", "AR-SAND", "INSUL", "ANSI32"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_EQ(std::find(names.begin(), names.end(), "SOLID"), names.end());
    EXPECT_EQ(names.size(), HatchPatterns::families().size());
    for (const auto& [name, families] : HatchPatterns::families()) {
        EXPECT_FALSE(families.empty()) << name;
        for (const auto& f : families) EXPECT_GT(std::fabs(f.delta.y), 1e-12) << name;
    }
    EXPECT_EQ(HatchPatterns::families().at("ANSI31"), (std::vector<Family>{{45, {0, 0}, {0, 3.175}, {}}}));
}

TEST(HatchPatternsTest, FamilyFromLine) {
    struct Case {
        const char* line;
        std::optional<Family> expected;
    };
    const Case cases[] = {
        {"45, 0,0, 0,3.175", Family{45, {0, 0}, {0, 3.175}, {}}},
        {" 90 ,1, 2 ,3,4, 5,-2.5, 0 ", Family{90, {1, 2}, {3, 4}, {5, -2.5, 0}}},
        {"0,,0,0,0,1", Family{0, {0, 0}, {0, 1}, {}}},
        {"45,0,0,0", std::nullopt},
        {"45,0,0,0,x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(HatchPatterns::familyFromLine(c.line), c.expected) << c.line;
}

TEST(HatchPatternsTest, ParsePat) {
    const auto pairs = HatchPatterns::parsePat(
        "; a pattern file\r\n*mine, my pattern\r\n0,0,0,0,5 ; lines\r\nnot a family\r\n90,0,0,0,5\n"
        "*, nameless\n0,0,0,0,1\n*empty\n*Second\n  45,0,0,0,2  \n");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"MINE", "0,0,0,0,5\n90,0,0,0,5"}));
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"SECOND", "45,0,0,0,2"}));
}

TEST(HatchPatternsTest, RegisterCustomPatterns) {
    EXPECT_TRUE(HatchPatterns::registerPattern("zz-tiles", "0,0,0,0,10\n90,0,0,0,10"));
    EXPECT_TRUE(HatchPatterns::registerPattern("ZZ-TILES", "0,0,0,0,10\n90,0,0,0,10"));  // same text again
    EXPECT_FALSE(HatchPatterns::registerPattern("zz-bad", "nothing here"));
    EXPECT_FALSE(HatchPatterns::registerPattern("zz-flat", "0,0,0,5,0"));
    EXPECT_FALSE(HatchPatterns::find("zz-bad"));
    ASSERT_TRUE(HatchPatterns::find("Zz-Tiles"));
    EXPECT_EQ(HatchPatterns::find("zz-tiles")->size(), 2u);

    ZorvaDocument doc;
    doc.setVariable("HPPAT:zz-doc", "45,0,0,0,20");
    doc.setVariable("HPPAT:ANSI31", "0,0,0,0,1");  // a drawing's copy of a built-in name
    HatchPatterns::registerPatterns(doc);
    const auto all = HatchPatterns::allNames();
    const auto& builtIn = HatchPatterns::names();
    ASSERT_GT(all.size(), builtIn.size());
    EXPECT_TRUE(std::equal(builtIn.begin(), builtIn.end(), all.begin()));
    const std::vector<std::string> custom(all.begin() + std::ptrdiff_t(builtIn.size()), all.end());
    EXPECT_TRUE(std::is_sorted(custom.begin(), custom.end()));
    EXPECT_NE(std::find(custom.begin(), custom.end(), "ZZ-DOC"), custom.end());
    EXPECT_EQ(std::find(custom.begin(), custom.end(), "ANSI31"), custom.end());
    // The built-in definition still draws the built-in name.
    EXPECT_EQ(HatchPatterns::find("ANSI31")->front().angle, 45);
}

TEST(HatchPatternsTest, LinesFillTheLoops) {
    // Horizontal lines 10 apart over a 100 square: 11 lines of 100 (the edges included).
    ASSERT_TRUE(HatchPatterns::registerPattern("zz-h10", "0,0,0,0,10"));
    const auto lines = HatchPatterns::lines(kSquareLoops, "zz-h10", 1, 0);
    EXPECT_GE(lines.size(), 10u);
    EXPECT_LE(lines.size(), 11u);
    EXPECT_NEAR(totalLength(lines), double(lines.size()) * 100, 1e-6);
    EXPECT_TRUE(allInside(lines, kSquareLoops));

    // A hole is left out.
    const Loops ring{kSquareLoops[0], {{30, 30}, {70, 30}, {70, 70}, {30, 70}}};
    const auto holed = HatchPatterns::lines(ring, "zz-h10", 1, 0);
    EXPECT_TRUE(allInside(holed, ring));
    // Lines 40, 50 and 60 lose 40 each; those along the hole's edges may too.
    const double lost = totalLength(lines) - totalLength(holed);
    EXPECT_GE(lost, 120 - 1e-6);
    EXPECT_LE(lost, 200 + 1e-6);

    // Scale and angle: ANSI31 at scale 10 is 45° lines 31.75 apart.
    const auto ansi = HatchPatterns::lines(kSquareLoops, "ansi31", 10, 0);
    EXPECT_TRUE(allInside(ansi, kSquareLoops));
    for (const auto& piece : ansi) {
        ASSERT_EQ(piece.size(), 2u);
        const Vec2 d = piece[1] - piece[0];
        EXPECT_NEAR(std::fabs(d.x), std::fabs(d.y), 1e-9);
    }
    const auto turned = HatchPatterns::lines(kSquareLoops, "zz-h10", 1, kPi / 2);
    for (const auto& piece : turned) EXPECT_NEAR(piece[0].x, piece[1].x, 1e-9);
}

TEST(HatchPatternsTest, DashesDotsAndOrigin) {
    ASSERT_TRUE(HatchPatterns::registerPattern("zz-dash", "0,0,0,0,50,10,-10"));
    const Loops strip{{{0, 5}, {100, 5}, {100, 15}, {0, 15}}};
    // One line at y = 0 misses the strip; with the origin moved the line at y = 10 hits.
    const auto dashes = HatchPatterns::lines(strip, "zz-dash", 1, 0);
    ASSERT_EQ(dashes.size(), 0u);
    const auto shifted = HatchPatterns::lines(strip, "zz-dash", 1, 0, {3, 10});
    ASSERT_EQ(shifted.size(), 5u);  // dashes from x = 3, 23, 43, 63 and 83, the pattern laid from x = 3
    EXPECT_NEAR(shifted[0][0].x, 3, 1e-9);
    EXPECT_NEAR(shifted[0][1].x, 13, 1e-9);
    EXPECT_NEAR(shifted[4][1].x, 93, 1e-9);
    for (const auto& p : shifted) EXPECT_NEAR(p[0].y, 10, 1e-9);

    ASSERT_TRUE(HatchPatterns::registerPattern("zz-dots", "0,0,0,0,10,0,-25"));
    const auto dots = HatchPatterns::lines(kSquareLoops, "zz-dots", 1, 0);
    ASSERT_FALSE(dots.empty());
    for (const auto& d : dots) EXPECT_EQ(d.size(), 1u);
}

TEST(HatchPatternsTest, BadInputGivesNoLines) {
    EXPECT_TRUE(HatchPatterns::lines(kSquareLoops, "NO-SUCH", 1, 0).empty());
    EXPECT_TRUE(HatchPatterns::lines(kSquareLoops, "SOLID", 1, 0).empty());
    EXPECT_TRUE(HatchPatterns::lines(kSquareLoops, "ANSI31", 0, 0).empty());
    EXPECT_TRUE(HatchPatterns::lines(kSquareLoops, "ANSI31", std::nan(""), 0).empty());
    EXPECT_TRUE(HatchPatterns::lines({{{0, 0}, {1, 1}}}, "ANSI31", 1, 0).empty());
    EXPECT_TRUE(HatchPatterns::lines({{{0, 0}, {kInfinity, 0}, {1, 1}}}, "ANSI31", 1, 0).empty());
    // A tiny scale over a huge area would need billions of lines: none, at once.
    const Loops huge{{{0, 0}, {1e9, 0}, {1e9, 1e9}, {0, 1e9}}};
    EXPECT_TRUE(HatchPatterns::lines(huge, "ANSI31", 1e-6, 0).empty());
    EXPECT_TRUE(HatchPatterns::lines(huge, "ANSI33", 1e-3, 0).empty());
}

TEST(HatchPatternsTest, InsulationIsOneZigzag) {
    const Loops band{{{0, 0}, {1000, 0}, {1000, 100}, {0, 100}}};
    const auto batt = HatchPatterns::lines(band, "INSUL", 1, 0);
    ASSERT_EQ(batt.size(), 1u);
    EXPECT_GE(batt[0].size(), 20u);
    EXPECT_TRUE(allInside(batt, band));
}

TEST(HatchPatternsTest, EffectiveScale) {
    ZorvaDocument metres;
    metres.units = Units::meters;
    metres.setVariable("CANNOSCALE", " 1 : 50 ");
    struct Case {
        double scale;
        std::map<std::string, std::string> props;
        const ZorvaDocument* doc;
        double expected;
    };
    const Case cases[] = {
        {2, {}, &metres, 2},
        {0, {}, nullptr, 1},
        {2, {{"patternType", "MODEL"}}, &metres, 0.002},
        {2, {{"patternType", "drafting"}}, &metres, 0.1},
        {2, {{"patternType", "model"}}, nullptr, 2},
        {2, {{"patternType", "other"}}, &metres, 2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(HatchPatterns::effectiveScale(c.scale, c.props, c.doc), c.expected) << c.scale;
    for (auto [text, factor] : {std::pair{"2", 2.0}, {"1=100", 100.0}, {"0:5", 1.0}, {"abc", 1.0}}) {
        metres.setVariable("CANNOSCALE", text);
        EXPECT_DOUBLE_EQ(HatchPatterns::effectiveScale(1, {{"patternType", "drafting"}}, &metres), factor / 1000) << text;
    }
}

}  // namespace
}  // namespace zorva

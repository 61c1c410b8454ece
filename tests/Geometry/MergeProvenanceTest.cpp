// What the edit commands rely on in the kernel: join and weld telling which
// inputs made each result (and finding the same partner as a scan of the
// waiting list would), the expansion budget of block references, and the
// finiteness check of results.

#include "engine/Geometry/Construct.h"
#include "engine/Geometry/CurveMath.h"
#include "engine/Geometry/GeometryOps.h"
#include "engine/Geometry/Modify.h"
#include "engine/Model/Document.h"
#include "engine/Model/Entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using Sources = std::vector<std::vector<std::size_t>>;

TEST(JoinSources, ResultsNameTheirInputs) {
    const std::vector<Geometry> in = {
        CircleGeom{{50, 50}, 5},          // passes through
        LineGeom{{10, 0}, {10, 10}},      // joins the next-but-one
        LineGeom{{100, 100}, {110, 100}}, // meets nothing
        LineGeom{{0, 0}, {10, 0}},
    };
    Sources sources;
    const auto out = Modify::join(in, &sources);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(sources, (Sources{{1, 3}, {2}, {0}}));
    EXPECT_EQ(out[1], in[2]);
    EXPECT_EQ(out[2], in[0]);
    EXPECT_EQ(out, Modify::join(in));
}

TEST(JoinSources, BranchesTakeTheFirstWaitingChain) {
    // Three lines meet at (10, 0): the chain from the first takes the second
    // (the earlier in the list), and the third stays alone.
    const std::vector<Geometry> in = {LineGeom{{0, 0}, {10, 0}}, LineGeom{{10, 0}, {10, 10}},
                                      LineGeom{{10, 0}, {20, 0}}};
    Sources sources;
    Modify::join(in, &sources);
    EXPECT_EQ(sources, (Sources{{0, 1}, {2}}));
}

TEST(WeldSources, ResultsNameTheirInputsInScanOrder) {
    const std::vector<Geometry> in = {
        LineGeom{{0, 0}, {10, 0}},      LineGeom{{30, 0}, {40, 0}},    CircleGeom{{0, 0}, 1},
        LineGeom{{20.005, 0}, {10, 0}}, LineGeom{{30.004, 0}, {20, 0}}, LineGeom{{10, 0}, {10, 10}},
    };
    Sources sources;
    const auto out = Construct::weld(in, 0.01, 1, nullptr, &sources);
    // The first chain grows at its end through 3 (reversed), then 4, then 1;
    // 5 also meets (10, 0) but is passed once that end is inside the chain.
    EXPECT_EQ(sources, (Sources{{0, 3, 4, 1}, {5}, {2}}));
    const PolylineGeom* chain = out[0].as<PolylineGeom>();
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->vertices.size(), 5u);
    EXPECT_EQ(chain->vertices[2].p, (Vec2{20.005, 0}));
    EXPECT_EQ(out, Construct::weld(in, 0.01, 1, nullptr));
}

TEST(WeldSources, ManyChainsWeldIntoOne) {
    // 20,000 segments of one zig-zag, shuffled by stride: the grid keeps the
    // partner search local.
    std::vector<Geometry> in;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const int k = (i * 7919) % n;
        in.push_back(LineGeom{{double(k), double(k % 2)}, {double(k + 1), double((k + 1) % 2)}});
    }
    Sources sources;
    const auto out = Construct::weld(in, 1e-6, 1, nullptr, &sources);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].as<PolylineGeom>()->vertices.size(), std::size_t(n + 1));
    EXPECT_EQ(sources[0].size(), std::size_t(n));
}

TEST(ExpansionBudget, SelfInsertingBlocksAreCountedCheaply) {
    ZorvaDocument doc;
    Block b{"B", {0, 0}, {}, ""};
    Entity curve;
    curve.geometry = LineGeom{{0, 0}, {1, 0}};
    b.entities.push_back(curve);
    for (int i = 0; i < 12; ++i) {
        Entity self;
        self.geometry = InsertGeom{"B", {double(i), 1}, {0.5, 0.5}, 0, {}};
        b.entities.push_back(self);
    }
    doc.blocks.mut()["B"] = b;
    const Geometry deep = InsertGeom{"B", {0, 0}, {1, 1}, 0, {}};
    EXPECT_FALSE(CurvePath::withinBudget({deep}, &doc));
    EXPECT_TRUE(CurvePath::withinBudget({LineGeom{{0, 0}, {1, 1}}}, &doc));
    doc.blocks.mut()["B"].entities.resize(3);  // two self-inserts: 2^9 copies at most
    EXPECT_TRUE(CurvePath::withinBudget({deep}, &doc));
    EXPECT_TRUE(CurvePath::withinBudget({deep}, nullptr));
}

TEST(GeometryFiniteness, EveryNumberOfACurve) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(GeometryOps::isFinite(LineGeom{{0, 0}, {1, 1}}));
    EXPECT_FALSE(GeometryOps::isFinite(LineGeom{{0, 0}, {kInfinity, 1}}));
    EXPECT_FALSE(GeometryOps::isFinite(ArcGeom{{0, 0}, 1, 0, nan}));
    PolylineGeom p = PolylineGeom::fromPoints({{0, 0}, {1, 0}}, false);
    p.vertices[0].bulge = kInfinity;
    EXPECT_FALSE(GeometryOps::isFinite(p));
    SplineGeom s;
    s.fitPoints = {{0, 0}, {1, 1}};
    s.weights = std::vector<double>{1, nan};
    EXPECT_FALSE(GeometryOps::isFinite(s));
    TextGeom t;
    t.height = nan;
    EXPECT_TRUE(GeometryOps::isFinite(t));  // only curves are checked
}

}  // namespace
}  // namespace zorva

#include "engine/Drafting/AssociativeHatch.h"
#include "engine/Drafting/HatchTools.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

using namespace zorva;
namespace AH = zorva::AssociativeHatch;

namespace {

PolylineGeom square(double x, double y, double size) {
    return PolylineGeom::fromPoints({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true);
}

AH::Loop loopOf(const PolylineGeom& p) { return p.vertices; }

std::int64_t addHatch(ZorvaDocument& doc, std::vector<AH::Loop> loops) {
    HatchGeom h;
    h.loops = std::move(loops);
    return doc.add(Geometry(h), "0", ColorRef());
}

const HatchGeom& hatchOf(const ZorvaDocument& doc, std::int64_t id) {
    return *doc.entities[*doc.entityIndex(id)].geometry.as<HatchGeom>();
}

}  // namespace

TEST(AssociativeHatchTest, IdsAndSignatures) {
    Entity e;
    e.props["hatchBoundary"] = " 12,x,13 ,,+14";
    EXPECT_EQ(AH::ids(e), (std::vector<std::int64_t>{12, 13, 14}));

    ZorvaDocument a, b;
    const auto idA = a.add(Geometry(CircleGeom{{0, 0}, 5}), "0", ColorRef());
    const auto idB = b.add(Geometry(CircleGeom{{0, 0}, 5}), "OTHER", ColorRef::aci(3));
    ASSERT_EQ(idA, idB);
    EXPECT_EQ(AH::signature({idA}, a), AH::signature({idB}, b));
    EXPECT_NE(AH::signature({idA}, a), AH::signature({idA, 99}, a));
    // FNV-1a of "missing99" alone.
    EXPECT_EQ(AH::signature({99}, a), "f591bf07bb39a2f9");
}

TEST(AssociativeHatchTest, PickedHatchFollowsItsBoundary) {
    ZorvaDocument doc;
    const auto outline = doc.add(Geometry(square(0, 0, 100)), "0", ColorRef());
    const auto hatch = addHatch(doc, {loopOf(square(0, 0, 100))});
    AH::attach(doc, hatch, {outline}, Vec2{50, 50});
    EXPECT_EQ(doc.entity(hatch)->props.at("hatchSeed"), "0.5,0.5");
    EXPECT_FALSE(AH::updateAll(doc));

    // The boundary moves: the hatch is found again around the moved seed.
    doc.entities.mut(*doc.entityIndex(outline)).geometry = Geometry(square(200, 0, 50));
    EXPECT_TRUE(AH::updateAll(doc));
    const auto loops = hatchOf(doc, hatch).loops;
    ASSERT_EQ(loops.size(), 1u);
    BBox2 box;
    for (const auto& v : loops[0]) box.add(v.p);
    EXPECT_EQ(box.min, (Vec2{200, 0}));
    EXPECT_EQ(box.max, (Vec2{250, 50}));
    EXPECT_FALSE(AH::updateAll(doc));

    // Erased: detached, loops kept.
    doc.remove({outline});
    EXPECT_TRUE(AH::updateAll(doc));
    EXPECT_FALSE(AH::isAssociative(*doc.entity(hatch)));
    EXPECT_EQ(hatchOf(doc, hatch).loops, loops);
}

TEST(AssociativeHatchTest, SelectedHatchDropsErasedBoundaries) {
    ZorvaDocument doc;
    const auto big = doc.add(Geometry(square(0, 0, 100)), "0", ColorRef());
    const auto small = doc.add(Geometry(square(20, 20, 10)), "0", ColorRef());
    const auto hatch = addHatch(doc, {loopOf(square(0, 0, 100)), loopOf(square(20, 20, 10))});
    AH::attach(doc, hatch, {big, small}, std::nullopt);
    EXPECT_EQ(doc.entity(hatch)->props.at("hatchAssoc"), "select");
    doc.remove({small});
    EXPECT_TRUE(AH::updateAll(doc));
    EXPECT_EQ(doc.entity(hatch)->props.at("hatchBoundary"), std::to_string(big));
    EXPECT_EQ(hatchOf(doc, hatch).loops.size(), 1u);
    EXPECT_EQ(doc.entity(hatch)->props.at("hatchSig"), AH::signature({big}, doc));

    // attach ignores unknown hatches and empty boundaries.
    const ZorvaDocument before = doc;
    AH::attach(doc, 9999, {big}, std::nullopt);
    AH::attach(doc, big, {}, std::nullopt);
    EXPECT_TRUE(doc == before);
}

TEST(AssociativeHatchTest, InteriorPointAndBoundaryObjects) {
    HatchGeom ring;
    ring.loops = {loopOf(square(0, 0, 100)), loopOf(square(25, 25, 50))};
    const auto p = AH::interiorPoint(ring);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->x > 25 && p->x < 75 && p->y > 25 && p->y < 75);

    ZorvaDocument doc;
    const auto line = doc.add(Geometry(LineGeom{{0, 0}, {100, 0}}), "0", ColorRef());
    const auto text = doc.add(Geometry(TextGeom{{0, 0}, 2.5, 0, "x"}), "0", ColorRef());
    const auto far = doc.add(Geometry(LineGeom{{500, 500}, {600, 500}}), "0", ColorRef());
    std::vector<Entity> candidates;
    for (auto id : {line, text, far}) candidates.push_back(*doc.entity(id));
    EXPECT_EQ(AH::boundaryObjects(ring.loops, candidates, doc), std::vector<std::int64_t>{line});
}

TEST(AssociativeHatchTest, SeparateAndBoundaryPolylines) {
    HatchGeom h;
    h.pattern = "ANSI31";
    h.loops = {loopOf(square(0, 0, 10)), loopOf(square(2, 2, 2)), loopOf(square(100, 0, 50)),
               loopOf(square(110, 10, 30)), loopOf(square(120, 20, 5))};
    const auto parts = HatchTools::separate(h);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].loops, (std::vector<AH::Loop>{loopOf(square(100, 0, 50)), loopOf(square(110, 10, 30))}));
    EXPECT_EQ(parts[1].loops, (std::vector<AH::Loop>{loopOf(square(0, 0, 10)), loopOf(square(2, 2, 2))}));
    EXPECT_EQ(parts[2].loops, (std::vector<AH::Loop>{loopOf(square(120, 20, 5))}));
    EXPECT_EQ(parts[2].pattern, "ANSI31");
    const auto outlines = HatchTools::boundaryPolylines(h);
    ASSERT_EQ(outlines.size(), 5u);
    EXPECT_TRUE(outlines[0].closed);
    EXPECT_EQ(outlines[0].vertices, h.loops[0]);
}

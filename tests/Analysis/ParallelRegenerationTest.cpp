#include "engine/Analysis/MeshLOD.h"
#include "engine/Analysis/ParallelRegeneration.h"
#include "engine/BIM/MeshBuilder.h"
#include "engine/BIM/MeshHooks.h"
#include "engine/Model/Solid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>

namespace zorva {
namespace {

ZorvaDocument sampleModel(int walls) {
    ZorvaDocument doc;
    for (int i = 0; i < walls; ++i) {
        WallGeom w;
        w.start = {i * 1000.0, 0};
        w.end = {i * 1000.0, 3000};
        w.thickness = 200;
        w.height = 2800;
        const auto id = doc.addElement(w);
        OpeningGeom door;
        door.kind = OpeningKind::door;
        door.hostWall = id;
        door.offset = 1500;
        door.width = 900;
        door.height = 2100;
        door.frameWidth = 50;
        doc.addElement(door);
        Entity e;
        SolidGeom s;
        s.kind = SolidGeom::Kind::sphere;
        s.origin = {i * 1000.0, 5000, 0};
        s.size = {100, 0, 0};
        e.geometry = s;
        doc.add(e);
    }
    GridLineGeom grid;
    grid.end = {0, 5000};
    doc.addElement(grid);
    doc.setVariable("DATUMS3D", "1");
    return doc;
}

TEST(ParallelMeshTest, SameGroupsAsTheSingleThreadBuild) {
    for (int walls : {2, 34}) {
        const ZorvaDocument doc = sampleModel(walls);
        const auto single = MeshBuilder::build(doc);
        for (int threads : {1, 4, 8}) EXPECT_EQ(ParallelMesh::build(doc, threads), single) << walls << "," << threads;
    }
}

TEST(ParallelMeshTest, ConcurrentLoopRunsEveryItemOnce) {
    std::vector<std::atomic<int>> hits(1000);
    ParallelMesh::concurrentPerform(hits.size(), 4, [&](std::size_t i) { ++hits[i]; });
    for (const auto& h : hits) EXPECT_EQ(h.load(), 1);
    ParallelMesh::concurrentPerform(0, 4, [&](std::size_t) { ADD_FAILURE(); });
}

TEST(BackgroundRegeneratorTest, OnlyTheNewestRequestIsDelivered) {
    SerialQueue deliver;
    std::promise<void> started, release;
    auto releaseFuture = release.get_future().share();
    std::atomic<int> builds{0};
    BackgroundRegenerator regenerator(deliver, [&](const ZorvaDocument& doc) {
        if (builds++ == 0) {
            started.set_value();
            releaseFuture.wait();
        }
        return std::vector<MeshGroup>{MeshGroup(doc.nextID, "marker", "", Mesh{}, {})};
    });
    std::vector<std::pair<std::int64_t, std::int64_t>> delivered;  // generation, nextID of the built document
    ZorvaDocument doc;
    auto completion = [&](std::vector<MeshGroup> groups, std::int64_t generation) {
        delivered.push_back({generation, *groups[0].id});
    };
    EXPECT_EQ(regenerator.request(doc, completion), 1);
    started.get_future().wait();
    doc.nextID = 200;
    EXPECT_EQ(regenerator.request(doc, [&](std::vector<MeshGroup>, std::int64_t) { ADD_FAILURE(); }), 2);
    doc.nextID = 300;
    EXPECT_EQ(regenerator.request(doc, [&](std::vector<MeshGroup>, std::int64_t) { ADD_FAILURE(); }), 3);
    release.set_value();
    for (int wait = 0; wait < 2000 && regenerator.lastDelivered() != 3; ++wait) {
        deliver.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    deliver.drain();
    EXPECT_EQ(builds.load(), 2);  // the first (dropped) and the third; the second never
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], (std::pair<std::int64_t, std::int64_t>{3, 300}));
    EXPECT_EQ(regenerator.lastDelivered(), 3);
}

TEST(BackgroundRegeneratorTest, ASingleRequestIsBuiltOnce) {
    SerialQueue deliver;
    std::promise<std::int64_t> got;
    {
        BackgroundRegenerator regenerator(deliver);
        regenerator.request(sampleModel(1), [&](std::vector<MeshGroup> groups, std::int64_t generation) {
            EXPECT_FALSE(groups.empty());
            got.set_value(generation);
        });
    }
    EXPECT_EQ(got.get_future().get(), 1);
}

TEST(MeshLODTest, LevelsAndTheirChoice) {
    MeshAcc acc;
    SolidGeom sphere;
    sphere.kind = SolidGeom::Kind::sphere;
    sphere.size = {1000, 0, 0};
    MeshBuilder::solid(sphere, acc);
    const MeshGroup group = *acc.group(1, "solid", "Concrete");
    const auto count = std::int64_t(group.mesh.triangleCount());

    const auto alone = MeshLOD::build(group, MeshLOD::defaultRatios, count + 1);
    EXPECT_EQ(alone.levels.size(), 1u);
    EXPECT_NEAR(alone.radius, 1000 * std::sqrt(3.0), 1e-6);

    const MeshHooks saved = MeshServices::hooks();
    MeshServices::hooks().decimate = [](const IndexedMesh& m, double ratio) {
        IndexedMesh out = m;
        const auto keep = std::size_t(double(m.triangles.size() / 3) * (ratio == 0.3 ? 0.95 : 0.5)) * 3;
        out.triangles.resize(keep);
        return out;
    };
    const auto lod = MeshLOD::build(group, MeshLOD::defaultRatios, 200);
    MeshServices::hooks() = saved;
    ASSERT_EQ(lod.levels.size(), 2u);  // 95 % is not coarse enough; 50 % is
    EXPECT_EQ(std::int64_t(lod.levels[1].triangleCount()), count / 2);
    EXPECT_TRUE(lod.levels[1].uvs.empty());

    const double fov = kPi / 3, height = 1000;
    const double fine = 300;
    const double atFine = lod.radius * height / (std::tan(fov / 2) * fine);
    EXPECT_EQ(MeshLOD::level(lod, {atFine, 0, 0}, fov, height, fine, 1.5), std::optional<std::size_t>(0));
    EXPECT_EQ(MeshLOD::level(lod, {2 * atFine, 0, 0}, fov, height, fine, 1.5), std::optional<std::size_t>(1));
    EXPECT_EQ(MeshLOD::level(lod, {100 * atFine, 0, 0}, fov, height, fine, 1.5), std::optional<std::size_t>(1));
    EXPECT_EQ(MeshLOD::level(lod, {1e9 * atFine, 0, 0}, fov, height, fine, 1.5), std::nullopt);
    EXPECT_EQ(MeshLOD::level(lod, {0, 0, 0}, fov, height, fine, 1.5), std::optional<std::size_t>(0));
    EXPECT_EQ(MeshLOD::drawnTriangles({}, {0, 0, 0}, fov, height), 0);
    EXPECT_EQ(MeshLOD::drawnTriangles({lod}, {atFine * 300 / 400, 0, 0}, fov, height), count);

    const Mesh flat = MeshLOD::mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2, 0});
    ASSERT_EQ(flat.normals.size(), 3u);
    EXPECT_EQ(flat.normals[0], Vec3::unitZ);
}

}  // namespace
}  // namespace zorva

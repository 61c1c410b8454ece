#include "engine/Model/ModelGroups.h"

#include "Model/TableRowTesting.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorva {
namespace {

using Ids = std::vector<std::int64_t>;
using Props = std::map<std::string, std::string>;

std::int64_t addWall(ZorvaDocument& doc, Vec2 a, Vec2 b, std::int64_t level = 0) {
    WallGeom wall;
    wall.start = a;
    wall.end = b;
    wall.thickness = 200;
    return doc.addElement(wall, level);
}

std::int64_t addDoor(ZorvaDocument& doc, std::int64_t host) {
    OpeningGeom door;
    door.kind = OpeningKind::door;
    door.hostWall = host;
    door.offset = 500;
    door.width = 900;
    return doc.addElement(door);
}

const WallGeom& wallOf(const BIMElement& e) { return std::get<WallGeom>(e.geometry.value); }
const OpeningGeom& openingOf(const BIMElement& e) { return std::get<OpeningGeom>(e.geometry.value); }

Ids elementIdsOf(const ZorvaDocument& doc) {
    Ids ids;
    for (const auto& e : doc.elements) ids.push_back(e.id);
    return ids;
}

TEST(ModelGroupRecords, Json) {
    ModelGroup g;
    g.name = "Bay";
    BIMElement wall;
    wall.geometry = WallGeom{};
    wall.layer = "A-WALL";
    g.elements = {wall};
    RowTesting::expectRoundTrip(g);
    auto bare = RecordTesting::readText<ModelGroup>(R"({"name":"Bay","elements":null})");
    EXPECT_TRUE(bare.elements.empty());
    RowTesting::expectReadFails<ModelGroup>(R"({"name":null})", JsonError::Kind::keyNotFound, "name");
    RowTesting::expectReadFails<ModelGroup>(R"({"name":"B","elements":[5]})", JsonError::Kind::typeMismatch,
                                            "elements[0]");
}

TEST(ModelGroups, CreateTakesHostedOpenings) {
    ZorvaDocument doc;
    auto wall = addWall(doc, {1000, 1000}, {2000, 1000});
    auto door = addDoor(doc, wall);
    auto lonelyWall = addWall(doc, {0, 0}, {0, 1000});
    auto lonelyDoor = addDoor(doc, lonelyWall);
    doc.elements.mut(*doc.elementIndex(wall)).props = {{"group", "Old"}, {"Mark", "W1"}};

    ZorvaDocument unchanged = doc;
    EXPECT_EQ(ModelGroups::create("Doorway", {lonelyDoor, 777}, {0, 0}, unchanged), 0);
    EXPECT_EQ(unchanged, doc);

    EXPECT_EQ(ModelGroups::create("Doorway", {wall, wall}, {1000, 1000}, doc), 2);
    ASSERT_EQ(doc.modelGroups->size(), 1u);
    const auto& def = doc.modelGroups->front();
    EXPECT_EQ(def.name, "Doorway");
    ASSERT_EQ(def.elements.size(), 2u);
    EXPECT_EQ(def.elements[0].id, 0);
    EXPECT_EQ(wallOf(def.elements[0]).start, (Vec2{0, 0}));
    EXPECT_EQ(wallOf(def.elements[0]).end, (Vec2{1000, 0}));
    EXPECT_EQ(def.elements[0].props, (Props{{"Mark", "W1"}}));
    EXPECT_EQ(openingOf(def.elements[1]).hostWall, -1);

    for (auto id : {wall, door}) {
        const auto props = doc.element(id)->props;
        EXPECT_EQ(props.at("group"), "Doorway");
        EXPECT_EQ(props.at("groupInstance"), "1");
        EXPECT_EQ(props.at("groupX"), "1000");
        EXPECT_EQ(props.at("groupY"), "1000");
        EXPECT_EQ(props.at("groupRot"), "0");
    }
    EXPECT_FALSE(doc.element(lonelyWall)->props.contains("group"));

    // The same name in other letters redefines and renames the group.
    EXPECT_EQ(ModelGroups::create("DOORWAY", {lonelyWall}, {0, 0}, doc), 2);
    ASSERT_EQ(doc.modelGroups->size(), 1u);
    EXPECT_EQ(doc.modelGroups->front().name, "DOORWAY");
    EXPECT_EQ(ModelGroups::instances("doorway", doc),
              (std::map<std::int64_t, Ids>{{1, {wall, door, lonelyWall, lonelyDoor}}}));
}

TEST(ModelGroups, PlaceNumbersAndTransforms) {
    ZorvaDocument doc;
    auto wall = addWall(doc, {0, 0}, {100, 0});
    ASSERT_EQ(ModelGroups::create("G", {wall}, {0, 0}, doc), 1);
    EXPECT_TRUE(ModelGroups::place("Missing", {0, 0}, 0, std::nullopt, std::nullopt, doc).empty());

    auto placed = ModelGroups::place("g", {1000, 0}, M_PI / 2, 7, std::nullopt, doc);
    ASSERT_EQ(placed.size(), 1u);
    auto e = *doc.element(placed[0]);
    EXPECT_TRUE(wallOf(e).start.isClose({1000, 0}, 1e-9));
    EXPECT_TRUE(wallOf(e).end.isClose({1000, 100}, 1e-9));
    EXPECT_EQ(e.level, 7);
    EXPECT_EQ(e.props.at("group"), "G");
    EXPECT_EQ(e.props.at("groupInstance"), "2");
    EXPECT_EQ(e.props.at("groupX"), "1000");
    EXPECT_EQ(e.props.at("groupRot"), "1.570796326795");
    EXPECT_EQ(ModelGroups::placement(e).rotation, 1.570796326795);

    ModelGroups::place("G", {0, 0}, 0, std::nullopt, 7, doc);
    EXPECT_EQ(ModelGroups::place("G", {0, 0}, 0, std::nullopt, std::nullopt, doc).size(), 1u);
    auto numbers = ModelGroups::instances("G", doc);
    EXPECT_EQ(numbers.rbegin()->first, 8);

    ModelGroup empty;
    empty.name = "Empty";
    doc.modelGroups.mut().push_back(empty);
    auto before = doc.nextID;
    EXPECT_TRUE(ModelGroups::place("Empty", {0, 0}, 0, std::nullopt, std::nullopt, doc).empty());
    EXPECT_EQ(doc.nextID, before);
}

TEST(ModelGroups, OpeningsNeedTheirHostPlacedFirst) {
    ZorvaDocument doc;
    ModelGroup g;
    g.name = "Odd";
    BIMElement door;
    OpeningGeom opening;
    opening.kind = OpeningKind::door;
    opening.hostWall = -2;  // the wall stored after it
    door.geometry = opening;
    door.layer = "A-DOOR";
    BIMElement wall;
    wall.geometry = WallGeom{};
    wall.layer = "A-WALL";
    BIMElement door2 = door;
    std::get<OpeningGeom>(door2.geometry.value).hostWall = -2;
    BIMElement external = door;
    std::get<OpeningGeom>(external.geometry.value).hostWall = 42;
    BIMElement corrupt = door;
    std::get<OpeningGeom>(corrupt.geometry.value).hostWall = std::numeric_limits<std::int64_t>::min();
    g.elements = {door, wall, door2, external, corrupt};
    doc.modelGroups.mut().push_back(g);

    auto ids = ModelGroups::place("Odd", {0, 0}, 0, std::nullopt, std::nullopt, doc);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(openingOf(*doc.element(ids[1])).hostWall, ids[0]);
    EXPECT_EQ(openingOf(*doc.element(ids[2])).hostWall, 42);
    EXPECT_TRUE(doc.layer("A-DOOR"));
}

TEST(ModelGroups, CaptureInvertsPlacement) {
    ZorvaDocument doc;
    auto wall = addWall(doc, {10, 20}, {310, 20});
    addDoor(doc, wall);
    ModelGroups::create("G", {wall}, {10, 20}, doc);
    const auto definition = doc.modelGroups->front().elements;
    const Vec2 at{500, -300};
    const double theta = 0.7;
    auto ids = ModelGroups::place("G", at, theta, std::nullopt, std::nullopt, doc);
    std::vector<BIMElement> members;
    for (auto id : ids) members.push_back(*doc.element(id));
    auto captured = ModelGroups::definition(members, at, theta);
    ASSERT_EQ(captured.size(), definition.size());
    EXPECT_TRUE(wallOf(captured[0]).start.isClose(wallOf(definition[0]).start, 1e-9));
    EXPECT_TRUE(wallOf(captured[0]).end.isClose(wallOf(definition[0]).end, 1e-9));
    EXPECT_EQ(captured[1], definition[1]);
    EXPECT_EQ(captured[0].props, definition[0].props);
}

TEST(ModelGroups, UpdateRebuildsOtherInstances) {
    ZorvaDocument doc;
    auto wall = addWall(doc, {0, 0}, {1000, 0});
    ModelGroups::create("G", {wall}, {0, 0}, doc);
    auto two = ModelGroups::place("G", {0, 5000}, 0, 1, std::nullopt, doc);
    auto three = ModelGroups::place("G", {0, 9000}, M_PI, 2, std::nullopt, doc);
    // A window added to instance 2 without being tagged goes with the rebuild.
    auto stray = addDoor(doc, two[0]);
    // Instance 2 spanned two levels; its rebuild lands on its first element's level.
    auto extra = addWall(doc, {0, 5000}, {0, 6000}, 9);
    doc.elements.mut(*doc.elementIndex(extra)).props = doc.element(two[0])->props;

    // Edit instance 1: lengthen the wall.
    std::get<WallGeom>(doc.elements.mut(*doc.elementIndex(wall)).geometry.value).end = {2000, 0};
    EXPECT_EQ(ModelGroups::update(wall, doc), 2);
    EXPECT_EQ(wallOf(doc.modelGroups->front().elements[0]).end, (Vec2{2000, 0}));
    EXPECT_TRUE(doc.element(wall));
    for (auto id : {two[0], three[0], stray, extra}) EXPECT_FALSE(doc.element(id)) << id;

    auto instances = ModelGroups::instances("G", doc);
    ASSERT_EQ(instances.size(), 3u);
    ASSERT_EQ(instances.at(2).size(), 1u);
    auto rebuilt2 = *doc.element(instances.at(2)[0]);
    EXPECT_EQ(rebuilt2.level, 1);
    EXPECT_EQ(wallOf(rebuilt2).end, (Vec2{2000, 5000}));
    auto rebuilt3 = *doc.element(instances.at(3)[0]);
    EXPECT_EQ(rebuilt3.level, 2);
    EXPECT_TRUE(wallOf(rebuilt3).end.isClose({-2000, 9000}, 1e-9));
    EXPECT_EQ(elementIdsOf(doc).back(), instances.at(3)[0]);
}

TEST(ModelGroups, UngroupAndUnreadableInstances) {
    ZorvaDocument doc;
    auto wall = addWall(doc, {0, 0}, {1000, 0});
    ModelGroups::create("G", {wall}, {0, 0}, doc);
    auto two = ModelGroups::place("G", {0, 5000}, 0, std::nullopt, std::nullopt, doc);
    auto bad = addWall(doc, {0, 0}, {1, 0});
    doc.elements.mut(*doc.elementIndex(bad)).props = {{"group", "G"}, {"groupInstance", "one"}};
    EXPECT_EQ(ModelGroups::instances("G", doc).at(0), Ids{bad});

    ZorvaDocument before = doc;
    EXPECT_EQ(ModelGroups::update(bad, doc), 0);
    EXPECT_EQ(ModelGroups::ungroup(bad, doc), 0);
    EXPECT_EQ(ModelGroups::update(12345, doc), 0);
    EXPECT_EQ(doc, before);
    auto nameless = addWall(doc, {0, 0}, {1, 0});
    before = doc;
    EXPECT_EQ(ModelGroups::update(nameless, doc), 0);
    EXPECT_EQ(ModelGroups::ungroup(nameless, doc), 0);
    EXPECT_EQ(doc, before);

    EXPECT_EQ(ModelGroups::ungroup(two[0], doc), 1);
    EXPECT_FALSE(doc.element(two[0])->props.contains("group"));
    EXPECT_FALSE(doc.element(two[0])->props.contains("groupRot"));
    // Instance 0 (the unreadable one) is rebuilt like any other.
    EXPECT_EQ(ModelGroups::update(wall, doc), 1);
    EXPECT_TRUE(doc.element(two[0]));

    // A group value that names no stored group changes nothing.
    doc.modelGroups.mut().clear();
    ZorvaDocument orphaned = doc;
    EXPECT_EQ(ModelGroups::update(wall, doc), 0);
    EXPECT_EQ(doc, orphaned);
}

TEST(ModelGroups, PlacementReadsProps) {
    BIMElement e;
    EXPECT_EQ(ModelGroups::placement(e), GroupPlacement{});
    e.props = {{"groupX", "12.5"}, {"groupY", "junk"}, {"groupRot", "nan"}};
    EXPECT_EQ(ModelGroups::placement(e), (GroupPlacement{{12.5, 0}, 0}));
}

}  // namespace
}  // namespace zorva

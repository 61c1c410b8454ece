// Points in space: typed heights, heights from a solid's face under the
// cursor (held for the rest of the command), coordinates typed in a held
// face's frame, and the answers of the two 3D prompts.

#include "EditorTesting.h"

#include "engine/Commands/InputParser.h"
#include "engine/Commands/PointInput3D.h"
#include "engine/Math/Format.h"
#include "engine/Model/Solid.h"

#include <cmath>

namespace zorva::testing {
namespace {
namespace PointInput3DTestScope {

using namespace PointInput3D;
using Face = DynamicUCS::Face;

std::string text(Vec3 p) { return fmt(p.x, 4) + "," + fmt(p.y, 4) + "," + fmt(p.z, 4); }

// Two 3D points, each printed; the default height is 7.
Task<void> twoPoints(Editor& ed) {
    Vec3 first = co_await requirePoint3(ed, "First point", std::nullopt, 7);
    ed.print("First " + text(first));
    Vec3 second = co_await requirePoint3(ed, "Second point", first, 7);
    ed.print("Second " + text(second));
}

class PointInput3DTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        InputParser::lastZ = 0;
        registry.registerCommand(CommandDef("T3D", {}, "Draw", "Two 3D points.", false, twoPoints));
    }
    void set(const std::string& name, const std::string& value) {
        ed->editDoc([&](ZorvaDocument& d) { d.setVariable(name, value); });
    }
    // A 100 x 100 box, 50 high, with its corner at the origin.
    void addBox() {
        SolidGeom box;
        box.kind = SolidGeom::Kind::box;
        box.size = {100, 100, 50};
        ed->editDoc([&](ZorvaDocument& d) { d.add(Geometry(box), "0", ColorRef{}); });
    }
    void hold(Face face) { ed->dynamicFace = std::make_shared<const Face>(face); }
    // A point clicked at the 3D prompt (a click carries no typed z).
    Vec3 pick(Vec2 at, std::optional<Vec3> base = std::nullopt) {
        std::optional<Vec3> got;
        auto body = [&]() -> Task<void> {
            Vec3 p = co_await requirePoint3(*ed, "Point", base, 7);
            got = p;
        };
        Executor::main().spawn(body());
        Executor::main().runUntilIdle();
        ed->feed(CommandInput::point(at));
        Executor::main().runUntilIdle();
        EXPECT_TRUE(got);
        return got.value_or(Vec3{});
    }
    Vec3 require(Lines tokens, std::optional<Vec3> base = std::nullopt) {
        ed->queuedInputs.assign(tokens.begin(), tokens.end());
        return Executor::main().blockOn(requirePoint3(*ed, "Point", base, 7));
    }
    static void expectNear(Vec3 got, Vec3 expected) {
        EXPECT_NEAR(got.x, expected.x, 1e-9);
        EXPECT_NEAR(got.y, expected.y, 1e-9);
        EXPECT_NEAR(got.z, expected.z, 1e-9);
    }
    static constexpr Face vertical{{0, 0, 0}, {0, -1, 0}, {1, 0, 0}, 1};  // the plane y = 0, facing south
};

TEST_F(PointInput3DTest, TypedHeightsAndTheDefault) {
    EXPECT_EQ(pick({5, 6}), (Vec3{5, 6, 7}));
    EXPECT_EQ(InputParser::lastZ, 7);
    EXPECT_EQ(require({"5,6"}), (Vec3{5, 6, 0}));  // typed plan coordinates are at z 0
    EXPECT_EQ(require({"5,6,9"}), (Vec3{5, 6, 9}));
    EXPECT_EQ(InputParser::lastZ, 9);
    // Relative input continues from the base's height.
    EXPECT_EQ(require({"@1,1,2"}, Vec3{5, 6, 9}), (Vec3{6, 7, 11}));
    EXPECT_FALSE(InputParser::lastTypedLocal);  // read and cleared
}

TEST_F(PointInput3DTest, FacesAreDetectedOnlyWhenUcsdetectIsOne) {
    addBox();
    for (const char* off : {"true", "01", "0"}) {
        set("UCSDETECT", off);
        EXPECT_EQ(pick({10, 10}), (Vec3{10, 10, 7})) << off;
    }
    set("UCSDETECT", "1");
    expectNear(pick({10, 10}), {10, 10, 50});
    EXPECT_FALSE(ed->dynamicFace);  // outside a command: used, not held
    EXPECT_EQ(require({"10,10,3"}), (Vec3{10, 10, 3}));  // a typed z wins
}

TEST_F(PointInput3DTest, AFaceFoundDuringACommandIsHeldAndExtended) {
    addBox();
    set("UCSDETECT", "1");
    type("T3D");
    ed->feed(CommandInput::point({10, 10}));
    Executor::main().runUntilIdle();
    EXPECT_TRUE(ed->dynamicFace);
    EXPECT_EQ(ed->log.back(), "Second point:");
    EXPECT_EQ(ed->log[ed->log.size() - 2], "First 10,10,50");
    // Off the box, the held top face's plane still lifts the pick.
    ed->feed(CommandInput::point({500, 500}));
    Executor::main().runUntilIdle();
    EXPECT_NE(std::find(ed->log.begin(), ed->log.end(), "Second 500,500,50"), ed->log.end());
    EXPECT_TRUE(ed->isIdle());
    EXPECT_FALSE(ed->dynamicFace);  // cleared when the command ended
}

TEST_F(PointInput3DTest, TypedCoordinatesInAHeldFacesFrame) {
    hold(vertical);
    // A vertical face lifts nothing: the default height.
    EXPECT_EQ(resolvePoint3(*ed, {3, 4}, std::nullopt, std::nullopt, std::nullopt, 7), (Vec3{3, 4, 7}));
    // 100 along the face's x axis and 50 along its normal.
    expectNear(require({"100,0,50"}), {100, -50, 0});
    const InputParser::TypedLocal up{{0, 10, 0}, true};
    expectNear(resolvePoint3(*ed, {0, 0}, 0, up, Vec3{1, 2, 3}, 7), {1, 2, 13});
    // Relative without a base: from the last point at the current height.
    ed->setLastPoint(Vec2{5, 5});
    InputParser::lastZ = 4;
    expectNear(resolvePoint3(*ed, {0, 0}, 0, up, std::nullopt, 7), {5, 5, 14});
    ed->setLastPoint(std::nullopt);
    EXPECT_EQ(resolvePoint3(*ed, {8, 9}, 2, up, std::nullopt, 7), (Vec3{8, 9, 2}));

    // A horizontal face: absolute typed z counts from the face.
    hold(Face{{0, 0, 20}, {0, 0, 1}, {1, 0, 0}, 1});
    EXPECT_EQ(resolvePoint3(*ed, {3, 4}, 5, InputParser::TypedLocal{{3, 4, 5}, false}, std::nullopt, 7),
              (Vec3{3, 4, 25}));
    EXPECT_EQ(resolvePoint3(*ed, {3, 4}, 5, InputParser::TypedLocal{{3, 4, 5}, true}, std::nullopt, 7),
              (Vec3{3, 4, 5}));
    EXPECT_EQ(resolvePoint3(*ed, {3, 4}, std::nullopt, std::nullopt, std::nullopt, 7), (Vec3{3, 4, 20}));
}

TEST_F(PointInput3DTest, KeywordsAndEmptyAnswers) {
    ed->queuedInputs = {""};
    EXPECT_THROW(Executor::main().blockOn(requirePoint3(*ed, "Point", std::nullopt, 0)), CommandError);
    bool cancelled = false;
    auto body = [&]() -> Task<void> {
        try {
            Vec3 never = co_await requirePoint3(*ed, "Point", std::nullopt, 0);
            ed->print(text(never));
        } catch (const CommandError& e) {
            cancelled = e.isCancelled();
        }
    };
    Executor::main().spawn(body());
    Executor::main().runUntilIdle();
    ed->feed(CommandInput::keyword("Close"));
    Executor::main().runUntilIdle();
    EXPECT_TRUE(cancelled);
    ed->queuedInputs = {"Close"};
    EXPECT_EQ(Executor::main().blockOn(getPoint3(*ed, "Point", std::nullopt, {"Close"}, 0)),
              (Point3Answer{std::nullopt, "Close"}));
    ed->queuedInputs = {""};
    EXPECT_EQ(Executor::main().blockOn(getPoint3(*ed, "Point", std::nullopt, {"Close"}, 0)), Point3Answer{});
    ed->queuedInputs = {"1,2,3"};
    EXPECT_EQ(Executor::main().blockOn(getPoint3(*ed, "Point", std::nullopt, {"Close"}, 0)),
              (Point3Answer{Vec3{1, 2, 3}, std::nullopt}));
}

TEST_F(PointInput3DTest, BaseElevationAndFaceFrame) {
    EXPECT_EQ(dynamicBaseElevation(*ed, {10, 10}, 4), 4);
    EXPECT_FALSE(dynamicFaceFrame(*ed));
    addBox();
    set("UCSDETECT", "1");
    EXPECT_NEAR(dynamicBaseElevation(*ed, {10, 10}, 4), 50, 1e-9);

    set("UCSANG", "90");
    hold(Face{{0, 0, 20}, {0, 0, 1}, {1, 0, 0}, 1});
    const auto frame = dynamicFaceFrame(*ed);
    ASSERT_TRUE(frame);
    EXPECT_NEAR(frame->xAxis.x, 0, 1e-12);
    EXPECT_NEAR(frame->xAxis.y, 1, 1e-12);
    hold(vertical);
    EXPECT_EQ(dynamicFaceFrame(*ed), vertical);  // only a face turned straight up follows the frame
    EXPECT_EQ(dynamicBaseElevation(*ed, {500, 500}, 4), 4);  // vertical held face: the fallback
}

}  // namespace PointInput3DTestScope
}  // namespace
}  // namespace zorva::testing

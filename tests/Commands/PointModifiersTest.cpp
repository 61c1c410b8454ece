// Point modifiers and snap overrides typed at a point prompt, as a command
// meets them: the word is resolved through sub-prompts and the prompt gets a
// point (or Enter) in its place.

#include "EditorTesting.h"

#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Commands/PointModifiers.h"

namespace zorva::testing {
namespace {

using Kind = InputRequest::Kind;

class PointModifiersTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
        PointModifiers::installEditorServices();
        // Typed cancels arrive as the cancel answer.
        auto parse = editorServices().parse;
        editorServices().parse = [parse](const std::string& text, const InputRequest& r, const ZorvaDocument& d,
                                         std::optional<Vec2> last, std::optional<Vec2> cursor,
                                         bool ortho) -> ParseResult {
            if (text == "CANCEL") return CommandInput::cancel();
            return parse(text, r, d, last, cursor, ortho);
        };
    }

    CommandInput ask(Lines tokens, std::optional<Vec2> base = std::nullopt) {
        InputRequest r;
        r.message = "Specify point";
        r.kinds = {Kind::point};
        r.base = base;
        r.allowEmpty = true;
        ed->queuedInputs.assign(tokens.begin(), tokens.end());
        ed->log.clear();
        return Executor::main().blockOn(ed->ask(std::move(r)));
    }
    bool logged(const std::string& line) const {
        return std::find(ed->log.begin(), ed->log.end(), line) != ed->log.end();
    }
    std::int64_t add(Geometry g) {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) { id = d.add(g, "0", ColorRef{}); });
        return id;
    }
    static void expectPoint(const CommandInput& input, Vec2 expected) {
        const Vec2* p = input.asPoint();
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->x, expected.x, 1e-9);
        EXPECT_NEAR(p->y, expected.y, 1e-9);
    }
};

TEST_F(PointModifiersTest, FromMidpointAndTracking) {
    expectPoint(ask({"from", "100,100", "@50,0"}), {150, 100});
    EXPECT_EQ(ed->lastPoint(), (Vec2{150, 100}));
    EXPECT_TRUE(logged("<Offset>: @50,0"));

    EXPECT_EQ(ask({"_fro", "100,100", ";"}), CommandInput::enter());
    EXPECT_EQ(ed->lastPoint(), (Vec2{100, 100}));
    EXPECT_EQ(ask({"FROM", "CANCEL"}), CommandInput::enter());  // the prompt gets Enter, not a cancellation

    expectPoint(ask({"m2p", "0,0", "10,20"}), {5, 10});
    expectPoint(ask({"_MTP", "mtp", "0,0", "4,4", "10,20"}), {6, 11});  // nested: mid of (2,2) and (10,20)
    expectPoint(ask({"tt", "0,0", "@10,0"}), {10, 0});
    EXPECT_TRUE(logged("Specify temporary OTRACK point: 0,0"));
}

TEST_F(PointModifiersTest, RestrictedAndFilteredPoints) {
    ed->setLastPoint(Vec2{5, 5});
    expectPoint(ask({"rh", "20,30"}), {20, 5});
    ed->setLastPoint(Vec2{5, 5});
    expectPoint(ask({"RV", "20,30"}), {5, 30});

    ed->setLastPoint(std::nullopt);
    expectPoint(ask({"rh", "7,8"}), {7, 8});  // no reference: the prompt is asked again
    EXPECT_TRUE(logged("No last point to restrict from."));
    ed->setLastPoint(std::nullopt);
    expectPoint(ask({"rh", "20,30"}, Vec2{1, 2}), {20, 2});  // the request's base serves

    expectPoint(ask({".x", "3,4", "7,8"}), {3, 8});
    EXPECT_TRUE(logged(".x of: 3,4"));
    EXPECT_TRUE(logged("(need Y): 7,8"));
    expectPoint(ask({".Y", "3,4", "7,8"}), {7, 4});
    expectPoint(ask({".XY", "2,3"}), {2, 3});
}

TEST_F(PointModifiersTest, IntersectionOfTwoObjects) {
    add(Geometry{LineGeom{{0, 0}, {10, 10}}});
    add(Geometry{LineGeom{{0, 10}, {10, 0}}});
    expectPoint(ask({"intof", "1,1", "1,9"}), {5, 5});

    add(Geometry{LineGeom{{100, 0}, {110, 0}}});
    add(Geometry{LineGeom{{120, 5}, {120, 20}}});  // meets the first only when both are extended
    expectPoint(ask({"INTOF", "105,0", "120,10"}), {120, 0});

    add(Geometry{LineGeom{{200, 0}, {210, 0}}});
    add(Geometry{LineGeom{{200, 5}, {210, 5}}});
    EXPECT_EQ(ask({"INTOF", "205,0", "205,5"}), CommandInput::enter());
    EXPECT_TRUE(logged("The objects do not intersect."));

    add(Geometry{CircleGeom{{300, 0}, 10}});
    add(Geometry{LineGeom{{280, 0}, {320, 0}}});
    expectPoint(ask({"INTOF", "310,0", "318,0"}), {310, 0});
    expectPoint(ask({"INTOF", "310,0", "282,0"}), {290, 0});

    add(Geometry{LineGeom{{400, 0}, {410, 0}}});
    EXPECT_EQ(ask({"INTOF", "401,0", "409,0"}), CommandInput::enter());
    EXPECT_TRUE(logged("No second object found."));
    EXPECT_EQ(ask({"INTOF", "500,500"}), CommandInput::enter());
    EXPECT_TRUE(logged("No object found."));
}

TEST_F(PointModifiersTest, SnapOverrides) {
    add(Geometry{LineGeom{{0, 0}, {100, 0}}});
    const DraftSettings before = ed->settings;
    expectPoint(ask({"end", "98,2"}), {100, 0});
    EXPECT_EQ(ed->lastPoint(), (Vec2{100, 0}));
    EXPECT_TRUE(logged("of: 98,2"));
    expectPoint(ask({"_mid", "45,1"}), {50, 0});
    expectPoint(ask({"non", "45,1"}), {45, 1});
    EXPECT_EQ(ed->settings, before);  // restored after the one point

    expectPoint(ask({"cen", "45,1", "3,3"}), {3, 3});
    EXPECT_TRUE(logged("No center found for specified point."));
    // An override typed at a modifier's sub-prompt applies there.
    expectPoint(ask({"from", "end", "99,1", "@0,10"}), {100, 10});
}

TEST_F(PointModifiersTest, DeeplyNestedModifiersGiveUpWithEnter) {
    Lines tokens(1000, "from");
    EXPECT_EQ(ask(tokens), CommandInput::enter());
    EXPECT_EQ(ed->queuedInputs.size(), 1000u - PointModifiers::maxNesting - 1);
}

TEST_F(PointModifiersTest, IntersectionNearIsPure) {
    ZorvaDocument doc;
    const Geometry a{LineGeom{{0, 0}, {10, 0}}};
    const Geometry b{ArcGeom{{20, 0}, 5, 0.5, 1.0}};  // a short arc whose circle meets the line's carrier
    auto meet = PointModifiers::intersectionNear(a, b, doc, {0, 0});
    ASSERT_TRUE(meet);
    EXPECT_NEAR(meet->x, 15, 1e-9);
    EXPECT_NEAR(meet->y, 0, 1e-9);
    EXPECT_FALSE(PointModifiers::intersectionNear(a, Geometry{LineGeom{{0, 1}, {10, 1}}}, doc, {0, 0}));
}

}  // namespace
}  // namespace zorva::testing

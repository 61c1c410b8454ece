// Quarter turns of a dragged point: the arithmetic, the "Turn90" keyword,
// turning by key while the prompt waits, and what the prompt answers.

#include "EditorTesting.h"

#include "engine/Commands/InputParser.h"
#include "engine/Commands/PointModifiers.h"
#include "engine/Commands/RotatableDrag.h"

namespace zorva::testing {
namespace {
namespace RotatableDragTestScope {

using namespace RotatableDrag;

class RotatableDragTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        PointModifiers::installEditorServices();
    }

    struct Pending {
        std::optional<RotatablePoint> result;
        std::exception_ptr error;
    };
    static Task<void> into(Task<RotatablePoint> prompt, Pending* out) {
        try {
            out->result.emplace(co_await std::move(prompt));
        } catch (...) {
            out->error = std::current_exception();
        }
    }
    // Runs the prompt with the tokens; it parks when they run out.
    void start(Pending& out, Lines tokens, std::optional<Vec2> base = std::nullopt, double rotation = 0) {
        ed->queuedInputs.assign(tokens.begin(), tokens.end());
        Executor::main().spawn(into(getRotatablePoint(*ed, "Specify second point", base, {"Exit"}, rotation, nullptr), &out));
        Executor::main().runUntilIdle();
    }
    RotatablePoint answer(Lines tokens, std::optional<Vec2> base = std::nullopt, double rotation = 0) {
        Pending out;
        start(out, std::move(tokens), base, rotation);
        if (out.error) std::rethrow_exception(out.error);
        EXPECT_TRUE(out.result) << "the prompt still waits";
        return out.result.value_or(RotatablePoint{});
    }
};

TEST(RotatableDragMath, QuarterTurnsRoundHalvesAwayAndWrap) {
    struct Case {
        double angle, expected;
    } cases[] = {{0.8, kPi / 2},        {0.78, 0},      {-kPi / 2, 3 * kPi / 2}, {2 * kPi, 0},
                 {kPi / 4, kPi / 2},    {-kPi / 4, 3 * kPi / 2}, {rad(100), kPi / 2},
                 {std::nan(""), 0},     {kInfinity, 0}, {1e300, 0}};
    for (const Case& c : cases) EXPECT_EQ(quarterTurn(c.angle), c.expected) << c.angle;
}

TEST(RotatableDragMath, DragTransformIsExactAndPutsTheBaseOnTheTarget) {
    const Transform2D t = dragTransform({10, 0}, {20, 5}, kPi / 2);
    EXPECT_EQ(t.a, 0);
    EXPECT_EQ(t.b, 1);
    EXPECT_EQ(t.apply({10, 0}), (Vec2{20, 5}));
    EXPECT_EQ(t.apply({11, 0}), (Vec2{20, 6}));
    EXPECT_EQ(dragTransform({1, 2}, {4, 6}, 0), Transform2D::translation({3, 4}));
    EXPECT_EQ(dragTransform({0, 0}, {0, 0}, kPi).apply({3, 7}), (Vec2{-3, -7}));
    EXPECT_EQ(dragTransform({0, 0}, {0, 0}, -kPi / 2).apply({1, 0}), (Vec2{0, -1}));
}

TEST_F(RotatableDragTest, Turn90AddsQuarterTurnsAndTheRotationEndsWithThePrompt) {
    RotatablePoint three = answer({"Turn90", "T", "turn90", "5,5"});
    EXPECT_EQ(three.answer, Editor::PointAnswer::ofPoint({5, 5}));
    EXPECT_EQ(three.rotation, 3 * kPi / 2);
    EXPECT_EQ(ed->dragRotation, 0);
    EXPECT_EQ(answer({"T", "T", "T", "T", "1,1"}).rotation, 0);
    EXPECT_EQ(ed->log.back(), "Specify second point [Exit/Turn90]: 1,1");
    // Enter answers none with the rotation reached; the next drag starts afresh.
    RotatablePoint entered = answer({"T", ""});
    EXPECT_EQ(entered.answer, Editor::PointAnswer::none());
    EXPECT_EQ(entered.rotation, kPi / 2);
    EXPECT_EQ(answer({"Exit"}), (RotatablePoint{Editor::PointAnswer::ofKeyword("Exit"), 0}));
}

TEST_F(RotatableDragTest, TurningByKeyOnlyWhileTheRotatablePromptWaits) {
    EXPECT_FALSE(canRotateDrag(*ed));
    EXPECT_FALSE(rotateDrag90(*ed, false));
    EXPECT_EQ(ed->dragRotation, 0);

    int prompts = 0, changes = 0;
    Pending out;
    start(out, {}, std::nullopt, rad(100));  // snapped to a quarter turn before the first question
    ed->onPromptChange = [&] { ++prompts; };
    ed->onChange = [&] { ++changes; };
    ASSERT_TRUE(canRotateDrag(*ed));
    EXPECT_EQ(ed->dragRotation, kPi / 2);
    EXPECT_TRUE(rotateDrag90(*ed, true));
    EXPECT_EQ(ed->dragRotation, 0);
    EXPECT_TRUE(rotateDrag90(*ed, true));
    EXPECT_EQ(ed->dragRotation, 3 * kPi / 2);
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(changes, 2);
    ed->feed(CommandInput::point({1, 2}));
    Executor::main().runUntilIdle();
    ASSERT_TRUE(out.result);
    EXPECT_EQ(out.result->rotation, 3 * kPi / 2);
    EXPECT_FALSE(canRotateDrag(*ed));
}

TEST_F(RotatableDragTest, PreviewDrawsWithTheRotationOfTheMoment) {
    std::vector<double> seen;
    DragPreview preview = [&](Vec2, double rotation) {
        seen.push_back(rotation);
        return std::vector<Geometry>{};
    };
    Pending out;
    Executor::main().spawn(into(getRotatablePoint(*ed, "P", std::nullopt, {}, 0, preview), &out));
    Executor::main().runUntilIdle();
    ASSERT_TRUE(ed->request && ed->request->preview);
    EXPECT_TRUE(ed->request->rotatable);
    ed->request->preview({0, 0});
    rotateDrag90(*ed, false);
    ed->request->preview({0, 0});
    EXPECT_EQ(seen, (std::vector<double>{0, kPi / 2}));
    ed->feed(CommandInput::enter());
    Executor::main().runUntilIdle();
}

TEST_F(RotatableDragTest, TypedDistanceGoesTowardTheCursor) {
    ed->cursor = Vec2{0, 10};
    EXPECT_EQ(answer({"25"}, Vec2{0, 0}).answer, Editor::PointAnswer::ofPoint({0, 25}));
    ed->cursor.reset();
    EXPECT_EQ(answer({"25"}, Vec2{0, 0}).answer, Editor::PointAnswer::ofPoint({25, 0}));
    ed->cursor = Vec2{0, 0};  // on the base: no direction, east
    EXPECT_EQ(answer({"25"}, Vec2{0, 0}).answer, Editor::PointAnswer::ofPoint({25, 0}));
    // Without a base a number has nothing to be measured from.
    Pending out;
    start(out, {});
    ed->feed(CommandInput::number(25));
    Executor::main().runUntilIdle();
    ASSERT_TRUE(out.result);
    EXPECT_EQ(out.result->answer, Editor::PointAnswer::none());
}

TEST_F(RotatableDragTest, PointModifiersAreResolvedAtTheDragPrompt) {
    RotatablePoint p = answer({"T", "from", "100,100", "@50,0"});
    EXPECT_EQ(p.answer, Editor::PointAnswer::ofPoint({150, 100}));
    EXPECT_EQ(p.rotation, kPi / 2);
}

TEST_F(RotatableDragTest, CancelThrowsAndResetsTheRotation) {
    Pending out;
    start(out, {"T"});
    EXPECT_EQ(ed->dragRotation, kPi / 2);
    ed->feed(CommandInput::cancel());
    Executor::main().runUntilIdle();
    ASSERT_TRUE(out.error);
    EXPECT_THROW(std::rethrow_exception(out.error), CommandError);
    EXPECT_EQ(ed->dragRotation, 0);
}

}  // namespace RotatableDragTestScope
}  // namespace
}  // namespace zorva::testing

// The prompt helpers driven as a user meets them: a test command asks, the
// typed line answers, the command prints what it got.

#include "EditorTesting.h"

#include "engine/Commands/InputParser.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Math/Format.h"

namespace zorva::testing {
namespace {

Task<void> wordCommand(Editor& ed, std::optional<std::string> def, std::vector<std::string> keywords) {
    Task<std::optional<std::string>> ask = PromptHelpers::getWord(ed, "Word", def, keywords);
    const std::optional<std::string> word = co_await std::move(ask);
    ed.print("Got " + word.value_or("<none>"));
}

Task<void> realCommand(Editor& ed, std::optional<double> def) {
    Task<Editor::NumberAnswer> ask = PromptHelpers::getReal(ed, "Real", def, {"Auto"});
    const Editor::NumberAnswer answer = co_await std::move(ask);
    if (auto v = answer.value()) ed.print("Value " + fmt(*v, 4));
    else if (answer.keyword()) ed.print("Keyword " + *answer.keyword());
    else ed.print("None");
}

Task<void> yesNoCommand(Editor& ed) {
    Task<bool> ask = PromptHelpers::getYesNo(ed, "Sure?", true);
    const bool yes = co_await std::move(ask);
    ed.print(yes ? "Yes!" : "No!");
}

Task<void> positiveCommand(Editor& ed, std::optional<Vec2> base, bool allowZero) {
    Task<double> ask = PromptHelpers::getPositive(ed, "Distance", base, 7, allowZero);
    const double d = co_await std::move(ask);
    ed.print("Distance " + fmt(d, 4));
}

class PromptHelpersTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        const auto add = [this](std::string name, CommandBody body) {
            registry.registerCommand(CommandDef(std::move(name), {}, "Test", "Prompt helper.", false, std::move(body)));
        };
        add("TWORD", [](Editor& ed) { return wordCommand(ed, std::nullopt, {"Yes", "No"}); });
        add("TWORDA", [](Editor& ed) { return wordCommand(ed, "A", {}); });
        add("TREAL", [](Editor& ed) { return realCommand(ed, std::nullopt); });
        add("TREALD", [](Editor& ed) { return realCommand(ed, 2.5); });
        add("TYESNO", [](Editor& ed) { return yesNoCommand(ed); });
        add("TPOS", [](Editor& ed) { return positiveCommand(ed, std::nullopt, false); });
        add("TPOSB", [](Editor& ed) { return positiveCommand(ed, Vec2{0, 0}, false); });
        add("TPOSZ", [](Editor& ed) { return positiveCommand(ed, std::nullopt, true); });
    }
    std::string last(const std::string& line) { return run(line).back(); }
};

TEST_F(PromptHelpersTest, WordsFromEveryKindOfAnswer) {
    EXPECT_EQ(last("TWORD y"), "Got Yes");
    EXPECT_EQ(last("TWORD maybe"), "Got maybe");
    EXPECT_EQ(last("TWORD ;"), "Got <none>");
    EXPECT_EQ(last("TWORDA ;"), "Got A");
    EXPECT_EQ(last("TWORDA 12.5,3"), "Got 12.5,3");
    EXPECT_EQ(last("TWORDA Hello"), "Got Hello");

    type("TWORDA");
    ed->feed(CommandInput::selection({4, 9}));
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log.back(), "Got 4,9");
    type("TWORDA");
    ed->feed(CommandInput::text("  \t "));
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log.back(), "Got A");
    type("TWORDA");
    ed->feed(CommandInput::cancel());
    Executor::main().runUntilIdle();
    EXPECT_EQ(ed->log.back(), "*Cancel*");
}

TEST_F(PromptHelpersTest, RealsAndTheirDefaults) {
    EXPECT_EQ(last("TREAL ;"), "None");
    EXPECT_EQ(last("TREAL 3.25"), "Value 3.25");
    EXPECT_EQ(last("TREAL a"), "Keyword Auto");
    const auto lines = run("TREALD ;");
    EXPECT_EQ(lines.back(), "Value 2.5");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Real [Auto] <2.5>: "), lines.end());
    EXPECT_EQ(last("TREALD 4,4"), "Value 2.5");
}

TEST_F(PromptHelpersTest, YesOrNo) {
    EXPECT_EQ(last("TYESNO ;"), "Yes!");
    EXPECT_EQ(last("TYESNO n"), "No!");
    EXPECT_EQ(last("TYESNO yes"), "Yes!");
}

TEST_F(PromptHelpersTest, PositiveDistances) {
    auto lines = run("TPOS 0 2");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Value must be positive."), 1);
    EXPECT_EQ(lines.back(), "Distance 2");
    EXPECT_EQ(last("TPOSZ 0"), "Distance 0");
    EXPECT_EQ(last("TPOSB 3,4"), "Distance 5");
    EXPECT_EQ(last("TPOS 1,1 4,5"), "Distance 5");
    EXPECT_EQ(last("TPOS 1,1 ;"), "*Cancel*");
    EXPECT_EQ(last("TPOS Auto"), "Distance 7");

    std::string negatives = "TPOS";
    for (int i = 0; i < 20; ++i) negatives += " -1";
    lines = run(negatives);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Value must be positive."), 20);
    EXPECT_EQ(lines.back(), "Distance 7");
}

}  // namespace
}  // namespace zorva::testing

#include "engine/Drafting/CommandLineSupport.h"

#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zorva {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// ---- Command suggestions ----

TEST(CommandSuggestionsTest, LevenshteinCases) {
    struct Case {
        std::string a, b;
        std::size_t distance;
    };
    const Case cases[] = {
        {"", "ABC", 3}, {"ABC", "", 3}, {"PLINE", "LINE", 1}, {"BOOK", "BACK", 2},
        {"ab", "AB", 2},  // no case folding
        {"kitten", "sitting", 3},
        // "é" as e + combining accent is one character, so one substitution.
        {"cafe", "cafe\u0301", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(CommandSuggestions::levenshtein(c.a, c.b), c.distance) << c.a << " / " << c.b;
}

TEST(CommandSuggestionsTest, CloseNamesInOrder) {
    const std::vector<CommandNames> lineLimitsPline{{"LINE", {"L"}}, {"LIMITS", {}}, {"PLINE", {"PL"}}};
    const std::vector<CommandNames> many{
        {"RECTANG", {}}, {"CIRCLE", {"C"}}, {"COPY", {"CO", "CP"}}, {"MOVE", {"M"}},
        {"MOVEX", {}},        {"MOVER", {}},     {"MIRROR", {"MI"}},      {"LAYER", {"LA"}},
    };
    struct Case {
        std::string word;
        const std::vector<CommandNames>* commands;
        std::size_t limit;
        Strings expected;
    };
    const Case cases[] = {
        {"lime", &lineLimitsPline, 3, {"LINE"}},
        {"", &lineLimitsPline, 3, {}},
        {"L", &lineLimitsPline, 3, {}},
        {"rec", &many, 3, {"RECTANG"}},       // a prefix counts as distance 1 however long the name
        {"mobe", &many, 3, {"MOVE"}},         // four characters: distance 2 (MOVEX, MOVER) is too far
        {"mobex", &many, 3, {"MOVEX", "MOVE", "MOVER"}},  // five characters accept 2; ties alphabetical
        {"mobex", &many, 1, {"MOVEX"}},
        {"mobex", &many, 0, {}},
        {"copx", &many, 3, {"COPY"}},         // name and both aliases close: listed once, by name
        {"cp", &many, 3, {"COPY", "CIRCLE"}},  // the alias CP scores 0, C one insertion away
        {std::string(5000, 'M'), &many, 3, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandSuggestions::suggest(c.word, *c.commands, c.limit), c.expected) << c.word;
}

// ---- Alias names, files and macros ----

TEST(UserAliasesTest, NameRule) {
    const std::pair<std::string, bool> cases[] = {
        {std::string(64, 'A'), true}, {std::string(65, 'A'), false}, {"", false},
        {"A-1_B.$", true},           {"A B", false},                {"A*", false},
        {"A,B", false},              {"A/B", false},                {"\u00c9T\u00c9", true},
        {"e\u0301", true},  // a letter with a combining mark is one character
        {std::string(64, 'e') + "\u0301", true}, {"\xff", false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(UserAliases::isValidName(name), valid) << name;
}

TEST(UserAliasesTest, ReadingAliasFiles) {
    using Table = UserAliases::Table;
    struct Case {
        std::string text;
        Table expected;
    };
    const Case cases[] = {
        {"l, *line\n", {{"L", "line"}}},
        {"X,*\nX,\n", {}},
        {"; C, *COPY\n", {}},
        {"C, *CIRCLE 0,0 500;\n", {{"C", "CIRCLE 0,0 500;"}}},
        {"A,*ONE\r\nA,  *TWO\rB,\t**THREE  \n", {{"A", "TWO"}, {"B", "*THREE"}}},  // later line wins
        {"no comma here\nBAD NAME,LINE\nOK,LINE", {{"OK", "LINE"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(UserAliases::parsePGP(c.text), c.expected) << c.text;

    EXPECT_EQ(UserAliases::problemsOfPGP("L,*LINE\r\n\n; note\n"), Strings{});
    EXPECT_EQ(UserAliases::problemsOfPGP("L,*LINE\nno comma\nBAD NAME,LINE\nX,*\n"),
              (Strings{"line 2: no comma between alias name and command",
                       "line 3: the alias name \"BAD NAME\" uses other characters than letters, digits and - _ . $",
                       "line 4: the alias X has no command"}));
}

TEST(UserAliasesTest, WritingAliasFilesRoundTrips) {
    EXPECT_EQ(UserAliases::formatPGP({}), "\n");
    EXPECT_EQ(UserAliases::formatPGP({{"L", "LINE"}}), "L,       *LINE\n");
    EXPECT_EQ(UserAliases::formatPGP({{"ABCDEFGH", "LINE"}, {"C", "CIRCLE 0,0 500;"}, {"Z", "ZOOM;E"}}),
              "ABCDEFGH, *LINE\nC,       CIRCLE 0,0 500;\nZ,       ZOOM;E\n");
    const UserAliases::Table table{{"ABCDEFG", "X"}, {"C", "CIRCLE 0,0 500;"}, {"L", "line"}, {"\u00c9", "ERASE"}};
    EXPECT_EQ(UserAliases::parsePGP(UserAliases::formatPGP(table)), table);
}

TEST(UserAliasesTest, MacroTokens) {
    const std::string pause(UserAliases::pauseToken);
    struct Case {
        std::string macro;
        Strings tokens;
    };
    const Case cases[] = {
        {"LINE 0,0 100,0;;", {"LINE", "0,0", "100,0", ""}},
        {"^C^CCIRCLE \\ 500", {"CIRCLE", pause, "500"}},
        {"  ", {"", ""}},
        {"TEXT 0,0 250 0 \"Hello world\";", {"TEXT", "0,0", "250", "0", "Hello world"}},
        {"A  B", {"A", "", "B"}},
        {"AB\\CD", {"AB", pause, "CD"}},
        {"^c^CLINE", {"LINE"}},
        {"LINE ^C", {"LINE", "^C"}},
        {"X \"\" Y", {"X", "", "Y"}},
        {"X \"a;b", {"X", "a;b"}},  // an unclosed quote runs to the end
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(UserAliases::macroTokens(c.macro), c.tokens) << c.macro;
}

// ---- The user's alias table and its file ----

// Points the data folder at a fresh private folder and starts every test
// with an empty, unloaded user table.
class UserAliasFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldXdg_ = old;
        if (const char* old = std::getenv("HOME")) oldHome_ = old;
        folder_ = fs::temp_directory_path() / ("zorva-aliases-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        UserAliases::resetGlobal();
    }
    void TearDown() override {
        UserAliases::resetGlobal();
        restore("XDG_DATA_HOME", oldXdg_);
        restore("HOME", oldHome_);
        fs::remove_all(folder_);
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    void writeAliasFile(const std::string& text) {
        const fs::path file = folder_ / "Velquara Zorva Tool" / "aliases.pgp";
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    fs::path folder_;
    std::optional<std::string> oldXdg_, oldHome_;
};

TEST_F(UserAliasFileTest, FileLivesInTheUsersDataFolderOnly) {
    EXPECT_EQ(UserAliases::defaultFile(), folder_ / "Velquara Zorva Tool" / "aliases.pgp");
    ::setenv("XDG_DATA_HOME", "relative/folder", 1);  // not trusted: relative to wherever we run
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(UserAliases::defaultFile(), fs::path("/home/someone/.local/share/Velquara Zorva Tool/aliases.pgp"));
    const auto file = UserAliases::defaultFile();
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->string().starts_with(fs::temp_directory_path().string()));
}

TEST_F(UserAliasFileTest, DrawingAliasesHideUserAliases) {
    writeAliasFile("L2, *LINE\nCC, *CIRCLE 0,0 500;\n");
    ZorvaDocument doc;
    EXPECT_EQ(UserAliases::expansion("l2", doc), "LINE");  // lower case finds the upper-case alias
    doc.setVariable("ALIAS:L2", "PLINE");
    EXPECT_EQ(UserAliases::expansion("L2", doc), "PLINE");
    EXPECT_EQ(UserAliases::documentAliases(doc), (UserAliases::Table{{"L2", "PLINE"}}));
    doc.variables.mut().erase("ALIAS:L2");
    EXPECT_EQ(UserAliases::expansion("L2", doc), "LINE");
    EXPECT_EQ(UserAliases::expansion("CC", doc), "CIRCLE 0,0 500;");
    EXPECT_EQ(UserAliases::expansion("NOPE", doc), std::nullopt);
    EXPECT_EQ(UserAliases::expansion("L 2", doc), std::nullopt);
}

TEST_F(UserAliasFileTest, TableEntriesWinAndFileIsReadOnce) {
    UserAliases::global()["A"] = "ARC";
    writeAliasFile("A, *LINE\nB, *CIRCLE\nB, *BREAK\n");
    UserAliases::loadDefaultIfNeeded();
    EXPECT_EQ(UserAliases::takeLoadMessage(), std::nullopt);
    EXPECT_EQ(UserAliases::global(), (UserAliases::Table{{"A", "ARC"}, {"B", "BREAK"}}));
    writeAliasFile("C, *COPY\n");
    UserAliases::loadDefaultIfNeeded();
    EXPECT_FALSE(UserAliases::global().count("C"));
}

TEST_F(UserAliasFileTest, MissingFileIsNotRetried) {
    UserAliases::loadDefaultIfNeeded();
    EXPECT_EQ(UserAliases::takeLoadMessage(), std::nullopt);
    writeAliasFile("C, *COPY\n");
    EXPECT_EQ(UserAliases::expansion("C", ZorvaDocument()), std::nullopt);
}

TEST_F(UserAliasFileTest, MalformedFileIsReportedAndChangesNothing) {
    UserAliases::global()["A"] = "ARC";
    writeAliasFile("B, *BREAK\nthis line has no comma\n");
    EXPECT_EQ(UserAliases::expansion("B", ZorvaDocument()), std::nullopt);  // the lookup reads the file
    const auto message = UserAliases::takeLoadMessage();
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("was not loaded: line 2: no comma"), std::string::npos) << *message;
    EXPECT_EQ(UserAliases::takeLoadMessage(), std::nullopt);  // said once
    EXPECT_EQ(UserAliases::global(), (UserAliases::Table{{"A", "ARC"}}));

    UserAliases::resetGlobal();
    writeAliasFile("B, *BRE\xff\n");
    UserAliases::loadDefaultIfNeeded();
    const auto notText = UserAliases::takeLoadMessage();
    ASSERT_TRUE(notText);
    EXPECT_NE(notText->find("it is not UTF-8 text"), std::string::npos) << *notText;
    EXPECT_TRUE(UserAliases::global().empty());
}

// ---- Following alias chains ----

TEST_F(UserAliasFileTest, ResolvingChains) {
    const auto isCommand = [](std::string_view w) { return w == "LINE" || w == "CIRCLE" || w == "L"; };
    ZorvaDocument doc;
    doc.setVariable("ALIAS:LN", "LINE");
    doc.setVariable("ALIAS:C5", "CIRCLE 0,0 500;");
    doc.setVariable("ALIAS:TWICE", "C5 extra");
    doc.setVariable("ALIAS:EMPTY", "");  // splits into no token
    doc.setVariable("ALIAS:LINE", "CIRCLE");  // a drawing never redefines a built-in command
    doc.setVariable("ALIAS:L", "CIRCLE");     // nor a command's own alias
    doc.setVariable("ALIAS:LOOPA", "LOOPB 1");
    doc.setVariable("ALIAS:LOOPB", "LOOPA 2");

    using R = UserAliases::Resolution;
    EXPECT_EQ(UserAliases::resolve("LINE", doc, isCommand), (R{"LINE", {}, false, false}));
    EXPECT_EQ(UserAliases::resolve("L", doc, isCommand), (R{"L", {}, false, false}));
    EXPECT_EQ(UserAliases::resolve("ln", doc, isCommand), (R{"LINE", {}, false, true}));
    EXPECT_EQ(UserAliases::resolve("C5", doc, isCommand), (R{"CIRCLE", {"0,0", "500"}, false, true}));
    EXPECT_EQ(UserAliases::resolve("TWICE", doc, isCommand), (R{"CIRCLE", {"0,0", "500", "extra"}, false, true}));
    EXPECT_EQ(UserAliases::resolve("OSMODE", doc, isCommand), (R{"OSMODE", {}, false, false}));
    EXPECT_EQ(UserAliases::resolve("EMPTY", doc, isCommand), std::nullopt);
    const auto loop = UserAliases::resolve("loopa", doc, isCommand);
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->circular);
    EXPECT_EQ(loop->word, "loopa");
    EXPECT_TRUE(loop->queued.empty());
}

}  // namespace
}  // namespace zorva

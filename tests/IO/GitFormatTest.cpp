#include "engine/IO/GitFormat.h"

#include "Render/SamplePlan.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Math/JsonCoding.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace zorva {
namespace {

using ZorvaFile::FileError;
using ZorvaText::Change;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
        lines.push_back(text.substr(start, end - start));
    return lines;
}

FileError decodeFailure(const std::string& text) {
    try {
        ZorvaText::decode(text);
    } catch (const FileError& e) {
        return e;
    }
    ADD_FAILURE() << "decoded: " << text;
    return FileError::corrupt("");
}

ZorvaDocument sampleWithExtras() {
    ZorvaDocument doc = testing::samplePlan().doc;
    doc.setVariable("ltscale", "2");
    doc.setVariable("gridmode", "1");
    Block block;
    block.name = "Chair A";
    doc.blocks.mut()[block.name] = block;
    Layer odd;
    odd.name = "Wall 1/2%";
    doc.layers.mut().push_back(odd);
    return doc;
}

// ---- text form -------------------------------------------------------------------

TEST(ZorvaTextTest, RoundTripIsObjectByObject) {
    ZorvaDocument doc = sampleWithExtras();
    std::string text = ZorvaText::encode(doc);
    EXPECT_EQ(ZorvaText::encode(doc), text);
    ZorvaDocument back = ZorvaText::decode(text);
    EXPECT_EQ(back, doc);

    auto lines = linesOf(text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "#zorva-text 1");
    EXPECT_TRUE(lines[1].starts_with("header {"));
    EXPECT_EQ(text.back(), '\n');
    // One line per object: entities, elements, variables, blocks and layers.
    auto count = [&](std::string_view kind) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(kind); });
    };
    EXPECT_EQ(count("entity "), static_cast<long>(doc.entities.size()));
    EXPECT_EQ(count("element "), static_cast<long>(doc.elements.size()));
    EXPECT_EQ(count("var "), 2);
    EXPECT_EQ(count("block Chair%20A {"), 1);
    EXPECT_EQ(count("layer "), static_cast<long>(doc.layers.size()));
    EXPECT_EQ(count("layer " + std::string(5 - std::to_string(doc.layers.size() - 1).size(), '0') +
                    std::to_string(doc.layers.size() - 1) + " Wall%201%2F2%25 {"),
              1);
    // Variables sorted by name, entities by id.
    EXPECT_LT(text.find("var GRIDMODE \"1\""), text.find("var LTSCALE \"2\""));
    EXPECT_LT(text.find("entity " + std::to_string(doc.entities[0].id) + " "),
              text.find("entity " + std::to_string(doc.entities[1].id) + " "));
}

TEST(ZorvaTextTest, TablesRowsAndDefaults) {
    ZorvaDocument doc;
    doc.materials.mut().resize(std::max<std::size_t>(doc.materials.size(), 13));
    doc.materials.mut()[12].name = "Oak";
    std::string text = ZorvaText::encode(doc);
    EXPECT_NE(text.find("\nmaterial 00012 Oak {"), std::string::npos);

    // A new document has no variables, blocks, entities or elements.
    for (const auto& line : linesOf(ZorvaText::encode(ZorvaDocument()))) {
        auto kind = line.substr(0, line.find(' '));
        EXPECT_TRUE(kind == "#zorva-text" || kind == "header" ||
                    std::any_of(ZorvaText::tables.begin(), ZorvaText::tables.end(),
                                [&](const auto& t) { return t.kind == kind; }))
            << line;
    }

    // An empty table is written as no lines and comes back with a new document's rows.
    ZorvaDocument empty;
    empty.layers.mut().clear();
    EXPECT_EQ(ZorvaText::decode(ZorvaText::encode(empty)).layers, ZorvaDocument().layers);
    EXPECT_EQ(ZorvaText::decode("#zorva-text 1\n"), ZorvaDocument());
    EXPECT_EQ(ZorvaText::decode("#zorva-text 2\r\n\r\n\n"), ZorvaDocument());
}

TEST(ZorvaTextTest, ReadingToleratesBlankAndUnknownLines) {
    ZorvaDocument doc = sampleWithExtras();
    std::string text = ZorvaText::encode(doc);
    std::string spaced;
    for (const auto& line : linesOf(text)) spaced += line + "\n\n";
    EXPECT_EQ(ZorvaText::decode(spaced), doc);
    EXPECT_EQ(ZorvaText::decode(text + "entity 99\nwidget 1 {}\n====\n=======x\n"), doc);
    EXPECT_THROW(ZorvaText::decode(text + "entity 99 {\n"), JsonError);
}

TEST(ZorvaTextTest, RefusesForeignTextAndConflicts) {
    const std::string text = ZorvaText::encode(ZorvaDocument());
    EXPECT_EQ(decodeFailure(""), FileError::notAnZorvaFile());
    EXPECT_EQ(decodeFailure("\n\nheader {}\n"), FileError::notAnZorvaFile());
    for (const std::string marker : {"<<<<<<< HEAD", "=======", ">>>>>>> theirs"})
        EXPECT_EQ(decodeFailure(text + marker + "\n"), FileError::corrupt("unresolved merge conflict")) << marker;
    EXPECT_EQ(decodeFailure("#zorva-text 1\nheader {\"formatVersion\":7}\n"), FileError::newerVersion(7, 6));
    EXPECT_STREQ(FileError::corrupt("unresolved merge conflict").what(),
                 "The document is damaged and cannot be opened: unresolved merge conflict");
}

TEST(ZorvaTextTest, SplitAndPercentCoding) {
    struct Case {
        std::string line;
        bool splits;
        std::string kind, key, json;
    } cases[] = {
        {"header {\"a\": 1}", true, "header", "", "{\"a\": 1}"},
        {"layer 00003 Wall%201 {\"name\": \"Wall 1\"}", true, "layer", "00003 Wall%201", "{\"name\": \"Wall 1\"}"},
        {"entity 7 {}", true, "entity", "7", "{}"},
        {"entity 7", false, "", "", ""},
        {"layer 00003 {}", false, "", "", ""},
        {"nospace", false, "", "", ""},
    };
    for (const auto& c : cases) {
        auto parts = ZorvaText::split(c.line);
        ASSERT_EQ(parts.has_value(), c.splits) << c.line;
        if (!parts) continue;
        EXPECT_EQ(parts->kind, c.kind);
        EXPECT_EQ(parts->key, c.key);
        EXPECT_EQ(parts->json, c.json);
    }
    EXPECT_EQ(ZorvaText::percentEncode("Wall 1/2%"), "Wall%201%2F2%25");
    EXPECT_EQ(ZorvaText::percentEncode("Mur-é_[2](x)@a+b:c.d"), "Mur-é_[2](x)@a+b:c.d");
    EXPECT_EQ(ZorvaText::percentEncode("a\xE2\x82\xAC"), "a%E2%82%AC");
    EXPECT_EQ(ZorvaText::percentDecode("Wall%201%2F2%25"), "Wall 1/2%");
    EXPECT_EQ(ZorvaText::percentDecode("50%"), "50%");
    EXPECT_EQ(ZorvaText::percentDecode("%FF%FE"), "%FF%FE");
    EXPECT_EQ(ZorvaText::compact(Json::parse(R"({"b":"x/y","a":[1.5,{"d":1,"c":2}]})")),
              R"({"a":[1.5,{"c":2,"d":1}],"b":"x/y"})");
    EXPECT_EQ(ZorvaText::compact(Json::parse("\"s\"")), "\"s\"");
}

TEST(ZorvaTextTest, DiffComparesObjectByObject) {
    ZorvaDocument doc = sampleWithExtras();
    std::string before = ZorvaText::encode(doc);
    EXPECT_TRUE(ZorvaText::diff(before, before).empty());

    ZorvaDocument after = doc;
    after.layers.mut()[0].name = "Renamed";
    after.entities.mut(0).layer = "0";
    after.remove({after.entities[1].id});
    after.setVariable("newvar", "x");
    auto changes = ZorvaText::diff(before, ZorvaText::encode(after));
    std::vector<std::string> described;
    for (const auto& c : changes) described.push_back(c.description());
    std::vector<std::string> expected = {
        "modified entity " + std::to_string(doc.entities[0].id),
        "removed entity " + std::to_string(doc.entities[1].id),
        "removed layer " + doc.layers[0].name,  // "0" and "Renamed" both count as 0, then sort as text
        "added layer Renamed",
        "added var NEWVAR",
    };
    EXPECT_EQ(described, expected);

    // Keys sort by their number, then by text; rows match by label whatever their index.
    std::string a = "#zorva-text 1\nentity 2 {}\nentity 10 {}\nlayer 00000 A {}\nlayer 00001 B {}\n";
    std::string b = "#zorva-text 1\nentity 2 {\"x\":1}\nentity 10 {\"x\":1}\nlayer 00000 B {}\nheader {}\n";
    EXPECT_EQ(ZorvaText::diff(a, b), (std::vector<Change>{{ChangeKind::modified, "entity", "2"},
                                                          {ChangeKind::modified, "entity", "10"},
                                                          {ChangeKind::added, "header", ""},
                                                          {ChangeKind::removed, "layer", "A"}}));
    EXPECT_EQ(Change({ChangeKind::added, "header", ""}).description(), "added header ");
}

// ---- git ---------------------------------------------------------------------------

class GitVersioningTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!GitVersioning::gitPath()) GTEST_SKIP() << "git is not installed";
        std::random_device random;
        folder_ = std::filesystem::temp_directory_path() / ("zorva-git-" + std::to_string(random()));
        std::filesystem::create_directories(folder_);
        file_ = folder_ / "plan.zorvat";
    }
    void TearDown() override {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_, file_;
};

TEST_F(GitVersioningTest, CommitsLogsAndReadsRevisions) {
    ZorvaDocument first = sampleWithExtras();
    auto hash1 = GitVersioning::commit(first, file_, "First plan", "Site Team");
    ASSERT_TRUE(hash1);
    EXPECT_EQ(hash1->size(), 40u);
    EXPECT_TRUE(std::filesystem::exists(folder_ / ".git"));
    EXPECT_FALSE(GitVersioning::commit(first, file_, "again", "Site Team")) << "nothing changed";

    ZorvaDocument second = first;
    second.entities.mut(0).layer = "0";
    auto hash2 = GitVersioning::commit(second, file_, "", "Site Team");
    ASSERT_TRUE(hash2);

    auto history = GitVersioning::log(file_, 10);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].hash, *hash2);
    EXPECT_EQ(history[0].message, "Update plan.zorvat");
    EXPECT_EQ(history[1].message, "First plan");
    EXPECT_EQ(history[1].author, "Site Team");
    EXPECT_FALSE(history[1].date.empty());
    EXPECT_EQ(GitVersioning::log(file_, 1).size(), 1u);
    std::string email = GitVersioning::git({"log", "-1", "--format=%ae"}, folder_);
    EXPECT_TRUE(email.starts_with("site.team@")) << email;

    EXPECT_EQ(GitVersioning::document(file_, *hash1), first);
    EXPECT_EQ(GitVersioning::document(file_, "HEAD"), second);
    auto changes = GitVersioning::diff(file_, *hash1, *hash2);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].description(), "modified entity " + std::to_string(first.entities[0].id));

    // Without a second revision the file on disk counts, uncommitted edits included.
    ZorvaDocument third = second;
    third.remove({third.entities[2].id});
    std::ofstream(file_, std::ios::binary) << ZorvaText::encode(third);
    auto pending = GitVersioning::diff(file_, "HEAD");
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].kind, ChangeKind::removed);
}

TEST_F(GitVersioningTest, FailuresCarryGitsMessage) {
    GitVersioning::commit(ZorvaDocument(), file_, "start", "A");
    try {
        GitVersioning::text(folder_ / "other.zorvat", "HEAD");
        FAIL() << "read a file that was never committed";
    } catch (const GitVersioning::GitError& e) {
        EXPECT_TRUE(e.message().starts_with("git show: ")) << e.message();
        EXPECT_GT(e.message().size(), std::string("git show: ").size());
    }
    for (const char* revision : {"--output=/tmp/x", "-p"}) {
        try {
            GitVersioning::text(file_, revision);
            FAIL() << revision;
        } catch (const GitVersioning::GitError& e) {
            EXPECT_NE(e.message().find("cannot begin with"), std::string::npos) << e.message();
        }
    }
    EXPECT_THROW(GitVersioning::diff(file_, "-x"), GitVersioning::GitError);
}

TEST_F(GitVersioningTest, RepositoryHooksNeverRun) {
    GitVersioning::commit(ZorvaDocument(), file_, "start", "A");
    auto hook = folder_ / ".git" / "hooks" / "pre-commit";
    auto marker = folder_ / "hook-ran";
    std::ofstream(hook) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
    ZorvaDocument changed;
    changed.setVariable("x", "1");
    EXPECT_TRUE(GitVersioning::commit(changed, file_, "second", "A"));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace zorva

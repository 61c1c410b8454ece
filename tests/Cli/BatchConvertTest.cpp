#include "CliTesting.h"

#include "engine/IO/DocumentIO.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/GitFormat.h"
#include "engine/Model/AnnotationRecords.h"

#include <algorithm>
#include <set>

namespace zorva::clitest {
namespace {

using BatchConvertTest = CliFixture;

// Every file under `folder`, as paths relative to it.
std::set<std::string> filesUnder(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

std::vector<std::string> outputLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool haveConvertTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(BatchConvertTest, ArgumentsGiveFormatFolderAndInputsInOrder) {
    writeDrawing(dir / "a.zorva", 1);
    writeDrawing(dir / "b.zorva", 2);
    auto r = cli({"--convert", ".DXF", "a.zorva", "--outdir", "out", "b.zorva"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, path("a.zorva") + " -> " + path("out/a.dxf") + "\n" + path("b.zorva") + " -> " +
                         path("out/b.dxf") + "\nConverted 2 of 2 file(s).\n");
    EXPECT_TRUE(readText(dir / "out/b.dxf").starts_with("  0\nSECTION"));

    // An input before the option; no folder: next to the input.
    fs::create_directory(dir / "sub");
    writeDrawing(dir / "sub/x.zorva", 1);
    auto before = cli({"sub/x.zorva", "--convert", "dxf"});
    EXPECT_EQ(before.status, 0) << before.out;
    EXPECT_TRUE(fs::exists(dir / "sub/x.dxf"));
    EXPECT_EQ(outputLines(before.out).back(), "Converted 1 of 1 file(s).");
}

TEST_F(BatchConvertTest, TextFormRoundTripGivesTheOriginalDrawing) {
    ZorvaDocument doc;
    doc.add(Geometry(LineGeom{{0, 0}, {100, 50}}), std::nullopt, ColorRef::byLayer());
    doc.add(Geometry(CircleGeom{{10, 20}, 5}), std::nullopt, ColorRef::byLayer());
    doc.setVariable("PROJECTNAME", "Zweifamilienhaus Größe");
    writeText(dir / "plan.zorva", ZorvaFile::encode(doc));
    const ZorvaDocument original = ZorvaFile::decode(readText(dir / "plan.zorva"));

    auto there = cli({"--convert", "zorvat", "plan.zorva"});
    ASSERT_EQ(there.status, 0) << there.out;
    EXPECT_TRUE(readText(dir / "plan.zorvat").starts_with("#zorva-text 1"));
    auto back = cli({"--convert", "zorva", "plan.zorvat", "--outdir", "back"});
    ASSERT_EQ(back.status, 0) << back.out;
    EXPECT_EQ(ZorvaFile::decode(readText(dir / "back/plan.zorva")), original);
}

TEST_F(BatchConvertTest, AFolderOfDrawingsConvertedToSvgPassesXmllint) {
    const std::vector<std::string> names = {"ground floor.zorva", "Dachgeschoß.zorva", "3.zorva"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        ZorvaDocument doc;
        doc.add(Geometry(LineGeom{{0, 0}, {double(100 * (i + 1)), 40}}), std::nullopt, ColorRef::byLayer());
        TextGeom label;
        label.position = {5, 5};
        label.height = 2.5;
        label.content = "Küche & <Bad>";
        doc.add(Geometry(label), std::nullopt, ColorRef::byLayer());
        writeText(dir / names[i], ZorvaFile::encode(doc));
    }
    std::vector<std::string> args = {"--convert", "svg", "--outdir", "svg"};
    args.insert(args.end(), names.begin(), names.end());
    auto r = cli(args);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(filesUnder(dir / "svg"),
              (std::set<std::string>{"ground floor.svg", "Dachgeschoß.svg", "3.svg"}));
    if (!haveConvertTool("xmllint")) GTEST_SKIP() << "xmllint not installed";
    for (const auto& entry : fs::directory_iterator(dir / "svg"))
        EXPECT_EQ(std::system(("xmllint --noout '" + entry.path().string() + "'").c_str()), 0) << entry.path();
}

TEST_F(BatchConvertTest, AFailingFileSaysWhyLeavesNothingAndTheOthersGoOn) {
    writeDrawing(dir / "good.zorva", 2);
    writeText(dir / "broken.zorva", "{\"not\": \"a drawing\"");
    writeText(dir / "notes.unknownext", "hello");
    fs::create_directory(dir / "folder.zorva");
    struct Case {
        std::string format;
        std::string input;
        std::string reasonStart;
    };
    std::vector<Case> cases = {
        {"dxf", "missing.zorva", "No such file or directory"},
        {"dxf", "folder.zorva", "Is a directory"},
        {"dxf", "broken.zorva", ""},
        {"dxf", "notes.unknownext", "Unsupported import format"},
        {"nosuchformat", "good.zorva", "unsupported output format 'nosuchformat'"},
    };
    // A format the dispatch knows whose writer is not in this build.
    const auto& words = FileImport::exportFormats();
    auto unavailable = std::find_if(words.begin(), words.end(),
                                    [](const std::string& w) { return !DocumentIO::canWrite(w); });
    if (unavailable != words.end()) cases.push_back({*unavailable, "good.zorva", ""});

    for (const Case& c : cases) {
        const std::set<std::string> before = filesUnder(dir);
        auto r = cli({"--convert", c.format, c.input, "good.zorva", "--outdir", "out"});
        SCOPED_TRACE(c.format + " " + c.input);
        EXPECT_EQ(r.status, 1) << r.out;
        const auto lines = outputLines(r.out);
        ASSERT_EQ(lines.size(), 3u) << r.out;
        const std::string head = path(c.input) + ": ";
        ASSERT_TRUE(lines[0].starts_with(head)) << lines[0];
        EXPECT_TRUE(lines[0].substr(head.size()).starts_with(c.reasonStart)) << lines[0];
        EXPECT_GT(lines[0].size(), head.size()) << "a reason is given";
        const bool secondFails = c.input == "good.zorva";
        EXPECT_EQ(lines[2], secondFails ? "Converted 0 of 2 file(s)." : "Converted 1 of 2 file(s).");
        // Nothing but the good file's output is left behind.
        std::set<std::string> after = filesUnder(dir);
        if (!secondFails) {
            EXPECT_EQ(after.erase("out/good.dxf"), 1u);
        }
        EXPECT_EQ(after, before);
        fs::remove_all(dir / "out");
    }
}

TEST_F(BatchConvertTest, AnOutputFolderThatCannotBeMadeFailsEveryFile) {
    writeDrawing(dir / "a.zorva", 1);
    writeText(dir / "plain-file", "x");
    auto r = cli({"--convert", "dxf", "a.zorva", "--outdir", "plain-file/out"});
    EXPECT_EQ(r.status, 1);
    const auto lines = outputLines(r.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with(path("a.zorva") + ": Cannot create the folder " + path("plain-file/out")))
        << lines[0];
    EXPECT_EQ(lines[1], "Converted 0 of 1 file(s).");
}

TEST_F(BatchConvertTest, NoOutputReplacesAnInputOrAnEarlierOutput) {
    writeDrawing(dir / "a.zorva", 1);
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    writeDrawing(dir / "one/p.zorva", 1);
    writeDrawing(dir / "two/p.zorva", 2);
    writeDrawing(dir / "q.zorva", 3);
    writeText(dir / "q.zorvat", "#zorva-text 1\n");  // an input another input would write

    auto self = cli({"--convert", "ZORVA", "a.zorva"});
    EXPECT_EQ(self.status, 1);
    EXPECT_EQ(self.out, path("a.zorva") + ": the output would replace the input itself; nothing written.\n" +
                            "Converted 0 of 1 file(s).\n");
    auto selfInFolder = cli({"--convert", "zorva", "a.zorva", "--outdir", "."});
    EXPECT_EQ(selfInFolder.status, 1);
    EXPECT_TRUE(selfInFolder.out.starts_with(path("a.zorva") + ": the output would replace the input itself"));
    EXPECT_EQ(entityCount(dir / "a.zorva"), 1u);
    EXPECT_FALSE(fs::exists(dir / "a.zorva.bak"));

    auto other = cli({"--convert", "zorvat", "q.zorva", "q.zorvat", "--outdir", "."});
    EXPECT_EQ(other.status, 1);
    EXPECT_TRUE(other.out.starts_with(path("q.zorva") + ": the output would replace the input " +
                                      path("q.zorvat") + "; nothing written.\n"))
        << other.out;
    EXPECT_EQ(readText(dir / "q.zorvat"), "#zorva-text 1\n");

    auto twins = cli({"--convert", "zorva", "one/p.zorva", "two/p.zorva", "--outdir", "out"});
    EXPECT_EQ(twins.status, 1);
    EXPECT_EQ(twins.out, path("one/p.zorva") + " -> " + path("out/p.zorva") + "\n" + path("two/p.zorva") + ": " +
                             path("out/p.zorva") + " was already written from " + path("one/p.zorva") +
                             "; not overwritten.\nConverted 1 of 2 file(s).\n");
    EXPECT_EQ(entityCount(dir / "out/p.zorva"), 1u);
}

TEST_F(BatchConvertTest, FormatWordsTakeTheirFileTypesExtension) {
    const std::pair<std::string, std::string> cases[] = {
        {"DXF", "dxf"},  {"dxf2018", "dxf"}, {"r12", "dxf"},     {"usd", "usda"},
        {"csv:doors", "csv"}, {"svglayers", "svg"}, {"zorvat", "zorvat"}, {"step", "step"},
    };
    for (const auto& [word, extension] : cases) EXPECT_EQ(DocumentIO::outputExtension(word), extension) << word;
}

}  // namespace
}  // namespace zorva::clitest

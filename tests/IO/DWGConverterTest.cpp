// DWG through converter programs: finding the converter, its command lines,
// runs of stand-in converter scripts (success, failures, a timeout, a
// missing program), the dispatch rows and the DWG commands.

#include "Commands/EditorTesting.h"
#include "engine/Commands/SessionTrust.h"
#include "engine/IO/ConverterRun.h"
#include "engine/IO/DWGConverter.h"
#include "engine/IO/ExportDispatch.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/Model/Document.h"
#include "tests/IO/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace zorva {
namespace {

namespace fs = std::filesystem;

const char* const kDwgFixtureDxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n5\n0\nENDSEC\n0\nEOF\n";

fs::path dwgStub(const testing::ScratchDir& dir, const std::string& name, const std::string& body, bool executable = true) {
    const fs::path path = dir / name;
    testing::writeText(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return path;
}

// A stand-in ODA File Converter: to DWG it copies the DXF it is given, to
// DXF it writes the fixture; it notes the version and direction it got.
fs::path odaStub(const testing::ScratchDir& dir, const std::string& name = "ODAFileConverter") {
    testing::writeText(dir / "fixture.dxf", kDwgFixtureDxf);
    return dwgStub(dir, name,
                   "echo \"$3 $4 $5 $6\" >> '" + (dir / "seen").string() + "'\n"
                   "if [ \"$4\" = DWG ]; then cp \"$1/$7\" \"$2/${7%.*}.dwg\"; "
                   "else cp '" + (dir / "fixture.dxf").string() + "' \"$2/${7%.*}.dxf\"; fi");
}

std::size_t dwgFolders() {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        if (entry.path().filename().string().starts_with("zorva-dwg")) ++n;
    return n;
}

// The tests own the choice of converter: no value from the shell.
struct DwgEnvironment {
    DwgEnvironment() {
        ::unsetenv("ZORVA_DWG_CONVERTER");
        SessionTrust::forget();
    }
    ~DwgEnvironment() { SessionTrust::forget(); }
};

bool dwgConverterInstalled() { return DWGConverter::find(std::nullopt, {}).has_value(); }

TEST(DWGConverterTest, FindingKindsVersionsAndCommandLines) {
    testing::ScratchDir dir;
    const fs::path oda = dwgStub(dir, "MyConverter", "exit 0");
    const fs::path dxf2dwg = dwgStub(dir, "DXF2DWG.exe", "exit 0");
    const fs::path plain = dwgStub(dir, "dwg2dxf", "exit 0", false);
    EXPECT_EQ(DWGConverter::tool(oda.string()), (DWGConverter::Tool{DWGConverter::Kind::oda, oda.string()}));
    // dwg2dxf beside it is taken even though it is missing or not executable.
    EXPECT_EQ(DWGConverter::tool(dxf2dwg.string()),
              (DWGConverter::Tool{DWGConverter::Kind::libredwg, (dir / "dwg2dxf").string()}));
    EXPECT_FALSE(DWGConverter::tool(plain.string()));
    EXPECT_FALSE(DWGConverter::tool(dir.path().string()));
    EXPECT_FALSE(DWGConverter::tool((dir / "missing").string()));

    const std::map<std::string, std::string> env{{"ZORVA_DWG_CONVERTER", oda.string()}};
    EXPECT_EQ(DWGConverter::find(dxf2dwg.string(), env)->kind, DWGConverter::Kind::libredwg);
    EXPECT_EQ(DWGConverter::find(std::string(), env)->path, oda.string());
    EXPECT_EQ(DWGConverter::find(plain.string(), env)->path, oda.string());

    for (const auto& [word, expected] : std::vector<std::pair<std::string, std::string>>{
             {"R2004", "ACAD2018"}, {"2018", "ACAD2018"}, {"2004", "ACAD2004"}, {"acad 2004", "ACAD2004"},
             {"r14", "ACAD14"}, {"AC1009", "ACAD12"}, {"R2000", "ACAD2000"}, {"2013", "ACAD2013"}, {"", "ACAD2018"}})
        EXPECT_EQ(DWGConverter::odaVersion(word), expected) << word;

    const auto odaLine = DWGConverter::arguments({DWGConverter::Kind::oda, "/x/ODA"}, "/w/in/plan.v2.dxf", "/w/out", true, "2004");
    EXPECT_EQ(odaLine.executable, "/x/ODA");
    EXPECT_EQ(odaLine.arguments, (std::vector<std::string>{"/w/in", "/w/out", "ACAD2004", "DWG", "0", "1", "plan.v2.dxf"}));
    EXPECT_EQ(odaLine.output, fs::path("/w/out/plan.v2.dwg"));
    const auto libreLine = DWGConverter::arguments({DWGConverter::Kind::libredwg, "/l/dwg2dxf"}, "/w/in/a.dxf", "/w/out", true, "2004");
    EXPECT_EQ(libreLine.executable, "/l/dxf2dwg");
    EXPECT_EQ(libreLine.arguments, (std::vector<std::string>{"-y", "-o", "/w/out/a.dwg", "/w/in/a.dxf"}));
    EXPECT_EQ(DWGConverter::arguments({DWGConverter::Kind::libredwg, "/l/dwg2dxf"}, "/w/in/a.dwg", "/w/out", false, "x").executable,
              "/l/dwg2dxf");
}

TEST(DWGConverterTest, WorkingFolderIsPrivateAndAlwaysRemoved) {
    fs::path made;
    {
        const ConverterRun::TemporaryFolder folder("zorva-dwg-");
        made = folder.path();
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        testing::writeText(made / "left.txt", "x");
    }
    EXPECT_FALSE(fs::exists(made));
}

TEST(DWGConverterTest, StubConverterRuns) {
    DwgEnvironment environment;
    testing::ScratchDir dir;
    const fs::path input = dir / "plan.dwg";
    testing::writeText(input, "AC1032 binary");
    const std::size_t before = dwgFolders();
    const auto toDxf = [&](const fs::path& program, double timeout = 10) {
        const auto found = DWGConverter::tool(program.string());
        EXPECT_TRUE(found);
        return testing::text(testing::readFile(DWGConverter::convert(input, false, *found, "2018", timeout).file));
    };

    EXPECT_EQ(toDxf(odaStub(dir)), kDwgFixtureDxf);
    EXPECT_EQ(testing::text(testing::readFile(dir / "seen")), "ACAD2018 DXF 0 1\n");
    // Another name in the output folder is still found by its extension,
    // and an error status does not matter once the file is there.
    EXPECT_EQ(toDxf(dwgStub(dir, "renaming", "echo other > \"$2/Other.DXF\"; exit 4")), "other\n");

    const auto failure = [&](const fs::path& program, double timeout = 10) {
        return testing::messageOf([&] { toDxf(program, timeout); });
    };
    EXPECT_EQ(failure(dwgStub(dir, "failing", "echo '  bad file header ' >&2; exit 1")),
              "DWG conversion failed: bad file header");
    EXPECT_EQ(failure(dwgStub(dir, "blank", "printf '  \\n\\n '; exit 7")), "DWG conversion failed: no output (exit code 7)");
    EXPECT_EQ(failure(dwgStub(dir, "chatty", "head -c 1000 /dev/zero | tr '\\0' 'x'; exit 1")),
              "DWG conversion failed: " + std::string(400, 'x'));
    // A libredwg tool whose dwg2dxf is missing cannot start.
    const fs::path libre = dwgStub(dir, "dxf2dwg", "exit 0");
    EXPECT_EQ(failure(libre).rfind("DWG conversion failed: cannot start " + (dir / "dwg2dxf").string() + ": ", 0), 0u);

    // The timeout kills what the converter started, not only the converter.
    const fs::path pidFile = dir / "child.pid";
    const fs::path slow = dwgStub(dir, "slow", "sleep 30 & echo $! > '" + pidFile.string() + "'; wait");
    EXPECT_EQ(failure(slow, 1.5), "DWG conversion failed: the converter did not finish within 1 s");
    const pid_t child = static_cast<pid_t>(std::stol(testing::text(testing::readFile(pidFile))));
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = ::kill(child, 0) != 0;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(gone);
    EXPECT_EQ(dwgFolders(), before);
}

// The dispatch rows end to end, and writing over an existing file.
TEST(DWGConverterTest, ReadAndWriteThroughTheDispatch) {
    DwgEnvironment environment;
    testing::ScratchDir dir;
    const fs::path oda = odaStub(dir);
    DWGConverter::install();
    testing::writeText(dir / "in.dwg", "AC1032 binary");
    ZorvaDocument reference;
    reference.setVariable("DWGCONVERTER", oda.string());
    SessionTrust::choose("DWGCONVERTER", oda.string());
    const auto imported = FileImport::load(dir / "in.dwg", std::nullopt, reference);
    EXPECT_EQ(imported.summary, "1 entities, 0 blocks (converted from DWG)");

    const fs::path target = dir / "out.dwg";
    testing::writeText(target, "old");
    ZorvaDocument drawing = imported.document;
    drawing.setVariable("DWGCONVERTER", oda.string());
    EXPECT_TRUE(FileImport::exportDocument(drawing, target, "dwg"));
    EXPECT_NE(testing::text(testing::readFile(target)), "old");  // the DXF our stub passed through
    EXPECT_NE(testing::text(testing::readFile(target)).find("LINE"), std::string::npos);

    // A failing conversion leaves the existing file as it was.
    const fs::path failing = dwgStub(dir, "failing", "echo nope; exit 1");
    SessionTrust::choose("DWGCONVERTER", failing.string());
    testing::writeText(target, "old");
    EXPECT_EQ(testing::messageOf([&] { DWGConverter::write(imported.document, target, "2018", failing.string()); }),
              "DWG conversion failed: nope");
    EXPECT_EQ(testing::text(testing::readFile(target)), "old");
}

// A converter path stored in a drawing runs only when the user set it in
// this session; a received drawing's value is passed over.
TEST(DWGConverterTest, StoredPathRunsOnlyWhenChosenInThisSession) {
    DwgEnvironment environment;
    testing::ScratchDir dir;
    const fs::path marker = dir / "ran";
    const fs::path planted = dwgStub(dir, "planted", "touch '" + marker.string() + "'");
    ZorvaDocument received;
    received.setVariable("DWGCONVERTER", planted.string());
    EXPECT_FALSE(DWGConverter::storedOverride(received));
    if (!dwgConverterInstalled()) {
        testing::writeText(dir / "in.dwg", "AC1032");
        EXPECT_EQ(testing::messageOf([&] { DWGConverter::read(dir / "in.dwg", DWGConverter::storedOverride(received)); }),
                  DWGConverter::guidance);
        EXPECT_FALSE(fs::exists(marker));
    }
    SessionTrust::choose("DWGCONVERTER", planted.string());
    EXPECT_EQ(DWGConverter::storedOverride(received), planted.string());
}

class DWGCommandsTest : public testing::EditorFixture {
protected:
    DwgEnvironment environment;
};

TEST_F(DWGCommandsTest, ConverterSettingAndExchange) {
    testing::ScratchDir dir;
    const fs::path oda = odaStub(dir);
    const fs::path plain = dwgStub(dir, "plain", "exit 0", false);

    // A value that came with the drawing is not used, and DWGIN says so.
    ZorvaDocument received = ed->doc();
    received.setVariable("DWGCONVERTER", oda.string());
    ed->setDoc(received);
    testing::writeText(dir / "in.dwg", "AC1032");
    const std::size_t entities = ed->doc().entities.size();
    if (!dwgConverterInstalled()) {
        EXPECT_EQ(run("DWGIN " + (dir / "in.dwg").string()).back(), DWGConverter::guidance);
        EXPECT_EQ(ed->doc().entities.size(), entities);
        EXPECT_EQ(run("DWGCONVERTER ;").at(1), std::string("No DWG converter found. ") + DWGConverter::guidance);
        EXPECT_FALSE(fs::exists(dir / "seen"));
    }

    EXPECT_EQ(run("DWGCONVERTER " + plain.string()).back(), plain.string() + " is not an executable file.");
    EXPECT_EQ(run("DWGCONVERTER " + oda.string()).back(), "DWG converter set to " + oda.string() + ".");
    EXPECT_EQ(ed->doc().variable("DWGCONVERTER"), oda.string());
    EXPECT_EQ(run("DWGSETUP ;").at(1), "DWG converter: " + oda.string() + " (ODA File Converter).");

    // DWGIN brings the drawing into the open one, which waits for the
    // import merge; until then it says so and changes nothing.
    EXPECT_EQ(run("DWGIN " + (dir / "in.dwg").string()).back(),
              "Cannot import in.dwg: Merging an imported drawing is not available yet");
    EXPECT_EQ(ed->doc().entities.size(), entities);

    // The ODA converter is asked for a version; no extension gets ".dwg".
    EXPECT_EQ(run("DWGOUT " + (dir / "plan").string() + " 2004").back(), "Wrote DWG " + (dir / "plan.dwg").string() + ".");
    EXPECT_TRUE(fs::exists(dir / "plan.dwg"));
    EXPECT_EQ(run("SAVEASDWG " + (dir / "plan.DWG").string() + " ;").back(), "Wrote DWG " + (dir / "plan.DWG").string() + ".");
    EXPECT_EQ(testing::text(testing::readFile(dir / "seen")), "ACAD2004 DWG 0 1\nACAD2018 DWG 0 1\n");

    // LibreDWG: no version prompt; dxf2dwg runs from the folder of dwg2dxf.
    const fs::path libreDir = dir / "libre";
    fs::create_directory(libreDir);
    testing::writeText(libreDir / "dxf2dwg", "#!/bin/sh\ncp \"$4\" \"$3\"\n");
    fs::permissions(libreDir / "dxf2dwg", fs::perms::owner_all);
    EXPECT_EQ(run("DWGCONVERTER " + (libreDir / "dxf2dwg").string()).back(),
              "DWG converter set to " + (libreDir / "dwg2dxf").string() + ".");
    EXPECT_EQ(ed->doc().variable("DWGCONVERTER"), (libreDir / "dxf2dwg").string());
    EXPECT_EQ(run("DWGOUT " + (dir / "libre.dwg").string()).back(), "Wrote DWG " + (dir / "libre.dwg").string() + ".");

    // SETVAR is the user's choice too; a failing converter is reported.
    const fs::path failing = dwgStub(dir, "failing", "echo broken; exit 2");
    run("SETVAR DWGCONVERTER " + failing.string());
    EXPECT_EQ(run("DWGOUT " + (dir / "x.dwg").string() + " ;").back(),
              "Cannot write " + (dir / "x.dwg").string() + ": DWG conversion failed: broken");
    EXPECT_FALSE(fs::exists(dir / "x.dwg"));
}

}  // namespace
}  // namespace zorva

// The Python bridge: the module written to disk, and scripts that drive a
// drawing through zorva-cli --mcp with it.

#include "cli/PythonBridge.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorva {
namespace {

namespace fs = std::filesystem;

class PythonBridgeTest : public ::testing::Test {
protected:
    fs::path dir;
    std::istringstream in;
    std::ostringstream out, err;
    CliStreams io{in, out, err};

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("zorva-pybridge-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string writeScript(const std::string& text) {
        const fs::path script = dir / "script.py";
        std::ofstream(script) << text;
        return script.string();
    }
    static bool havePython() { return std::system("python3 -c 'import json' >/dev/null 2>&1") == 0; }
};

TEST_F(PythonBridgeTest, WritesTheModule) {
    const std::string written = PythonBridge::writeModule(dir.string());
    EXPECT_EQ(written, (dir / "zorva.py").string());
    std::ifstream file(written);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), PythonBridge::moduleSource());

    try {
        PythonBridge::writeModule((dir / "missing" / "deeper").string());
        FAIL() << "a missing folder must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("zorva.py"), std::string::npos) << e.what();
    }
}

TEST_F(PythonBridgeTest, ModuleCompiles) {
    if (!havePython()) GTEST_SKIP() << "python3 is not installed";
    PythonBridge::writeModule(dir.string());
    const std::string check = "python3 -m py_compile '" + (dir / "zorva.py").string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
}

// A script edits a new drawing through the server, reports, and ends with its
// own status; the drawing is saved when it ends.
TEST_F(PythonBridgeTest, ScriptDrivesTheDrawingAndItIsSaved) {
    if (!havePython()) GTEST_SKIP() << "python3 is not installed";
    const std::string drawing = (dir / "plan.zorva").string();
    const std::string script = writeScript(R"(import sys, zorva
log = zorva.command("LINE 0,0 1000,0 ")
print("args", sys.argv[1:])
print("entities", zorva.summary()["entityCount"])
try:
    zorva.call("sun_position")
except zorva.ZorvaError as error:
    print("error", error)
sys.exit(3)
)");
    const int status = PythonBridge::run(script, drawing, {"a", "b c"}, io, std::string(ZORVA_CLI_PATH));
    EXPECT_EQ(status, 3) << err.str();
    EXPECT_NE(out.str().find("args ['a', 'b c']"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("entities 1"), std::string::npos) << out.str() << err.str();
    EXPECT_NE(out.str().find("error missing 'datetime'"), std::string::npos) << out.str();
    EXPECT_TRUE(fs::exists(drawing)) << err.str();
}

TEST_F(PythonBridgeTest, MissingPythonIsReported) {
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    ::setenv("PATH", dir.string().c_str(), 1);  // a folder without python3
    const int status = PythonBridge::run(writeScript("print(1)\n"), std::nullopt, {}, io);
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.str().find("python3"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace zorva

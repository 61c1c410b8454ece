#pragma once
// A bench for the command-line program: a private temporary folder that is
// also the working folder while a test runs, a few test-only commands in the
// shared registry, and runs of the whole program in-process on string streams.

#include "cli/CliProgram.h"
#include "engine/Commands/Editor.h"
#include "engine/Commands/EngineStartup.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Model/CurveRecords.h"
#include "engine/Model/Document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zorva::clitest {

namespace fs = std::filesystem;

// TDOT x,y: one point entity.
inline Task<void> dotCommand(Editor& ed) {
    std::string message = "Specify point";
    Vec2 p = co_await ed.requirePoint(message, std::nullopt, nullptr);
    ed.editDoc([&](ZorvaDocument& d) { d.add(Geometry(p), std::nullopt, ColorRef::byLayer()); });
}

inline Task<void> failCommand(Editor&) {
    throw CommandError::invalid("Broken on purpose.");
    co_return;
}

// Work a command leaves running after its body has returned.
inline Task<void> lateWork(Editor& ed) {
    for (int i = 0; i < 5; ++i) co_await Executor::main().yield();
    ed.print("Background finished.");
}

inline Task<void> backgroundCommand(Editor& ed) {
    ed.backgroundTask = Executor::main().spawn(lateWork(ed));
    co_return;
}

inline void registerCliTestCommands() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = CommandRegistry::shared();
    r.registerCommand(CommandDef("TDOT", {}, "Draw", "Test point.", true, dotCommand));
    r.registerCommand(CommandDef("TFAILS", {}, "Modify", "Test failure.", true, failCommand));
    r.registerCommand(CommandDef("TBACKGROUND", {}, "Tools", "Test background work.", false, backgroundCommand));
}

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string readText(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void writeText(const fs::path& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// A native drawing holding `points` point entities.
inline void writeDrawing(const fs::path& path, int points) {
    ZorvaDocument doc;
    for (int i = 0; i < points; ++i) doc.add(Geometry(Vec2{double(i), 0}), std::nullopt, ColorRef::byLayer());
    writeText(path, ZorvaFile::encode(doc));
}

inline std::size_t entityCount(const fs::path& path) { return ZorvaFile::decode(readText(path)).entities.size(); }

class CliFixture : public ::testing::Test {
protected:
    void SetUp() override {
        EngineStartup::install();
        registerCliTestCommands();
        std::string pattern = (fs::temp_directory_path() / "zorva-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = fs::canonical(pattern);
        previous_ = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    CliResult cli(std::vector<std::string> args, std::string input = {}, bool interactive = false) {
        std::istringstream in(input);
        std::ostringstream out, err;
        CliResult r;
        r.status = CliProgram::run(args, CliStreams{in, out, err, interactive, false});
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;

private:
    fs::path previous_;
};

// Runs with a private data folder, so the user's own plugins never load.
class PrivateDataFixture : public CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        if (const char* old = std::getenv("XDG_DATA_HOME")) previousData_ = old;
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
    void TearDown() override {
        if (previousData_) ::setenv("XDG_DATA_HOME", previousData_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        CliFixture::TearDown();
    }

    void writePlugin(const fs::path& folder, const std::string& manifest, const std::string& mainJs) {
        fs::create_directories(folder);
        writeText(folder / "plugin.json", manifest);
        if (!mainJs.empty()) writeText(folder / "main.js", mainJs);
    }

private:
    std::optional<std::string> previousData_;
};

}  // namespace zorva::clitest

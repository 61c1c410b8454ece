#pragma once
// A small editor bench for tests: a private registry with the built-in
// commands and a few test-only commands, an editor on a new document, the
// fallback services, drivers that run lines as a user types them, a host that
// records its actions, and points compared within 1e-9.

#include "engine/Commands/BuiltinCommands.h"
#include "engine/Commands/Editor.h"
#include "engine/Commands/EditorServices.h"
#include "engine/Model/CurveRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zorva::testing {

// LINE-like: one line entity per segment; Undo takes the last segment back.
inline Task<void> testLine(Editor& ed) {
    std::string first = "Specify first point";
    Vec2 from = co_await ed.requirePoint(first, std::nullopt, nullptr);
    std::vector<std::int64_t> made;
    std::vector<Vec2> points{from};
    for (;;) {
        std::vector<std::string> keywords;
        if (!made.empty()) keywords.push_back("Undo");
        std::string next = "Specify next point";
        Task<Editor::PointAnswer> prompt = ed.getPoint(next, points.back(), keywords, nullptr);
        Editor::PointAnswer answer = co_await std::move(prompt);
        if (auto p = answer.point()) {
            Vec2 a = points.back();
            Vec2 b = *p;
            std::int64_t id = 0;
            ed.editDoc([&](ZorvaDocument& d) { id = d.add(Geometry(LineGeom{a, b}), std::nullopt, ColorRef::byLayer()); });
            made.push_back(id);
            points.push_back(*p);
        } else if (answer.keyword() && *answer.keyword() == "Undo") {
            std::int64_t id = made.back();
            made.pop_back();
            points.pop_back();
            ed.editDoc([&](ZorvaDocument& d) { d.remove({id}); });
        } else {
            co_return;
        }
    }
}

// PLINE-like: collects points, adds one polyline at the end.
inline Task<void> testPline(Editor& ed) {
    std::vector<Vec2> points;
    for (;;) {
        std::string message = points.empty() ? "Specify start point" : "Specify next point";
        std::optional<Vec2> base;
        if (!points.empty()) base = points.back();
        Task<Editor::PointAnswer> prompt = ed.getPoint(message, base, {}, nullptr);
        Editor::PointAnswer answer = co_await std::move(prompt);
        auto p = answer.point();
        if (!p) break;
        points.push_back(*p);
    }
    if (points.size() >= 2)
        ed.editDoc([&](ZorvaDocument& d) { d.add(Geometry(PolylineGeom::fromPoints(points, false)), std::nullopt, ColorRef::byLayer()); });
    ed.print("Vertices: " + std::to_string(points.size()));
}

inline Task<void> testText(Editor& ed) {
    std::string message = "Enter text";
    std::optional<std::string> text = co_await ed.getString(message, std::nullopt);
    ed.print("Text: " + text.value_or("<none>"));
}

inline Task<void> testZoom(Editor& ed) {
    std::string message = "Enter scale factor";
    Task<Editor::NumberAnswer> prompt = ed.getDistance(message, std::nullopt, 2.0, {}, nullptr);
    Editor::NumberAnswer answer = co_await std::move(prompt);
    ed.print("Zoom " + std::to_string(answer.value().value_or(-1)));
}

inline Task<void> testFail(Editor& ed) {
    ed.editDoc([](ZorvaDocument& d) { d.add(Geometry(Vec2{1, 1}), std::nullopt, ColorRef::byLayer()); });
    throw CommandError::invalid("Something went wrong.");
    co_return;
}

inline Task<void> testCrash(Editor&) {
    throw std::runtime_error("disk full");
    co_return;
}

inline Task<void> testLayer(Editor& ed) {
    ed.editDoc([](ZorvaDocument& d) {
        d.ensureLayer("WALLS");
        d.currentLayer = "WALLS";
    });
    co_return;
}

inline Task<void> testSpin(Editor&) {
    for (;;) {
        co_await Executor::main().yield();
        Executor::main().checkCancellation();
    }
}

inline void registerTestCommands(CommandRegistry& r) {
    r.registerCommand(CommandDef("TLINE", {"TL"}, "Draw", "Test lines.", true, testLine));
    r.registerCommand(CommandDef("TPLINE", {}, "Draw", "Test polyline.", true, testPline));
    r.registerCommand(CommandDef("TTEXT", {}, "Draw", "Test text.", false, testText));
    r.registerCommand(CommandDef("TZOOM", {}, "View", "Test zoom.", false, testZoom));
    r.registerCommand(CommandDef("TFAIL", {}, "Modify", "Test failure.", true, testFail));
    r.registerCommand(CommandDef("TCRASH", {}, "Modify", "Test error.", true, testCrash));
    r.registerCommand(CommandDef("TLAYER", {}, "Settings", "Test layer.", true, testLayer));
    r.registerCommand(CommandDef("TSPIN", {}, "View", "Never ends.", false, testSpin));
}

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = editorServices();
        editorServices() = fallbackEditorServices();
        registry.ensureBuiltins();
        registerTestCommands(registry);
        ed = std::make_unique<Editor>(ZorvaDocument(), registry);
    }
    void TearDown() override {
        ed.reset();
        Executor::main().runUntilIdle();
        editorServices() = saved_;
    }

    std::vector<std::string> run(std::string line) { return Executor::main().blockOn(ed->run(std::move(line))); }
    // As a user types: the line goes in, the editor runs until it waits.
    void type(std::string line) {
        ed->submit(std::move(line));
        Executor::main().runUntilIdle();
    }
    std::vector<std::string> logSince(std::size_t from) const {
        return std::vector<std::string>(ed->log.begin() + std::ptrdiff_t(from), ed->log.end());
    }

    CommandRegistry registry;
    std::unique_ptr<Editor> ed;

private:
    EditorServices saved_;
};

using Lines = std::vector<std::string>;

// A host that keeps every action the editor hands it.
struct RecordingHost : EditorHost {
    std::vector<HostAction> actions;
    void perform(const HostAction& action, Editor&) override { actions.push_back(action); }
};

inline void expectNear(Vec2 actual, Vec2 expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
}

}  // namespace zorva::testing

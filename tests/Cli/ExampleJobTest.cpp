// The job the README promises, run as a new user runs it: the shipped floor
// plan script through the built program, the drawing it saves and the lines
// it prints; then the same script line by line through the agent server.

#include "CliTesting.h"

#include "cli/Repl.h"
#include "engine/IO/ChildProcess.h"
#include "engine/Math/Json.h"

#include <boost/json.hpp>

#include <algorithm>
#include <cmath>

namespace zorva::clitest {
namespace {

namespace json = boost::json;

const std::string kScript = ZORVA_TEST_DATA "/../../examples/floor-plan.scr";

struct ExpectedEntity {
    std::int64_t id;
    Geometry geometry;
};

// What the script leaves, worked out by hand from its lines (millimetres,
// angles in degrees turned to radians). Id 13 (the column) is erased and id 15
// (the stray line) is undone, so neither appears.
std::vector<ExpectedEntity> expectedPlan() {
    const double d = kPi / 180;
    return {
        // The outer face as typed.
        {1, PolylineGeom::fromPoints({{0, 0}, {10000, 0}, {10000, 7000}, {0, 7000}}, true)},
        // 200 in from every side.
        {2, PolylineGeom::fromPoints({{200, 200}, {9800, 200}, {9800, 6800}, {200, 6800}}, true)},
        // Drawn to y 5000, extended to the inner face at y 7000 - 200.
        {3, LineGeom{{6000, 200}, {6000, 6800}}},
        // Drawn from x 5000, the stretch left of the partition at x 6000 trimmed.
        {4, LineGeom{{6000, 3500}, {9800, 3500}}},
        // Typed at (3000,3000), moved by (0,-400).
        {5, CircleGeom{{3000, 2600}, 600}},
        // Through (0,2500), (-1000,3500), (0,4500): the centre (x,3500) with
        // x² + 1000² = (x + 1000)² gives x = 0 and radius 1000; counter-clockwise
        // from the top end round the west side to the bottom end.
        {6, ArcGeom{{0, 3500}, 1000, 90 * d, 270 * d}},
        // Centre (6000,1000), start (6900,1000), end (6000,1900).
        {7, ArcGeom{{6000, 1000}, 900, 0, 90 * d}},
        // The island's legs, each cut back 200 from the rounded corners at
        // (1500,5200) and (3500,5200); the fillet centres sit 200 in from both legs.
        {8, LineGeom{{1500, 6000}, {1500, 5400}}},
        {9, LineGeom{{1700, 5200}, {3300, 5200}}},
        {10, LineGeom{{3500, 5400}, {3500, 6000}}},
        {11, ArcGeom{{1700, 5400}, 200, 180 * d, 270 * d}},
        {12, ArcGeom{{3300, 5400}, 200, 270 * d, 360 * d}},
        // The door swing copied by (0,3500): undone with the stray line, then redone.
        {14, ArcGeom{{6000, 4500}, 900, 0, 90 * d}},
    };
}

// Equal up to round-off: 1e-6 mm on coordinates, arc angles compared modulo a turn.
bool sameShape(const Geometry& got, const Geometry& want) {
    constexpr double tol = 1e-6;
    auto sameAngle = [](double a, double b) {
        double diff = std::fabs(normAngle(a) - normAngle(b));
        return std::min(diff, kTwoPi - diff) <= 1e-9;
    };
    if (got.kind() != want.kind()) return false;
    if (const auto* l = got.as<LineGeom>()) {
        const auto* w = want.as<LineGeom>();
        return l->a.isClose(w->a, tol) && l->b.isClose(w->b, tol);
    }
    if (const auto* c = got.as<CircleGeom>()) {
        const auto* w = want.as<CircleGeom>();
        return c->center.isClose(w->center, tol) && std::fabs(c->radius - w->radius) <= tol;
    }
    if (const auto* a = got.as<ArcGeom>()) {
        const auto* w = want.as<ArcGeom>();
        return a->center.isClose(w->center, tol) && std::fabs(a->radius - w->radius) <= tol &&
               sameAngle(a->start, w->start) && sameAngle(a->end, w->end);
    }
    if (const auto* p = got.as<PolylineGeom>()) {
        const auto* w = want.as<PolylineGeom>();
        if (p->closed != w->closed || p->width != w->width || p->vertices.size() != w->vertices.size()) return false;
        for (std::size_t i = 0; i < p->vertices.size(); ++i)
            if (!p->vertices[i].p.isClose(w->vertices[i].p, tol) ||
                std::fabs(p->vertices[i].bulge - w->vertices[i].bulge) > 1e-9)
                return false;
        return true;
    }
    return got == want;
}

void expectThePlan(const ZorvaDocument& doc) {
    const auto expected = expectedPlan();
    ASSERT_EQ(doc.entities.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Entity& e = doc.entities[i];
        EXPECT_EQ(e.id, expected[i].id) << "entity " << i;
        EXPECT_TRUE(sameShape(e.geometry, expected[i].geometry))
            << "entity " << e.id << ": " << Json::write(toJson(e.geometry));
        EXPECT_EQ(e.layer, "0") << e.id;
    }
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class ExampleJobTest : public CliFixture {};

TEST_F(ExampleJobTest, TheFloorPlanScriptDrawsSavesAndExports) {
    ChildProcess::Options options;
    options.executable = ZORVA_CLI_PATH;
    options.arguments = {"-s", kScript, "-o", path("out/floor-plan.zorva")};
    const auto run = ChildProcess::run(options);
    ASSERT_TRUE(run.succeeded()) << run.err;
    EXPECT_EQ(run.err, "Wrote " + path("out/floor-plan.zorva") + "\n");
    expectThePlan(ZorvaFile::decode(readText(dir / "out/floor-plan.zorva")));

    // A few lines of each command, verbatim and in the order they were printed.
    const std::vector<std::string> expectedLines = {
        "Command: PLINE",
        "Specify next point [Arc/Close/Halfwidth/Length/Undo/Width]: C",
        "Command: OFFSET",
        "Specify offset distance [Through/Erase/Layer] <100>: 200",
        "Select object to offset [Exit]: 5000,0",
        "Specify point on side to offset: 5000,3500",
        "Command: LINE",
        "Specify first point: 6000,200",
        "Specify next point: 6000,5000",
        "Command: EXTEND",
        "Select object to extend [Boundary/Undo]: 6000,4900",
        "Command: TRIM",
        "Select object to trim [cuTting/Fence/Erase/Undo]: 5500,3500",
        "Command: CIRCLE",
        "Specify center point for circle [3P/2P/Ttr/TTT]: 3000,3000",
        "Specify radius of circle [Diameter]: 600",
        "Command: ARC",
        "Specify second point of arc [Center/End]: -1000,3500",
        "Specify end point of arc: 0,4500",
        "Specify start point of arc (Enter to continue from last line/arc) [Center]: C",
        "Specify end point of arc [Angle/chordLength]: 6000,1900",
        "Specify next point [Close/Undo]: 3500,6000",
        "Command: FILLET",
        "Current settings: Mode = TRIM, Radius = 0",
        "Specify fillet radius <0>: 200",
        "Select second object: 2500,5200",
        "Current settings: Mode = TRIM, Radius = 200",
        "Select second object: 3500,5600",
        "Specify radius of circle [Diameter] <600>: 150",
        "Command: ERASE",
        "Specify opposite corner: 8200,5200",
        "1 found, 1 total",
        "1 object(s) erased.",
        "Command: MOVE",
        "Specify base point [Displacement]: 3000,3000",
        "Specify second point or <use first point as displacement> [Turn90]: 3000,2600",
        "1 object(s) moved.",
        "Command: COPY",
        "Specify second point [Array/Turn90]: 6000,4500",
        "Specify second point [Array/Exit/Undo/Turn90]:",
        "Command: U",
        "Undo LINE",
        "Command: U",
        "Undo COPY",
        "Command: REDO",
        "Redo COPY",
    };
    const auto log = linesOf(run.out);
    auto at = log.begin();
    for (const auto& line : expectedLines) {
        at = std::find(at, log.end(), line);
        ASSERT_NE(at, log.end()) << "missing or out of order: " << line << "\n" << run.out;
    }
    EXPECT_EQ(log.back(), "Redo COPY");
    for (const auto& line : log)
        for (const char* trouble : {"Invalid", "*Cancel*", "not available", "Nothing", "Unable", "does not", "0 found"})
            EXPECT_EQ(line.find(trouble), std::string::npos) << line;

    // The saved drawing opened again and written as SVG: one group per object.
    options.arguments = {path("out/floor-plan.zorva"), "-o", path("out/floor-plan.svg")};
    const auto svgRun = ChildProcess::run(options);
    ASSERT_TRUE(svgRun.succeeded()) << svgRun.err;
    const std::string svg = readText(dir / "out/floor-plan.svg");
    EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 200);
    for (const auto& e : expectedPlan())
        EXPECT_NE(svg.find("<g data-id=\"" + std::to_string(e.id) + "\">"), std::string::npos) << e.id;
    for (int gone : {13, 15}) EXPECT_EQ(svg.find("data-id=\"" + std::to_string(gone) + "\""), std::string::npos);
}

// An agent sends the same lines one run_command call each, then saves.
TEST_F(ExampleJobTest, TheSameJobThroughTheAgentServer) {
    std::string requests;
    int id = 0;
    auto call = [&](const std::string& tool, json::object arguments) {
        json::object params{{"name", tool}, {"arguments", std::move(arguments)}};
        json::object message{{"jsonrpc", "2.0"}, {"id", ++id}, {"method", "tools/call"}, {"params", std::move(params)}};
        requests += Json::write(json::value(std::move(message))) + "\n";
    };
    const auto lines = Repl::scriptLines(readText(kScript));
    ASSERT_EQ(lines.size(), 20u);
    for (const auto& line : lines) call("run_command", {{"command", line}});
    call("save", {{"path", path("agent/floor-plan.zorva")}});

    const auto r = cli({"--mcp"}, requests);
    EXPECT_EQ(r.status, 0);
    const auto replies = linesOf(r.out);
    ASSERT_EQ(replies.size(), lines.size() + 1) << r.out << r.err;
    std::vector<std::string> log;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const json::value reply = Json::parse(replies[i]);
        EXPECT_EQ(reply.at("id").to_number<int>(), int(i) + 1);
        const json::object& result = reply.at("result").as_object();
        EXPECT_FALSE(result.at("isError").as_bool()) << replies[i];
        if (i < lines.size())
            for (const auto& l : result.at("structuredContent").at("log").as_array())
                log.emplace_back(l.as_string());
    }
    EXPECT_NE(std::find(log.begin(), log.end(), "1 object(s) erased."), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "1 object(s) moved."), log.end());
    EXPECT_EQ(log.back(), "Redo COPY");
    expectThePlan(ZorvaFile::decode(readText(dir / "agent/floor-plan.zorva")));
}

}  // namespace
}  // namespace zorva::clitest

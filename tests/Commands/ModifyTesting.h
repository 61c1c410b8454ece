#pragma once
// The bench of the transform, array, property and edit command tests: an
// editor with the real parser and picking, entities added with a layer and
// a marker prop, lookups, and a Python oracle (the Debian python3 with its
// shapely and numpy modules) run as a child process on JSON in and out.

#include "EditorTesting.h"

#include "engine/Commands/EditorPicking.h"
#include "engine/Commands/InputParser.h"
#include "engine/Drafting/PickFilter.h"
#include "engine/IO/ChildProcess.h"
#include "engine/Math/Json.h"

#include <boost/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>

namespace zorva::testing {

class ModifyFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        InputParser::installEditorServices();
        Picking::installEditorServices();
    }

    std::int64_t add(Geometry g, std::string layer = "0") {
        std::int64_t id = 0;
        ed->editDoc([&](ZorvaDocument& d) {
            Entity e;
            e.layer = layer;
            e.color = ColorRef::aci(3);
            e.props = {{"tag", "t" + std::to_string(d.nextID)}};
            e.geometry = std::move(g);
            id = d.add(std::move(e));
        });
        return id;
    }
    std::int64_t line(Vec2 a, Vec2 b, std::string layer = "0") { return add(LineGeom{a, b}, std::move(layer)); }
    const Entity& entity(std::int64_t id) const { return ed->doc().entities[*ed->doc().entityIndex(id)]; }
    const Geometry& geometry(std::int64_t id) const { return entity(id).geometry; }
    template <class T>
    const T& as(std::int64_t id) const {
        const T* payload = geometry(id).as<T>();
        if (!payload) throw std::runtime_error("entity " + std::to_string(id) + " is a " + geometry(id).typeName());
        return *payload;
    }
    bool has(std::int64_t id) const { return ed->doc().entityIndex(id).has_value(); }
    bool logged(const std::string& line) const { return std::find(ed->log.begin(), ed->log.end(), line) != ed->log.end(); }
    std::string var(const std::string& name) const { return ed->doc().variable(name).value_or("<none>"); }
    static std::string ids(std::initializer_list<std::int64_t> list) {
        std::string out = "#";
        for (auto id : list) out += (out.size() > 1 ? "," : "") + std::to_string(id);
        return out;
    }
    // Each line starts from an empty selection (a failed command keeps its
    // selection, which would answer the next command's selection prompt).
    Lines run(std::string line) {
        ed->setSelection({});
        return EditorFixture::run(std::move(line));
    }
    // The line with these objects selected first.
    Lines runWith(std::set<std::int64_t> selection, std::string line) {
        ed->setSelection(std::move(selection));
        return EditorFixture::run(std::move(line));
    }
    // Runs a line, cancels whatever prompt is left, and reports the log.
    Lines cancelAfter(std::string line) {
        ed->setSelection({});
        const std::size_t from = ed->log.size();
        type(std::move(line));
        ed->feed(CommandInput::cancel());
        Executor::main().runUntilIdle();
        return logSince(from);
    }
};

// The Debian python3 (the one the Debian python3-shapely and python3-numpy
// packages install into); nothing when it or a module is missing.
inline std::optional<std::string> debianPython(const std::vector<std::string>& modules) {
    const std::string python = "/usr/bin/python3";
    if (!std::filesystem::exists(python)) return std::nullopt;
    std::string probe;
    for (const std::string& m : modules) probe += "import " + m + "\n";
    ChildProcess::Options options{python, {"-c", probe}};
    try {
        if (!ChildProcess::run(options).succeeded()) return std::nullopt;
    } catch (const ChildProcessError&) {
        return std::nullopt;
    }
    return python;
}

// Runs the script with the JSON text as its one argument and parses what it
// prints as JSON.
inline boost::json::value runOracle(const std::string& python, const std::string& script, const boost::json::value& input) {
    ChildProcess::Options options{python, {"-c", script, Json::write(input)}};
    const ChildProcess::Result result = ChildProcess::run(options);
    if (!result.succeeded()) throw std::runtime_error("oracle failed: " + result.err);
    return Json::parse(result.out);
}

inline boost::json::array pointsJson(const std::vector<Vec2>& points) {
    boost::json::array out;
    for (Vec2 p : points) out.push_back(boost::json::array{p.x, p.y});
    return out;
}

}  // namespace zorva::testing

// WALL: a chain of joined straight and arc walls, its options (thickness,
// height, justification, wall type, base offset, top constraint) and the
// step that adds each wall with its links to the previous one.

#include "engine/Commands/WallCommands.h"

#include "engine/BIM/WallTypeEditor.h"
#include "engine/Commands/ArchitectureCommands.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Commands/WallCommandSupport.h"
#include "engine/Drafting/ElementOutlines.h"
#include "engine/Geometry/CommandGeometry.h"
#include "engine/Math/EnumTable.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/BuildingTypes.h"

#include <cmath>

namespace zorva::WallCommands {

// The one strict reader of numbers typed into drawing variables: blanks,
// inf, nan and hexadecimal read as no number.
double variableOr(const ZorvaDocument& doc, std::string_view key, double fallback) {
    return TextValues::decimal(doc.variable(key)).value_or(fallback);
}

void setElementProp(Editor& ed, std::int64_t id, const std::string& key, std::optional<std::string> value) {
    if (!ed.doc().elementIndex(id)) return;
    ed.editDoc([&](ZorvaDocument& d) {
        auto& props = d.elements.mut(*d.elementIndex(id)).props;
        if (value) props[key] = *value;
        else props.erase(key);
    });
}

void linkWalls(Editor& ed, std::int64_t previous, std::int64_t next) {
    if (!ed.doc().elementIndex(previous) || !ed.doc().elementIndex(next)) return;
    setElementProp(ed, previous, "joinEnd", std::to_string(next));
    setElementProp(ed, next, "joinStart", std::to_string(previous));
}

const WallGeom* wallOf(const ZorvaDocument& doc, std::int64_t id) {
    const auto index = doc.elementIndex(id);
    return index ? std::get_if<WallGeom>(&doc.elements[*index].geometry.value) : nullptr;
}

namespace {

using Kind = InputRequest::Kind;

// The working values of one WALL run, shared by the body, its options and
// the adding step.
struct WallRun {
    double thickness = 200;
    double height = 3000;
    WallJustification justification = WallJustification::center;
    std::optional<std::string> wallType;
    double baseOffset = 0;
    std::string topSpec;
    double topOffset = 0;
    std::vector<std::int64_t> chain;
    Vec2 first;
    Vec2 last;
};

WallRun startWallRun(const Editor& ed) {
    WallRun run;
    run.thickness = ed.settings.wallThickness;
    run.height = ed.settings.wallHeight;
    run.justification = ed.settings.wallJustification;
    const ZorvaDocument& doc = ed.doc();
    run.wallType = doc.variable("WALLTYPE");
    run.baseOffset = variableOr(doc, "WALLBASEOFFSET", 0);
    run.topSpec = doc.variable("WALLTOPLEVEL").value_or("");
    run.topOffset = variableOr(doc, "WALLTOPOFFSET", 0);
    return run;
}

std::string wallSettingsLine(const WallRun& run, const ZorvaDocument& doc) {
    std::string line = "Current settings: Thickness = " + fmt(run.thickness, 4) + ", Height = " + fmt(run.height, 4) +
                       ", Justify = " + std::string(enumName(run.justification));
    if (run.wallType) line += ", Type = " + *run.wallType;
    if (auto top = ArchitectureCommands::topLevelID(doc, run.topSpec, doc.currentLevel))
        if (auto level = doc.level(*top)) {
            line += ", Top = up to " + level->name;
            if (std::abs(run.topOffset) > 1e-9) line += " " + fmt(run.topOffset, 4);
        }
    return line;
}

// The wall from `from` to `to` with the run's values, its top resolved.
WallGeom runWall(const WallRun& run, const ZorvaDocument& doc, Vec2 from, Vec2 to, double bulge) {
    WallGeom w;
    w.start = from;
    w.end = to;
    w.thickness = run.thickness;
    w.height = run.height;
    w.baseOffset = run.baseOffset;
    w.justification = run.justification;
    w.bulge = bulge;
    w.wallType = run.wallType;
    if (auto top = ArchitectureCommands::topLevelID(doc, run.topSpec, doc.currentLevel))
        if (auto level = doc.level(*top)) {
            const auto current = doc.level(doc.currentLevel);
            const double h = level->elevation + run.topOffset - (current ? current->elevation : 0) - run.baseOffset;
            if (h > 1e-6) {
                w.topLevel = *top;
                w.topOffset = run.topOffset;
                w.height = h;
            }
        }
    return w;
}

std::vector<Geometry> wallPreview(const WallGeom& w) {
    return {Geometry(PolylineGeom::fromPoints(CommandHelpers::wallRect(w), true))};
}

// Appends the wall, links it to the chain's last wall, and moves on.
void addRunWall(Editor& ed, WallRun& run, const WallGeom& w) {
    const std::string material = ArchitectureCommands::wallMaterial(ed.doc(), w.wallType).value_or("Plaster");
    std::int64_t id = 0;
    ed.editDoc([&](ZorvaDocument& d) { id = d.addElement(BIMGeometry(w), std::nullopt, std::string("A-WALL"), material); });
    if (!run.chain.empty()) linkWalls(ed, run.chain.back(), id);
    run.chain.push_back(id);
    run.last = w.end;
}

void storeWallSettings(Editor& ed, const WallRun& run) {
    ed.settings.wallThickness = run.thickness;
    ed.settings.wallHeight = run.height;
    ed.settings.wallJustification = run.justification;
    ed.editDoc([&](ZorvaDocument& d) {
        if (run.wallType) d.setVariable("WALLTYPE", *run.wallType);
        else d.variables.mut().erase("WALLTYPE");
    });
    ed.editDoc([&](ZorvaDocument& d) { d.setVariable("WALLBASEOFFSET", fmt(run.baseOffset, 4)); });
}

std::optional<WallType> wallTypeNamed(const ZorvaDocument& doc, std::string_view name) {
    for (const auto& t : doc.wallTypes)
        if (TextCase::equalIgnoringCase(t.name, name)) return t;
    return std::nullopt;
}

Task<void> wallTypeOption(Editor& ed, WallRun* run) {
    std::optional<std::string> fallback = run->wallType;
    if (!fallback && !ed.doc().wallTypes.empty()) fallback = ed.doc().wallTypes.front().name;
    Task<std::optional<std::string>> ask = PromptHelpers::getWord(ed, "Enter wall type name or [?/New/Edit/Delete/Show]",
                                                                  fallback, {"?", "New", "Edit", "Delete", "Show"});
    const std::optional<std::string> answer = co_await std::move(ask);
    if (!answer) co_return;
    if (*answer == "?") {
        std::string line = "Wall types: ";
        bool firstType = true;
        for (const auto& t : ed.doc().wallTypes) {
            if (!firstType) line += ", ";
            firstType = false;
            line += "\"" + t.name + "\" (" + fmt(t.thickness(), 4) + ")";
        }
        ed.print(line);
        co_return;
    }
    const std::string& action = *answer;
    if (action == "New" || action == "Edit" || action == "Delete" || action == "Show") {
        const bool isNew = action == "New";
        Task<std::optional<std::string>> askName = PromptHelpers::getWord(
            ed, isNew ? "Enter new wall type name" : "Enter wall type name",
            isNew ? std::nullopt : run->wallType, {});
        const std::optional<std::string> typedName = co_await std::move(askName);
        if (!typedName) co_return;
        const std::string name = *typedName;
        const std::optional<WallType> found = wallTypeNamed(ed.doc(), name);
        if (action == "Show") {
            if (found)
                ed.print(found->name + ": " + fmt(found->thickness(), 4) + " \u2014 " + WallTypeEditor::describe(*found));
            else
                ed.print("Wall type " + name + " not found.");
            co_return;
        }
        if (action == "Delete") {
            if (!found) {
                ed.print("Wall type " + name + " not found.");
                co_return;
            }
            for (const auto& e : ed.doc().elements)
                if (const auto* w = std::get_if<WallGeom>(&e.geometry.value); w && w->wallType == found->name)
                    throw CommandError::invalid("Wall type " + name + " is used by walls.");
            const std::string stored = found->name;
            ed.editDoc([&](ZorvaDocument& d) {
                auto& types = d.wallTypes.mut();
                for (auto it = types.begin(); it != types.end(); ++it)
                    if (it->name == stored) {
                        types.erase(it);
                        break;
                    }
            });
            if (run->wallType && TextCase::equalIgnoringCase(*run->wallType, name)) run->wallType.reset();
            ed.print("Wall type " + name + " deleted.");
            co_return;
        }
        if (isNew && found) throw CommandError::invalid("Wall type " + name + " already exists.");
        if (!isNew && !found) throw CommandError::invalid("Wall type " + name + " not found.");
        std::optional<std::string> current;
        if (found) current = WallTypeEditor::describe(*found);
        Task<std::optional<std::string>> askPlies = PromptHelpers::getWord(
            ed,
            "Plies \"Material thickness [Function]; \u2026\" (Function: Structure, Thermal, Finish, Membrane, Substrate, Air)",
            current, {});
        const std::optional<std::string> plyText = co_await std::move(askPlies);
        if (!plyText) co_return;
        auto plies = WallTypeEditor::parse(*plyText, ed.doc());
        if (!plies) throw CommandError::invalid("Use plies like \"Plaster 15 Finish; Brick 240 Structure\".");
        WallType type;
        type.name = found ? found->name : name;
        type.plies = std::move(*plies);
        int changed = 0;
        ed.editDoc([&](ZorvaDocument& d) { changed = WallTypeEditor::apply(type, d); });
        run->wallType = type.name;
        run->thickness = type.thickness();
        std::string line = "Wall type " + type.name + ": " + fmt(type.thickness(), 4) + " thick, " +
                           std::to_string(type.plies.size()) + " plies";
        line += changed == 0 ? "." : "; " + std::to_string(changed) + " wall(s) updated.";
        ed.print(line);
        storeWallSettings(ed, *run);
        co_return;
    }
    if (auto found = wallTypeNamed(ed.doc(), action)) {
        run->wallType = found->name;
        run->thickness = found->thickness();
        storeWallSettings(ed, *run);
    } else {
        ed.print("Wall type " + action + " not found.");
    }
}

Task<void> wallTopOption(Editor& ed, WallRun* run) {
    Task<std::optional<std::string>> ask =
        PromptHelpers::getWord(ed, "Top constraint: level name, Next (level above) or Unconnected",
                               run->topSpec.empty() ? std::string("Unconnected") : run->topSpec, {});
    const std::string typed = (co_await std::move(ask)).value_or("");
    const std::string lower = TextCase::lower(typed);
    const auto level = ArchitectureCommands::levelLookup(ed.doc(), typed);
    std::string spec;
    if (lower.starts_with("u") && !level) {
        spec.clear();
    } else if (lower == "next" || lower == "n") {
        spec = "next";
    } else if (level) {
        spec = level->name;
    } else {
        ed.print("Level " + typed + " not found.");
        co_return;
    }
    run->topSpec = spec;
    if (!spec.empty()) {
        Task<Editor::NumberAnswer> askOffset =
            ed.getDistance("Specify top offset from the level", std::nullopt, run->topOffset, {}, nullptr);
        const Editor::NumberAnswer offset = co_await std::move(askOffset);
        if (auto v = offset.value()) run->topOffset = *v;
    }
    ed.editDoc([&](ZorvaDocument& d) { d.setVariable("WALLTOPLEVEL", run->topSpec); });
    ed.editDoc([&](ZorvaDocument& d) { d.setVariable("WALLTOPOFFSET", fmt(run->topOffset, 4)); });
    storeWallSettings(ed, *run);
}

// The sub-prompts of one option keyword; the run's values change in place
// and are stored at once for the next run.
Task<void> wallOption(Editor& ed, WallRun* run, std::string keyword) {
    if (keyword == "Thickness") {
        Task<double> ask = PromptHelpers::getPositive(ed, "Specify wall thickness", std::nullopt, run->thickness, false);
        run->thickness = co_await std::move(ask);
        run->wallType.reset();  // a thickness given by hand detaches the type
    } else if (keyword == "Height") {
        Task<double> ask = PromptHelpers::getPositive(ed, "Specify wall height", std::nullopt, run->height, false);
        run->height = co_await std::move(ask);
    } else if (keyword == "Justify") {
        std::string current(enumName(run->justification));
        current[0] = char(current[0] - 'a' + 'A');
        Task<std::optional<std::string>> ask = ed.getKeyword("Enter justification", {"Center", "Left", "Right"}, current);
        const std::string word = TextCase::lower((co_await std::move(ask)).value_or("Center"));
        run->justification = parseEnum<WallJustification>(word).value_or(WallJustification::center);
    } else if (keyword == "Top") {
        Task<void> top = wallTopOption(ed, run);
        co_await std::move(top);
        co_return;
    } else if (keyword == "Type") {
        Task<void> type = wallTypeOption(ed, run);
        co_await std::move(type);
        co_return;
    } else if (keyword == "Base") {
        Task<Editor::NumberAnswer> ask =
            ed.getDistance("Specify base offset from level", std::nullopt, run->baseOffset, {}, nullptr);
        const Editor::NumberAnswer answer = co_await std::move(ask);
        if (auto v = answer.value()) run->baseOffset = *v;
    }
    storeWallSettings(ed, *run);
}

// The point a typed distance gives: along the cursor's direction.
Vec2 directDistancePoint(const Editor& ed, Vec2 from, double distance) {
    Vec2 u(1, 0);
    if (ed.cursor) {
        const Vec2 d = *ed.cursor - from;
        const double len = std::hypot(d.x, d.y);
        if (len >= 1e-9 && std::isfinite(len)) u = Vec2(d.x / len, d.y / len);
    }
    return from + u * distance;
}

}  // namespace

Task<void> wall(Editor& ed) {
    WallRun run = startWallRun(ed);
    ed.print(wallSettingsLine(run, ed.doc()));
    for (;;) {
        InputRequest req = PromptHelpers::promptRequest("Specify start point", {Kind::point, Kind::distance, Kind::keyword},
                                                        {"Thickness", "Height", "Justify", "Type", "Base", "Top"});
        const CommandInput answer = co_await ed.ask(std::move(req));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const std::string* k = answer.asKeyword()) {
            Task<void> option = wallOption(ed, &run, *k);
            co_await std::move(option);
            ed.print(wallSettingsLine(run, ed.doc()));
            continue;
        }
        const Vec2* p = answer.asPoint();
        if (!p) co_return;
        run.first = *p;
        run.last = *p;
        break;
    }
    for (;;) {
        std::vector<std::string> keywords{"Arc"};
        if (run.chain.size() > 1) keywords.push_back("Close");
        for (const char* k : {"Undo", "Thickness", "Height", "Justify", "Top"}) keywords.push_back(k);
        const WallRun snapshot = run;
        const ZorvaDocument* doc = &ed.doc();
        auto preview = [snapshot, doc](Vec2 c) -> std::vector<Geometry> {
            if (!(snapshot.last.distance(c) > 1e-9)) return {};
            return wallPreview(runWall(snapshot, *doc, snapshot.last, c, 0));
        };
        InputRequest req = PromptHelpers::promptRequest("Specify next point", {Kind::point, Kind::distance, Kind::keyword},
                                                        keywords, std::nullopt, run.last, preview);
        const CommandInput answer = co_await ed.ask(std::move(req));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        std::optional<Vec2> next;
        if (const Vec2* p = answer.asPoint()) next = *p;
        if (const double* d = answer.asNumber()) next = directDistancePoint(ed, run.last, *d);
        if (next) {
            if (!(run.last.distance(*next) > 1e-6)) {  // NaN counts as no length
                ed.print("Zero-length wall ignored.");
                continue;
            }
            addRunWall(ed, run, runWall(run, ed.doc(), run.last, *next, 0));
            continue;
        }
        const std::string* keyword = answer.asKeyword();
        if (!keyword) break;
        if (*keyword == "Arc") {
            Task<Editor::PointAnswer> askMid = ed.getPoint("Specify point on arc", run.last, {}, nullptr);
            const auto mid = (co_await std::move(askMid)).point();
            if (!mid) throw CommandError::cancelled();
            const WallRun arcRun = run;
            const Vec2 onArc = *mid;
            auto arcPreview = [arcRun, doc, onArc](Vec2 c) {
                return wallPreview(
                    runWall(arcRun, *doc, arcRun.last, c, CommandHelpers::bulge3(arcRun.last, onArc, c)));
            };
            Task<Editor::PointAnswer> askEnd = ed.getPoint("Specify end point of arc", onArc, {}, arcPreview);
            const auto end = (co_await std::move(askEnd)).point();
            if (!end) throw CommandError::cancelled();
            if (run.last.distance(*end) > 1e-6)
                addRunWall(ed, run,
                           runWall(run, ed.doc(), run.last, *end, CommandHelpers::bulge3(run.last, onArc, *end)));
            continue;
        }
        if (*keyword == "Close") {
            // Made whatever its length: the user asked for the loop.
            addRunWall(ed, run, runWall(run, ed.doc(), run.last, run.first, 0));
            linkWalls(ed, run.chain.back(), run.chain.front());
            ed.print(std::to_string(run.chain.size()) + " wall(s) created.");
            co_return;
        }
        if (*keyword == "Undo") {
            if (run.chain.empty()) continue;
            const std::int64_t id = run.chain.back();
            run.chain.pop_back();
            if (const WallGeom* w = wallOf(ed.doc(), id)) {
                run.last = w->start;
                ed.editDoc([id](ZorvaDocument& d) { d.remove({id}); });
            }
            if (!run.chain.empty()) setElementProp(ed, run.chain.back(), "joinEnd", std::nullopt);
            continue;
        }
        Task<void> option = wallOption(ed, &run, *keyword);
        co_await std::move(option);
    }
    if (!run.chain.empty()) ed.print(std::to_string(run.chain.size()) + " wall(s) created.");
}

}  // namespace zorva::WallCommands

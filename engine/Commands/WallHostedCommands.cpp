// CURTAINWALL (free-standing chains or one curtain wall embedded in a host
// wall), NICHE (recesses cut into one face of a wall) and WALLSWEEP
// (mouldings and reveals along wall faces); and the start-up that hands the
// wall command bodies to the architecture table.

#include "engine/Commands/WallCommands.h"

#include "engine/BIM/BIMConstraints.h"
#include "engine/Commands/ArchitectureCommands.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Commands/WallCommandSupport.h"
#include "engine/Drafting/ElementOutlines.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"

#include <algorithm>
#include <cmath>

namespace zorva::WallCommands {

namespace {

using Kind = InputRequest::Kind;

PickHelpers::Filter wallsOnly(const Editor& ed) {
    return [&ed](std::int64_t id) { return wallOf(ed.doc(), id) != nullptr; };
}

bool isWallGeometry(const BIMGeometry& g) { return g.kind() == BIMGeometry::Case::wall; }

// ---- curtain walls ------------------------------------------------------------------

struct CurtainRun {
    double height = 3000;
    double gridU = 1200;
    double gridV = 1500;
};

CurtainWallGeom curtainGeometry(const CurtainRun& run, Vec2 from, Vec2 to, double height, double baseOffset) {
    CurtainWallGeom cw;
    cw.start = from;
    cw.end = to;
    cw.height = height;
    cw.baseOffset = baseOffset;
    cw.gridU = run.gridU;
    cw.gridV = run.gridV;
    cw.mullionSize = 60;
    return cw;
}

std::int64_t addCurtainWall(Editor& ed, const CurtainWallGeom& cw, std::optional<std::int64_t> level) {
    std::int64_t id = 0;
    ed.editDoc([&](ZorvaDocument& d) {
        id = d.addElement(BIMGeometry(cw), level, std::string("A-WALL"), std::string("Glass"));
    });
    return id;
}

Task<void> curtainChain(Editor& ed, CurtainRun run, Vec2 first) {
    Vec2 previous = first;
    int count = 0;
    for (;;) {
        auto preview = [previous](Vec2 c) {
            WallGeom outline;
            outline.start = previous;
            outline.end = c;
            outline.thickness = 60;
            return std::vector<Geometry>{Geometry(PolylineGeom::fromPoints(CommandHelpers::wallRect(outline), true))};
        };
        InputRequest req = PromptHelpers::promptRequest("Specify next point", {Kind::point, Kind::distance}, {},
                                                        std::nullopt, previous, preview);
        const CommandInput answer = co_await ed.ask(std::move(req));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        std::optional<Vec2> next;
        if (const Vec2* p = answer.asPoint()) next = *p;
        if (const double* d = answer.asNumber()) {
            Vec2 u(1, 0);
            if (ed.cursor) {
                const Vec2 toward = *ed.cursor - previous;
                const double len = std::hypot(toward.x, toward.y);
                if (len >= 1e-9 && std::isfinite(len)) u = toward / len;
            }
            next = previous + u * *d;
        }
        if (!next) break;
        if (!(previous.distance(*next) > 1e-6)) continue;
        addCurtainWall(ed, curtainGeometry(run, previous, *next, run.height, 0), std::nullopt);
        ++count;
        previous = *next;
    }
    ed.print(std::to_string(count) + " curtain wall(s) created.");
}

Task<void> curtainEmbed(Editor& ed, CurtainRun run) {
    Task<PickHelpers::PickAnswer> pick = PickHelpers::pickObject(ed, "Select host wall", {}, wallsOnly(ed));
    const PickHelpers::PickAnswer picked = co_await std::move(pick);
    if (!picked.pick()) co_return;
    const std::int64_t hostID = picked.pick()->id;
    const WallGeom* found = wallOf(ed.doc(), hostID);
    if (!found) co_return;
    const WallGeom host = *found;
    const Vec2 cs = host.centerStart();
    const Vec2 ce = host.centerEnd();
    const double length = cs.distance(ce);
    if (!(length > 1e-9)) co_return;
    const Vec2 u = (ce - cs) / length;
    const auto project = [cs, u, length](Vec2 p) { return cs + u * std::clamp((p - cs).dot(u), 0.0, length); };
    Vec2 from = cs;
    Vec2 to = ce;
    InputRequest req = PromptHelpers::promptRequest("Specify start point on the wall (Enter = whole wall)",
                                                    {Kind::point, Kind::distance});
    const CommandInput answer = co_await ed.ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const Vec2* p = answer.asPoint()) {
        from = project(*p);
        Task<Editor::PointAnswer> askEnd = ed.getPoint("Specify end point on the wall", from, {}, nullptr);
        const Editor::PointAnswer end = co_await std::move(askEnd);
        if (auto q = end.point()) to = project(*q);
    }
    const double span = from.distance(to);
    if (!(span > 1e-6)) throw CommandError::invalid("The curtain wall needs a length.");
    const auto hostElement = ed.doc().element(hostID);
    const auto [bottom, top] = BIMConstraints::wallRange(*hostElement, ed.doc());
    const double height = std::min(top - bottom, run.height);
    const std::int64_t id = addCurtainWall(ed, curtainGeometry(run, from, to, height, host.baseOffset), hostElement->level);
    setElementProp(ed, id, "hostWall", std::to_string(hostID));
    ed.print("Curtain wall embedded in wall #" + std::to_string(hostID) + " (" + fmt(span, 4) + " long).");
}

// ---- niches -------------------------------------------------------------------------------

struct NicheSizes {
    double width = 800;
    double height = 1200;
    double sill = 900;
    double depth = 100;
};

std::string nicheSettingsLine(const NicheSizes& s) {
    return "Niche: Width = " + fmt(s.width, 4) + ", Height = " + fmt(s.height, 4) + ", Sill = " + fmt(s.sill, 4) +
           ", Depth = " + fmt(s.depth, 4);
}

// Places one niche in the picked wall; false with a message when it does
// not fit.
bool placeNiche(Editor& ed, const NicheSizes& s, std::int64_t wallID, Vec2 picked) {
    const auto element = ed.doc().element(wallID);
    if (!element) return false;
    const auto* w = std::get_if<WallGeom>(&element->geometry.value);
    if (!w) return false;
    if (!(s.depth < w->thickness)) {
        ed.print("The niche must be shallower than the wall (" + fmt(w->thickness, 4) + "); use OPENING to cut through.");
        return false;
    }
    const double length = w->start.distance(w->end);
    if (!(length >= s.width) || !(w->height + 1e-6 >= s.height + s.sill)) {
        ed.print("The niche does not fit in the wall.");
        return false;
    }
    const Vec2 u = length < 1e-9 ? Vec2(0, 0) : (w->end - w->start) / length;
    const Vec2 c = w->centerStart();
    const double t = (picked - c).dot(u);
    const double offset = std::max(s.width / 2, std::min(t, length - s.width / 2));
    const bool flipFacing = u.x * (picked.y - c.y) > u.y * (picked.x - c.x);
    const OpeningGeom niche = OpeningGeom::make(OpeningKind::opening, wallID, offset, s.width, s.height, s.sill, false,
                                                flipFacing, DoorStyle::single, WindowStyle::casement, 50, s.depth,
                                                std::nullopt, std::nullopt, 0, 0, false);
    const std::string name = "Niche " + fmt(s.width, 4) + "x" + fmt(s.height, 4) + "x" + fmt(s.depth, 4);
    const std::int64_t level = element->level;
    ed.editDoc([&](ZorvaDocument& d) {
        d.addElement(BIMGeometry(niche), level, std::string("A-WALL"), std::string("Wood"), name);
    });
    return true;
}

// ---- sweeps ---------------------------------------------------------------------------------

Task<void> removeSweeps(Editor& ed) {
    Task<std::vector<std::int64_t>> select = ArchitectureCommands::elements(ed, "Select walls", isWallGeometry);
    const std::vector<std::int64_t> ids = co_await std::move(select);
    std::size_t count = 0;
    for (std::int64_t id : ids) {
        const WallGeom* w = wallOf(ed.doc(), id);
        if (!w || w->sweeps.empty()) continue;
        count += w->sweeps.size();
        ed.editDoc([id](ZorvaDocument& d) {
            std::get<WallGeom>(d.elements.mut(*d.elementIndex(id)).geometry.value).sweeps.clear();
        });
    }
    ed.setSelection({});
    ed.print(std::to_string(count) + " sweep(s) removed.");
}

}  // namespace

Task<void> curtainWall(Editor& ed) {
    CurtainRun run;
    run.height = ed.settings.wallHeight;
    run.gridU = variableOr(ed.doc(), "CWGRIDU", 1200);
    run.gridV = variableOr(ed.doc(), "CWGRIDV", 1500);
    for (;;) {
        InputRequest req = PromptHelpers::promptRequest("Specify start point", {Kind::point, Kind::distance, Kind::keyword},
                                                        {"Height", "GridU", "GridV", "Embed"});
        const CommandInput answer = co_await ed.ask(std::move(req));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (const Vec2* p = answer.asPoint()) {
            Task<void> chain = curtainChain(ed, run, *p);
            co_await std::move(chain);
            co_return;
        }
        const std::string* keyword = answer.asKeyword();
        if (!keyword) co_return;
        if (*keyword == "Height") {
            Task<double> ask = PromptHelpers::getPositive(ed, "Specify height", std::nullopt, run.height, false);
            run.height = co_await std::move(ask);
        } else if (*keyword == "GridU") {
            Task<double> ask =
                PromptHelpers::getPositive(ed, "Specify vertical mullion spacing", std::nullopt, run.gridU, false);
            run.gridU = co_await std::move(ask);
            const std::string text = fmt(run.gridU, 4);
            ed.editDoc([&text](ZorvaDocument& d) { d.setVariable("CWGRIDU", text); });
        } else if (*keyword == "GridV") {
            Task<double> ask =
                PromptHelpers::getPositive(ed, "Specify horizontal mullion spacing", std::nullopt, run.gridV, false);
            run.gridV = co_await std::move(ask);
            const std::string text = fmt(run.gridV, 4);
            ed.editDoc([&text](ZorvaDocument& d) { d.setVariable("CWGRIDV", text); });
        } else if (*keyword == "Embed") {
            Task<void> embed = curtainEmbed(ed, run);
            co_await std::move(embed);
            co_return;
        } else {
            co_return;
        }
    }
}

Task<void> niche(Editor& ed) {
    NicheSizes s;
    s.width = variableOr(ed.doc(), "NICHEWIDTH", 800);
    s.height = variableOr(ed.doc(), "NICHEHEIGHT", 1200);
    s.sill = variableOr(ed.doc(), "NICHESILL", 900);
    s.depth = variableOr(ed.doc(), "NICHEDEPTH", 100);
    int count = 0;
    for (;;) {
        ed.print(nicheSettingsLine(s));
        Task<PickHelpers::PickAnswer> pick = PickHelpers::pickObject(ed, "Pick the wall face where the niche opens",
                                                                     {"Width", "Height", "Sill", "Depth"}, wallsOnly(ed));
        const PickHelpers::PickAnswer answer = co_await std::move(pick);
        if (const auto* p = answer.pick()) {
            if (placeNiche(ed, s, p->id, p->point)) ++count;
            continue;
        }
        if (const std::string* k = answer.keywordText()) {
            if (*k == "Width") {
                Task<double> ask = PromptHelpers::getPositive(ed, "Specify width", std::nullopt, s.width, false);
                s.width = co_await std::move(ask);
            } else if (*k == "Height") {
                Task<double> ask = PromptHelpers::getPositive(ed, "Specify height", std::nullopt, s.height, false);
                s.height = co_await std::move(ask);
            } else if (*k == "Sill") {
                Task<double> ask = PromptHelpers::getPositive(ed, "Specify sill height", std::nullopt, s.sill, true);
                s.sill = co_await std::move(ask);
            } else if (*k == "Depth") {
                Task<double> ask = PromptHelpers::getPositive(ed, "Specify niche depth", std::nullopt, s.depth, false);
                s.depth = co_await std::move(ask);
            }
            continue;
        }
        break;
    }
    ed.editDoc([&s](ZorvaDocument& d) {
        d.setVariable("NICHEWIDTH", fmt(s.width, 4));
        d.setVariable("NICHEHEIGHT", fmt(s.height, 4));
        d.setVariable("NICHESILL", fmt(s.sill, 4));
        d.setVariable("NICHEDEPTH", fmt(s.depth, 4));
    });
    if (count > 0) ed.print(std::to_string(count) + " niche(s) created.");
}

Task<void> wallSweep(Editor& ed) {
    Task<std::optional<std::string>> askMode = ed.getKeyword("Wall sweep", {"Add", "Reveal", "Remove"}, std::string("Add"));
    const std::string mode = (co_await std::move(askMode)).value_or("Add");
    if (mode == "Remove") {
        Task<void> remove = removeSweeps(ed);
        co_await std::move(remove);
        co_return;
    }
    const bool reveal = mode == "Reveal";
    std::string profile;
    if (reveal) {
        Task<std::optional<std::string>> ask = ed.getKeyword("Reveal profile", {"Rect", "Cove"}, std::string("Rect"));
        profile = (co_await std::move(ask)).value_or("Rect");
    } else {
        const std::string remembered = ed.doc().variable("SWEEPPROFILE").value_or("Cornice");
        Task<std::optional<std::string>> ask =
            ed.getKeyword("Profile", {"Rect", "Cornice", "Skirting", "Cove"}, remembered);
        profile = (co_await std::move(ask)).value_or(remembered);
    }
    const bool skirting = profile == "Skirting";
    const double depthDefault = reveal ? 20 : skirting ? 15 : 80;
    Task<double> askDepth = PromptHelpers::getPositive(
        ed, reveal ? "Specify reveal depth into the face" : "Specify projection from the face", std::nullopt,
        depthDefault, false);
    const double depth = co_await std::move(askDepth);
    const double heightDefault = reveal ? 20 : skirting ? 100 : 200;
    Task<double> askHeight = PromptHelpers::getPositive(ed, "Specify profile height", std::nullopt, heightDefault, false);
    const double height = co_await std::move(askHeight);
    Task<std::optional<std::string>> askFace = ed.getKeyword("Face", {"Left", "Right", "Both"}, std::string("Both"));
    const std::string face = (co_await std::move(askFace)).value_or("Both");
    std::vector<double> sides{-1};
    if (face == "Both") sides = {1, -1};
    else if (face == "Left") sides = {1};
    const std::string bottomPrompt = std::string("Specify bottom of the profile above the wall base (Enter = ") +
                                     (skirting ? "floor" : "wall top") + ")";
    Task<Editor::NumberAnswer> askBottom = ed.getDistance(bottomPrompt, std::nullopt, std::nullopt, {}, nullptr);
    const std::optional<double> bottom = (co_await std::move(askBottom)).value();
    if (!reveal) ed.editDoc([&profile](ZorvaDocument& d) { d.setVariable("SWEEPPROFILE", profile); });

    Task<std::vector<std::int64_t>> select = ArchitectureCommands::elements(ed, "Select walls", isWallGeometry);
    const std::vector<std::int64_t> ids = co_await std::move(select);
    const std::string stored = TextCase::lower(profile);
    std::size_t count = 0;
    for (std::int64_t id : ids) {
        const WallGeom* w = wallOf(ed.doc(), id);
        if (!w) continue;
        const double elevation = bottom ? *bottom : skirting ? 0 : std::max(0.0, w->height - height);
        WallGeom changed = *w;
        for (double side : sides) {
            WallSweep sweep;
            sweep.profile = stored;
            sweep.depth = depth;
            sweep.height = height;
            sweep.elevation = elevation;
            sweep.side = side;
            if (reveal) sweep.reveal = true;
            changed.sweeps.push_back(std::move(sweep));
        }
        ed.editDoc([id, &changed](ZorvaDocument& d) {
            std::get<WallGeom>(d.elements.mut(*d.elementIndex(id)).geometry.value) = changed;
        });
        count += sides.size();
    }
    ed.setSelection({});
    ed.print(std::to_string(count) + (reveal ? " reveal(s) added." : " sweep(s) added."));
}

void install() {
    ArchitectureCommands::setBody("WALL", wall);
    ArchitectureCommands::setBody("WALLBYLINES", wallByLines);
    ArchitectureCommands::setBody("WALLJOIN", wallJoin);
    ArchitectureCommands::setBody("CURTAINWALL", curtainWall);
    ArchitectureCommands::setBody("NICHE", niche);
    ArchitectureCommands::setBody("WALLSWEEP", wallSweep);
}

}  // namespace zorva::WallCommands

// POINTCLOUDVIEW, PCPLANE and SCANTOBIM over the scan points of a drawing:
// point entities with their height in props "z". Every query goes through
// one octree built per run (capacity 256, depth 12).

#include "engine/Analysis/PointCloudCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Geometry/PlaneFit.h"
#include "engine/Geometry/PointOctree.h"
#include "engine/Math/Format.h"
#include "engine/Model/Document.h"
#include "engine/Model/SlabRecords.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_set>

namespace zorva::PointCloudCommands {

namespace {

constexpr std::int64_t kCloudOctreeCapacity = 256;
constexpr std::int64_t kCloudOctreeDepth = 12;
constexpr std::int64_t kCloudDensityCap = 50000;
constexpr std::int64_t kScanFitBudget = 30000;

std::vector<Vec3> cloudPositions(const std::vector<CloudEntry>& cloud) {
    std::vector<Vec3> out;
    out.reserve(cloud.size());
    for (const CloudEntry& c : cloud) out.push_back(c.pt);
    return out;
}

// Hides cloud point `entry` in `doc`: its layer goes to "pcLayer".
void hideCloudPoint(ZorvaDocument& doc, const CloudEntry& entry) {
    Entity& e = doc.entities.mut(static_cast<std::size_t>(entry.index));
    e.props["pcLayer"] = e.layer;
    e.layer = hiddenLayer;
}

// A point answer, else the command is cancelled.
Task<Vec2> askCloudPoint(Editor& ed, std::string message, std::optional<Vec2> base) {
    InputRequest request;
    request.message = std::move(message);
    request.kinds = {InputRequest::Kind::point};
    request.base = base;
    request.allowEmpty = true;
    const CommandInput answer = co_await ed.ask(std::move(request));
    const Vec2* p = answer.asPoint();
    if (!p) throw CommandError::cancelled();
    co_return *p;
}

// A length typed, or measured from `base` (or between two points when
// there is no base); Enter and other answers give the default itself.
Task<double> askCloudDistance(Editor& ed, std::string message, double fallback, std::optional<Vec2> base) {
    InputRequest request;
    request.message = std::move(message);
    request.kinds = {InputRequest::Kind::distance, InputRequest::Kind::point};
    request.defaultValue = fmt(fallback, 4);
    request.base = base;
    request.allowEmpty = true;
    const CommandInput answer = co_await ed.ask(std::move(request));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const double* v = answer.asNumber()) co_return *v;
    const Vec2* p = answer.asPoint();
    if (!p) co_return fallback;
    if (base) co_return (*p - *base).length();
    const Vec2 first = *p;
    Task<Editor::PointAnswer> secondAsk = ed.getPoint("Specify second point", first, {}, nullptr);
    const Editor::PointAnswer second = co_await std::move(secondAsk);
    const std::optional<Vec2> q = second.point();
    if (!q) throw CommandError::cancelled();
    co_return (*q - first).length();
}

Task<void> pointCloudViewBody(Editor& ed) {
    Task<std::optional<std::string>> optionAsk = ed.getKeyword("Enter an option", {"Clip", "Density", "Reset"}, "Clip");
    const std::string option = (co_await std::move(optionAsk)).value_or("Clip");

    ZorvaDocument copy = ed.doc();
    // Every run starts from the whole cloud shown.
    for (std::size_t i = 0; i < copy.entities.size(); ++i) {
        if (copy.entities[i].layer != hiddenLayer) continue;
        Entity& e = copy.entities.mut(i);
        const auto it = e.props.find("pcLayer");
        e.layer = it == e.props.end() ? "POINTCLOUD" : it->second;
        e.props.erase("pcLayer");
    }
    const std::vector<CloudEntry> cloud = PointCloudCommands::cloud(copy);
    const auto n = static_cast<std::int64_t>(cloud.size());
    if (n == 0) throw CommandError::invalid("No point cloud in the drawing (IMPORTFILE a .las, .xyz, .pts or .ply).");
    if (!copy.layer(hiddenLayer)) {
        Layer hidden;
        hidden.name = hiddenLayer;
        hidden.color = RGBA(1, 1, 1, 1);
        hidden.linetype = "Continuous";
        hidden.lineweight = 0.25;
        hidden.visible = false;
        hidden.plot = true;
        copy.layers.mut().push_back(hidden);
    }

    if (option == "Reset") {
        ed.setDoc(std::move(copy));
        ed.print("All " + std::to_string(n) + " points shown.");
        co_return;
    }

    std::unordered_set<std::int64_t> shown;
    if (option == "Clip") {
        Task<Vec2> firstAsk = askCloudPoint(ed, "Specify first corner of the section box", std::nullopt);
        const Vec2 first = co_await std::move(firstAsk);
        auto band = [first](Vec2 c) {
            return std::vector<Geometry>{
                Geometry(PolylineGeom::fromPoints({{first.x, first.y}, {c.x, first.y}, {c.x, c.y}, {first.x, c.y}}, true))};
        };
        Task<Editor::PointAnswer> secondAsk = ed.getPoint("Specify opposite corner", first, {}, band);
        const std::optional<Vec2> second = (co_await std::move(secondAsk)).point();
        if (!second) throw CommandError::cancelled();
        double low = std::numeric_limits<double>::infinity(), high = -low;
        for (const CloudEntry& c : cloud) {
            low = std::min(low, c.pt.z);
            high = std::max(high, c.pt.z);
        }
        Task<Editor::NumberAnswer> bottomAsk = PromptHelpers::getReal(ed, "Bottom of the box (Z)", low, {});
        const double bottom = (co_await std::move(bottomAsk)).value().value_or(low);
        Task<Editor::NumberAnswer> topAsk = PromptHelpers::getReal(ed, "Top of the box (Z)", high, {});
        const double top = (co_await std::move(topAsk)).value().value_or(high);
        const BBox3 box(Vec3(std::min(first.x, second->x), std::min(first.y, second->y), std::min(bottom, top)),
                        Vec3(std::max(first.x, second->x), std::max(first.y, second->y), std::max(bottom, top)));
        const PointOctree octree(cloudPositions(cloud), kCloudOctreeCapacity, kCloudOctreeDepth);
        for (std::int64_t j : octree.points(box)) shown.insert(j);
        copy.setVariable("POINTCLOUDCLIP", fmt(box.min.x, 3) + "," + fmt(box.min.y, 3) + "," + fmt(box.min.z, 3) + "," +
                                               fmt(box.max.x, 3) + "," + fmt(box.max.y, 3) + "," + fmt(box.max.z, 3));
    } else {
        const std::int64_t cap = std::min(n, kCloudDensityCap);
        Task<std::optional<std::int64_t>> budgetAsk = ed.getInteger("Maximum points to show", cap);
        const std::int64_t budget = (co_await std::move(budgetAsk)).value_or(cap);
        if (budget <= 0) throw CommandError::invalid("The budget must be positive.");
        const PointOctree octree(cloudPositions(cloud), kCloudOctreeCapacity, kCloudOctreeDepth);
        for (std::int64_t j : octree.lod(std::nullopt, budget)) shown.insert(j);
    }
    std::int64_t hidden = 0;
    for (std::int64_t j = 0; j < n; ++j)
        if (!shown.contains(j)) {
            hideCloudPoint(copy, cloud[static_cast<std::size_t>(j)]);
            ++hidden;
        }
    ed.setDoc(std::move(copy));
    ed.print(std::to_string(n - hidden) + " of " + std::to_string(n) + " points shown.");
}

Task<void> pcPlaneBody(Editor& ed) {
    const std::vector<CloudEntry> cloud = PointCloudCommands::cloud(ed.doc());
    if (cloud.empty()) throw CommandError::invalid("No point cloud in the drawing.");
    const PointOctree octree(cloudPositions(cloud), kCloudOctreeCapacity, kCloudOctreeDepth);
    Task<Vec2> pickAsk = askCloudPoint(ed, "Pick near a scanned surface", std::nullopt);
    const Vec2 pick = co_await std::move(pickAsk);
    const std::optional<PointOctree::Nearest> nearest =
        octree.nearest(Vec3(pick.x, pick.y, 0), true, std::numeric_limits<double>::infinity());
    if (!nearest) co_return;
    const Vec3 p = octree.points()[static_cast<std::size_t>(nearest->index)];
    Task<double> radiusAsk = askCloudDistance(ed, "Neighbourhood radius", 300, pick);
    const double radius = co_await std::move(radiusAsk);

    const std::vector<std::int64_t> around = octree.neighbours(p, radius);
    std::vector<Vec3> pts;
    pts.reserve(around.size());
    for (std::int64_t i : around) pts.push_back(octree.points()[static_cast<std::size_t>(i)]);
    const std::optional<FittedPlane> plane = PlaneFit::fit(pts);
    if (!plane) throw CommandError::invalid("Not enough points around (" + std::to_string(around.size()) + ").");
    const Vec3 nrm = plane->normal;
    const double slope = std::acos(std::min(std::fabs(nrm.z), 1.0)) * 180 / std::numbers::pi;
    ed.print("Snapped to (" + fmt(p.x, 2) + ", " + fmt(p.y, 2) + ", " + fmt(p.z, 2) + "); plane from " +
             std::to_string(around.size()) + " points: normal (" + fmt(nrm.x, 3) + ", " + fmt(nrm.y, 3) + ", " +
             fmt(nrm.z, 3) + "), " + fmt(slope, 1) + "\u00B0 from horizontal, RMS " + fmt(plane->rms, 2) + ".");
    if (!plane->isVertical()) co_return;

    Vec2 dir(-nrm.y, nrm.x);
    const double length = dir.length();
    dir = length < 1e-9 ? Vec2() : Vec2(dir.x / length, dir.y / length);
    double tmin = std::numeric_limits<double>::infinity(), tmax = -tmin;
    for (const Vec3& q : pts) {
        const double t = (q.x - plane->centroid.x) * dir.x + (q.y - plane->centroid.y) * dir.y;
        tmin = std::min(tmin, t);
        tmax = std::max(tmax, t);
    }
    const Vec2 c(plane->centroid.x, plane->centroid.y);
    const LineGeom trace{Vec2(c.x + tmin * dir.x, c.y + tmin * dir.y), Vec2(c.x + tmax * dir.x, c.y + tmax * dir.y)};
    std::int64_t id = 0;
    ed.editDoc([&](ZorvaDocument& doc) { id = doc.add(Geometry(trace), std::string("PC-PLANES"), ColorRef::byLayer()); });
    ed.setSelection({id});
}

Task<void> scanToBIMBody(Editor& ed) {
    std::vector<Vec3> pts = cloudPositions(PointCloudCommands::cloud(ed.doc()));
    if (pts.empty()) pts = ScanToBIM::cloudPoints(ed.doc(), std::nullopt).points;
    const auto n = static_cast<std::int64_t>(pts.size());
    if (n < 20) throw CommandError::invalid("Too few scan points (" + std::to_string(n) + ").");
    const double unitMM = mm(ed.doc().units);

    Task<double> toleranceAsk = askCloudDistance(ed, "Plane tolerance", 20 / unitMM, std::nullopt);
    const double tolerance = co_await std::move(toleranceAsk);
    const std::int64_t proposed = n < 1000 ? 20 : n / 50;
    Task<std::optional<std::int64_t>> minimumAsk = ed.getInteger("Minimum points per plane", proposed);
    const std::int64_t minInliers = (co_await std::move(minimumAsk)).value_or(proposed);
    Task<double> thicknessAsk = askCloudDistance(ed, "Wall thickness", 200 / unitMM, std::nullopt);
    const double thickness = co_await std::move(thicknessAsk);

    if (n > kScanFitBudget) {
        const PointOctree octree(pts, kCloudOctreeCapacity, kCloudOctreeDepth);
        std::vector<Vec3> thinned;
        for (std::int64_t i : octree.lod(std::nullopt, kScanFitBudget)) thinned.push_back(octree.points()[std::size_t(i)]);
        pts = std::move(thinned);
    }
    const ScanToBIM::Result result = ScanToBIM::fit(pts, tolerance, minInliers, thickness);

    std::set<std::int64_t> made;
    ed.editDoc([&](ZorvaDocument& doc) {
        const std::optional<Level> level = doc.level(doc.currentLevel);
        const double z0 = level ? level->elevation : 0;
        for (WallGeom wall : result.walls) {
            wall.baseOffset -= z0;
            made.insert(doc.addElement(BIMGeometry(std::move(wall)), std::nullopt, std::nullopt, std::string("Plaster"),
                                       "Scanned wall"));
        }
        for (const ScanToBIM::Slab& s : result.slabs) {
            SlabGeom slab;
            slab.boundary = s.boundary;
            slab.thickness = thickness;
            slab.topOffset = s.elevation - z0;
            made.insert(doc.addElement(BIMGeometry(std::move(slab)), std::nullopt, std::nullopt, std::string("Concrete"),
                                       "Scanned floor"));
        }
    });
    ed.setSelection(made);
    ed.print(std::to_string(result.planes) + " plane(s) found: " + std::to_string(result.walls.size()) + " wall(s), " +
             std::to_string(result.slabs.size()) + " slab(s) created.");
}

}  // namespace

CommandDef view() {
    return CommandDef("POINTCLOUDVIEW", {"PCVIEW", "POINTCLOUDCLIP", "PCCLIP"}, "Insert",
                      "Point cloud display: Clip to a section box (min/max corners with Z range), Density (octree "
                      "level of detail: keep at most N points shown, evenly over the cloud), Reset (show all). Hidden "
                      "points move to layer POINTCLOUD-HIDDEN.",
                      true, pointCloudViewBody);
}

CommandDef plane() {
    return CommandDef("PCPLANE", {"POINTCLOUDSNAP", "SCANPLANE", "PCSNAP"}, "Insert",
                      "Snaps to the scan point nearest a picked location and fits the plane through its neighbours: "
                      "reports the point, normal, slope and fit error; a vertical plane is drawn as a line along its "
                      "trace in plan.",
                      true, pcPlaneBody);
}

CommandDef scanToBIM() {
    return CommandDef("SCANTOBIM", {"PCFITWALLS", "PLANEFIT", "SCANFIT"}, "Architecture",
                      "Detects planes in the point cloud (RANSAC) and creates walls from vertical planes and floor "
                      "slabs from horizontal planes.",
                      true, scanToBIMBody);
}

std::vector<CommandDef> all() { return {view(), plane(), scanToBIM()}; }

}  // namespace zorva::PointCloudCommands

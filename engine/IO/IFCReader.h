#pragma once
// The state of one IFC import and its passes. A reader is made on a parsed
// file, run() once, and dropped once its doc, stats and warnings are copied
// out. Attributes are read by their 0-based IFC4 position; a position past
// an instance's list reads as $, a value of the wrong kind as absent, and a
// reference is followed only when its id is in the file. "The first X" is
// always the instance of type X with the lowest id.

#include "engine/IO/IFCImporter.h"
#include "engine/IO/STEPParser.h"
#include "engine/Math/Vector.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zorva {

// A frame in space in drawing units. Axis placements give unit, mutually
// perpendicular axes (zero vectors when degenerate); other frames may carry
// scaled axes, and every operation works on any axes.
struct Frame3 {
    Vec3 o{0, 0, 0};
    Vec3 x{1, 0, 0};
    Vec3 y{0, 1, 0};
    Vec3 z{0, 0, 1};

    static const Frame3 identity;

    Vec3 apply(const Vec3& p) const { return o + x * p.x + y * p.y + z * p.z; }
    Vec3 dir(const Vec3& d) const { return x * d.x + y * d.y + z * d.z; }
    // `child` given in this frame's coordinates, as a world frame.
    Frame3 compose(const Frame3& child) const {
        return {apply(child.o), dir(child.x), dir(child.y), dir(child.z)};
    }

    friend bool operator==(const Frame3&, const Frame3&) = default;
};

inline const Frame3 Frame3::identity{};

class IFCReader {
public:
    IFCReader(const STEPFile& file, const IFCImportOptions& options);

    // Every pass in order; never throws for the model's content.
    void run();

    // ---- access ----
    // The instance a value references, or null.
    const StepEntity* e(const StepValue& value) const;
    // The first instance (lowest id) of exactly that type, or null.
    const StepEntity* first(std::string_view type) const;
    void bump(const std::string& kind) { ++stats[kind]; }

    // ---- units, points and frames ----
    void readUnits();
    double siFactor(const StepEntity& unit) const;
    // The numbers of a list value (non-numbers dropped), nothing for a non-list.
    std::optional<std::vector<double>> coords(const StepValue& value) const;
    std::optional<Vec3> point3(const StepValue& value) const;
    std::optional<Vec3> dir3(const StepValue& value) const;
    Frame3 axisFrame(const StepValue& value) const;
    Frame3 placement(const StepValue& value);

    // ---- the last data step ----
    void remapReferences();

    const STEPFile& f;
    IFCImportOptions options;
    ZorvaDocument doc;
    std::map<std::string, int> stats;
    std::vector<std::string> warnings;
    double scale = 1000;  // drawing units (mm) per file length unit
    std::optional<double> areaToM2;
    std::optional<double> volumeToM3;
    double angleScale = 1;  // radians per file plane-angle unit
    std::unordered_map<std::int64_t, Frame3> placementCache;
    std::unordered_map<std::int64_t, std::int64_t> elementOf;  // product id -> document element id

    // Classes never turned into mesh solids.
    static const std::unordered_set<std::string>& spatial();

private:
    void readProject();
    void readSite();
    void readMapConversion();
    std::vector<const StepEntity*> productList(const std::unordered_set<std::int64_t>& handled) const;
};

// True when `type` is N, N + "STANDARDCASE" or N + "ELEMENTEDCASE" for one of `names`.
bool ifcTypeIs(std::string_view type, std::initializer_list<std::string_view> names);
// The compound plane angle (degrees, minutes, seconds, millionths of a
// second) of a list value as decimal degrees; nothing with fewer than three numbers.
std::optional<double> ifcCompoundAngle(const StepValue& value);

}  // namespace zorva

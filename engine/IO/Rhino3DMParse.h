#pragma once
// The Rhino 3DM model parser: the bytes of a 3DM file of any version from 2 on
// become an R3Model (version, units, layers, materials, block definitions and
// objects). Only the fields the import needs are read; everything else is
// skipped by length, so files from later versions of the format still read.
// A damaged material, layer or block definition drops that one record; damage
// to the chunk framing ends the read with a Rhino3DMError.
//
// The header version decides only the width of chunk values (8 bytes from
// version 50 on); every other difference between format generations is read
// from the record's own version byte or first typecode.

#include "engine/IO/Rhino3DMReader.h"
#include "engine/IO/STEPBRep.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace zorva {

// Red, green, blue from a colour word whose lowest byte is red.
using R3Color = std::array<std::uint8_t, 3>;

struct R3Attributes {
    std::string uuid;
    int layer = 0;
    int material = -1;
    // Present only when colorSource is 1 (the object's own colour).
    std::optional<R3Color> color;
    int colorSource = 0;
    int materialSource = 0;
    std::string name;
    bool visible = true;
    // 1 is hidden.
    int mode = 0;
};

struct R3Layer {
    std::string name;
    int index = 0;
    R3Color color{0, 0, 0};
    bool visible = true;
    bool locked = false;
    std::string id;
    std::string parent;
};

struct R3Material {
    std::string name;
    R3Color diffuse{0, 0, 0};
    double transparency = 0;
    double shine = 0;
};

struct R3InstanceDefinition {
    std::string id;
    std::string name;
    std::vector<std::string> members;
};

struct R3Mesh {
    std::vector<Vec3> vertices;
    // Three vertex indices per triangle, each below vertices.size().
    std::vector<int> triangles;
    void transform(const R3Xform& xform);
};

// Curves as stored. Intervals are (start, end) pairs.
using R3Interval = std::pair<double, double>;

struct R3Curve;

struct R3LineCurve {
    Vec3 from;
    Vec3 to;
    R3Interval t{0, 1};
};

struct R3ArcCurve {
    Vec3 center;
    // Unit length, or zero where the stored axis was degenerate.
    Vec3 xAxis;
    Vec3 yAxis;
    double radius = 0;
    // Radians.
    R3Interval angles{0, 0};
    R3Interval t{0, 0};
};

struct R3PolylineCurve {
    std::vector<Vec3> points;
    // One per point in a well-formed file.
    std::vector<double> t;
};

struct R3PolyCurve {
    std::vector<R3Curve> segments;
    // segments + 1 breaks.
    std::vector<double> breaks;
};

struct R3Curve {
    std::variant<StepBSplineCurve, R3LineCurve, R3ArcCurve, R3PolylineCurve, R3PolyCurve> value;
};

struct R3PlaneSurface {
    Vec3 origin;
    Vec3 xAxis;
    Vec3 yAxis;
    R3Interval u{0, 1};
    R3Interval v{0, 1};
    R3Interval xExtent{0, 1};
    R3Interval yExtent{0, 1};
};

struct R3RevSurface {
    Vec3 axisFrom;
    Vec3 axisTo;
    // Radians.
    R3Interval angles{0, 0};
    R3Interval t{0, 0};
    R3Curve profile;
    // The first surface parameter runs along the profile, the second around.
    bool transposed = false;
};

struct R3SumSurface {
    R3Curve first;
    R3Curve second;
    Vec3 base;
};

struct R3Surface {
    std::variant<StepBSplineSurface, R3PlaneSurface, R3RevSurface, R3SumSurface> value;
};

struct R3Brep {
    struct Trim {
        // Index into c2 as stored (may be negative).
        int c2 = 0;
        R3Interval d{0, 0};
        int type = 0;
    };
    struct Loop {
        std::vector<int> trims;
        int type = 0;
    };
    struct Face {
        std::vector<int> loops;
        int surface = 0;
        bool reversed = false;
    };
    // Indices are stored as read; the tessellation checks them.
    std::vector<std::optional<R3Curve>> c2;
    std::vector<std::optional<R3Surface>> surfaces;
    std::vector<Trim> trims;
    std::vector<Loop> loops;
    std::vector<Face> faces;
    // In face order as far as the file gives them; may be shorter than faces.
    std::vector<std::optional<R3Mesh>> renderMeshes;
};

struct R3Extrusion {
    // The profile, or the segments of a stored polycurve of two or more
    // profiles (outer boundary first).
    std::vector<R3Curve> profiles;
    Vec3 from;
    Vec3 to;
    Vec3 up;
    R3Interval t{0, 0};
    std::pair<bool, bool> caps{true, true};
};

// A block placement: the definition's identifier and the transform.
struct R3InstanceRef {
    std::string definition;
    R3Xform xform;
};

// What an object record holds. Payloads of the large cases are shared, so
// models copy cheaply.
struct R3Geometry {
    struct Unsupported {
        std::string description;
    };
    struct PointCloud {
        std::vector<Vec3> points;
    };
    std::variant<Unsupported, Vec3, PointCloud, R3InstanceRef, std::shared_ptr<const R3Mesh>,
                 std::shared_ptr<const R3Curve>, std::shared_ptr<const R3Surface>, std::shared_ptr<const R3Brep>,
                 std::shared_ptr<const R3Extrusion>>
        value;
};

struct R3Object {
    int type = 0;
    R3Geometry geometry;
    R3Attributes attributes;
};

struct R3Model {
    int version = 0;
    int openNURBSVersion = 0;
    std::string application;
    double unitMM = 1.0;
    int unitSystem = 2;
    std::vector<R3Layer> layers;
    std::vector<R3Material> materials;
    std::vector<R3InstanceDefinition> idefs;
    std::vector<R3Object> objects;
    // Counts of skipped objects by type name; the conversion keeps its own.
    std::map<std::string, int> skipped;
};

// The class identifier and a reader over the class data of a record.
struct R3Class {
    std::string uuid;
    R3Reader data;
};

namespace Rhino3DMParser {

// Total bytes the compressed buffers of one file may inflate to: a hostile
// file cannot claim more memory than this, however its streams are built.
inline constexpr std::uint64_t kInflateBudget = std::uint64_t(1) << 31;

R3Model read(std::span<const std::uint8_t> bytes);

std::optional<R3Class> classChunk(R3Reader& r);
R3Material material(R3Reader& r);
R3Layer layer(R3Reader& r);
R3Attributes attributes(R3Reader& r);
R3InstanceDefinition legacyIdef(R3Reader& r);
R3InstanceDefinition modernIdef(R3Reader r);
std::pair<std::string, std::string> componentIDName(R3Reader r);
std::vector<std::string> memberList(R3Reader r, const std::unordered_set<std::string>& known);
std::vector<std::uint8_t> buffer(R3Reader& r);
std::string typeName(std::int64_t type);
double unitMM(int code, double perMeter);

// Object records and their geometry.
std::optional<R3Object> object(R3Reader& r, const R3Model& model);
R3Geometry geometry(const std::string& classUUID, R3Reader& r, int type);
R3Mesh mesh(R3Reader& r);
R3Brep brep(R3Reader& r);
R3Extrusion extrusion(R3Reader& r);

// Curves and surfaces by class: nothing (and nothing read) when the class is
// not one of theirs, so a caller may try one and then the other.
std::optional<R3Curve> curve(const std::string& classUUID, R3Reader& r);
std::optional<R3Surface> surface(const std::string& classUUID, R3Reader& r);

}  // namespace Rhino3DMParser

}  // namespace zorva

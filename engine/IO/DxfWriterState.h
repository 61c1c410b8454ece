#pragma once
// The state of one DXF write, shared by the writer's source files (frame and
// header, tables, sections, entity records...). Not for other callers: they
// use DxfWriter.h.

#include "engine/IO/DxfExtras.h"
#include "engine/IO/DxfWriter.h"
#include "engine/Model/Document.h"
#include "engine/Geometry/GeometryServices.h"
#include "engine/Model/Entity.h"
#include "engine/Render/HatchPatterns.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct BIMElement;
struct Layout;
struct Linetype;
struct Viewport;
struct PaperSize;

namespace DXFWriter {

class Writer {
public:
    // The drawing properties of one record.
    struct Style {
        std::string layer;
        ColorRef color;
        std::optional<std::string> linetype;
        std::optional<double> lineweight;  // millimetres; negative: the special weights
    };

    struct DimBlock {
        std::string name;
        DimensionGeom dim;
        std::string layer;
    };

    explicit Writer(const ZorvaDocument& doc);

    // The whole file; elements only of the given levels (none: every level).
    std::string run(const std::optional<std::set<std::int64_t>>& levels);

    // ---- groups and handles ----
    void g(int code, std::string_view value);
    void gNum(int code, double value) { g(code, num(value)); }
    void gInt(int code, std::int64_t value);
    std::string newHandle();
    static std::string hex(std::int64_t value);
    void head(std::string_view type, const Style& style, std::string_view owner, std::string_view subclass);

    // ---- tables ----
    void tables();
    std::vector<Linetype> exportLinetypes() const;
    std::optional<std::string> linetypeName(const std::optional<std::string>& name) const;

    // ---- blocks, entities, layouts, objects ----
    void blocks(const std::vector<std::string>& names);
    void blockEnd(std::string_view owner, bool paper, const std::optional<std::string>& handle = std::nullopt);
    void entitiesSection(const std::optional<std::set<std::int64_t>>& levels);
    void layoutContent(const Layout& layout, std::string_view owner);
    void viewport(const Viewport& vp, int id, std::string_view owner);
    void objects();
    void layoutObject(const std::string& name, const std::string& handle, std::string_view dict, int tab,
                      std::string_view record, const PaperSize& paper,
                      const std::map<std::string, std::string>* titleBlock);

    // ---- entity records ----
    void entity(const Entity& e, std::string_view owner);
    void geometry(const Geometry& geom, const Style& style, std::string_view owner);
    void lwpolyline(const std::vector<PolyVertex>& vertices, bool closed, double width, const Style& style,
                    std::string_view owner);
    void spline(const SplineGeom& spline, const Style& style, std::string_view owner);
    void insert(const InsertGeom& ins, const Style& style, std::string_view owner);
    void solid(const SolidGeom& solid, const Style& style, std::string_view owner);

    // ---- records of texts, dimensions, hatches and elements ----
    void text(const TextGeom& t, const Style& style, std::string_view owner);
    void attdef(const TextGeom& t, const std::string& tag, const Style& style, std::string_view owner);
    void dimension(const DimensionGeom& d, const Style& style, std::string_view owner);
    void dimensionPrimitives(const DimensionGeom& d, const std::string& layer, std::string_view owner);
    void hatch(const HatchGeom& h, const Style& style, std::string_view owner);
    void element(const BIMElement& e);
    // The renderer's drawing of dimension block `index`, made once per write.
    const DimensionPrimitives& dimensionDrawing(std::size_t index);

    // ---- state, in the order of one write ----
    ZorvaDocument doc;
    std::string body;
    std::int64_t nextHandle = 48;
    std::vector<DimBlock> dimBlocks;
    std::size_t dimCursor = 0;
    std::map<std::string, std::string> blockRecordHandles;  // by DXF block name
    std::map<std::string, std::string> blockNames;          // DXF name by document name
    double elevation = 0;
    std::map<std::string, std::string> entityProps;
    std::optional<std::vector<DXFXData::Group>> armedXData;
    std::vector<DXFXData::Group> pendingXData;
    std::optional<std::int64_t> entityTransparency;
    std::vector<std::string> layoutRecords;
    std::size_t paperDimStart = 0;
    bool paperSpace = false;
    std::vector<std::optional<DimensionPrimitives>> dimDrawings;  // by dimBlocks index

private:
    void header();
    void collectNames(const std::vector<std::string>& sortedBlocks, std::set<std::string>& used);
};

// A linear dimension's line: its direction (radians) and the definition
// point on it (the foot of the second measured point).
std::pair<double, Vec2> linearFrame(const DimensionGeom& d);

// The built-in hatch patterns by upper-case name (lengths in millimetres).
const std::map<std::string, std::vector<HatchPatterns::Family>>& patterns();
// The line families of a pattern for a document: its "HPPAT:<NAME>" variable,
// the built-in table, the engine's pattern table, else ANSI31. Never empty.
std::vector<HatchPatterns::Family> patternDefinition(std::string_view name, const ZorvaDocument& doc);

// The extended-data groups of a property map with this writer's encoding.
std::vector<DXFXData::Group> xdataGroups(const std::map<std::string, std::string>& props);

}  // namespace DXFWriter
}  // namespace zorva

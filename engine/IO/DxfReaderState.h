#pragma once
// The DXF reader's state while one file is read: the document being built
// and what the sections tell each other (handles, layouts, paper-space
// content). Every section reader is a member; each lives in the file of its
// subject (DxfHeader, DxfTables, DxfBlocks, DxfEntities, DxfConvert...).
// Internal to the DXF reader: include DxfReader.h from elsewhere.
//
// Entity props whose key begins with "_" carry facts between the steps and
// never remain in the finished document: "_paper" (an entity of paper space),
// "_viewport" (a viewport frame) and "_hatchdef" (a hatch pattern definition).

#include "engine/IO/DxfReader.h"
#include "engine/IO/DxfRecords.h"
#include "engine/Model/Document.h"
#include "engine/Model/Layouts.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorva::DXFReader {

class Reader {
public:
    struct LayoutInfo {
        std::string name;
        std::int64_t tab = 0;
        std::string record;  // upper-cased handle of the layout's block record
    };

    // A new document with the single layer "0", no entities and no blocks.
    explicit Reader(std::size_t objectBudget = kObjectAllowance);

    ZorvaDocument doc;
    std::set<std::string> dimStyleNames;                     // lower-cased
    std::map<std::string, std::string> pendingArrowHandles;  // style name -> arrow block record handle
    std::map<std::string, std::string> imageDefs;            // image definition handle -> file path
    std::vector<LayoutInfo> layoutInfo;                      // file order
    std::map<std::string, std::string> blockRecordNames;     // handle -> block name
    std::map<std::string, std::vector<Entity>> paper;        // layout -> paper-space entities
    std::map<std::string, std::vector<Viewport>> paperViewports;
    std::map<std::string, PaperSize> layoutPaper;
    std::map<std::string, std::map<std::string, std::string>> layoutTitle;

    // The whole file; then the caller takes `doc`.
    void run(std::span<const DXFPair> pairs);

    // ---- sections (DxfHeader, DxfTables, DxfBlocks) ----
    void prescan(std::span<const DXFPair> pairs);
    void header(std::span<const DXFPair> pairs);
    void tables(const std::vector<DXFRecord>& records);
    void blocks(const std::vector<DXFRecord>& records);

    // ---- entities (DxfEntities, DxfCommon, DxfConvert) ----
    // Entities of the records in file order, all with id 0.
    std::vector<Entity> entities(std::span<const DXFRecord> records, bool inBlock);
    // The same walk, handing each entity on as soon as it is made, so a big
    // section never holds its entities twice.
    void walk(std::span<const DXFRecord> records, bool inBlock, const std::function<void(Entity&&)>& emit);
    std::vector<Geometry> convert(const DXFRecord& record);
    Entity common(const DXFRecord& record, Geometry geometry);

    // ---- kinds of their own ----
    std::optional<Geometry> lwpolyline(const DXFRecord& record);
    std::optional<Geometry> polyline(const DXFRecord& record, std::span<const DXFRecord> vertices);
    static std::vector<Vec3> face3(const DXFRecord& record);
    std::vector<Geometry> inserts(const DXFRecord& record, const std::map<std::string, std::string>& attributes);
    std::optional<Geometry> hatch(const DXFRecord& record);
    static std::optional<std::string> hatchDefinition(const DXFRecord& record);
    std::vector<Geometry> dimension(const DXFRecord& record);
    std::vector<Geometry> mline(const DXFRecord& record);
    std::vector<Geometry> mleader(const DXFRecord& record);
    std::optional<Geometry> acadTable(const DXFRecord& record);

    // ---- finishing (DxfHatches, DxfLayouts) ----
    std::string activePaperLayout() const;
    void addPaper(Entity entity, const std::string& layout);
    void collectHatchDefinitions();
    void buildLayouts();

    // ---- bookkeeping of this implementation ----
    // Counts objects about to be made (entities, array copies, table cells);
    // throws DXFError tooLarge past the budget.
    void spend(std::size_t objects);
    // Makes sure a layer of the name exists (letter case ignored), appending
    // one with the default values; the lookup is a hash, not a table scan.
    void ensureLayer(const std::string& name);
    // The row of a layer by name without regard to case.
    std::optional<std::size_t> layerIndex(std::string_view name);

private:
    void readEntitiesSection(std::span<const DXFPair> body);
    void readBareEntities(std::span<const DXFPair> pairs);
    // A model-space entity: the next id, its layer made sure of, appended.
    void addModel(Entity e);
    void noteLayerRow(std::size_t index);

    std::size_t budget_;
    std::size_t spent_ = 0;
    std::unordered_map<std::string, std::size_t> layerByExactName_;
    std::unordered_map<std::string, std::size_t> layerByFoldedName_;
};

// Angles of DXF groups are degrees.
inline constexpr double kDxfDegrees = 0.017453292519943295;
// True when the record's extrusion points down the Z axis (group 230 below
// -1e-9): the entity is read mirrored in X.
bool dxfMirrored(const DXFRecord& record);
// An angle in [0, 2π).
double dxfNormalized(double angle);

}  // namespace zorva::DXFReader

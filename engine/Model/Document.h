#pragma once
// ZorvaDocument: the whole drawing and building model as one value.
//
// Every table is shared between copies until one copy changes it: the small
// tables sit in Indirect<> (copy on write, whole table), the entity and element
// lists in SharedList<> (copy on write, one tree path). An undo snapshot is a
// plain copy and costs what its step changed. Read a table like the container
// it holds (`for (const Layer& l : doc.layers)`); change it through `mut()`
// (`doc.layers.mut().push_back(layer)`, `doc.entities.mut(i).layer = "A-WALL"`).
//
// Equality compares every field by value (a NaN anywhere makes a document
// unequal to itself); sameContent is the cheap "did a command change anything"
// test that skips shared storage.

#include "engine/Math/Indirect.h"
#include "engine/Math/SharedList.h"
#include "engine/Model/BIMElement.h"
#include "engine/Model/Blocks.h"
#include "engine/Model/Entity.h"
#include "engine/Model/Layers.h"
#include "engine/Model/Levels.h"
#include "engine/Model/Materials.h"
#include "engine/Model/ProjectInfo.h"
#include "engine/Model/Styles.h"

#include <boost/json/fwd.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct WallType;
struct SlabType;
struct OpeningType;
struct ViewTemplate;
struct Layout;
struct NamedView;
struct FamilyDefinition;
struct FamilyParameter;
struct ModelGroup;
struct PsetTemplate;
struct ScheduleDefinition;
struct ProjectParameter;
struct ProjectView;
struct ScopeBox;
struct StairType;
struct RailingTypeDef;

// A table of rows shared between document copies until changed.
template <class Row>
using Table = Indirect<std::vector<Row>>;
using StringMap = std::map<std::string, std::string>;

namespace detail {

// Positions of objects by id, rebuilt lazily. A cached position is trusted
// while the object there still carries the id; ids are unique by
// construction, so that is the first match a scan would find.
class IdIndex {
public:
    IdIndex() = default;
    IdIndex(const IdIndex& other) : entities_(other.entities_.load()), elements_(other.elements_.load()) {}
    IdIndex& operator=(const IdIndex& other) {
        entities_.store(other.entities_.load());
        elements_.store(other.elements_.load());
        return *this;
    }
    // A cache never makes two documents differ.
    friend bool operator==(const IdIndex&, const IdIndex&) { return true; }

    std::optional<std::size_t> find(const SharedList<Entity>& list, std::int64_t id) const;
    std::optional<std::size_t> find(const SharedList<BIMElement>& list, std::int64_t id) const;

    struct Positions;

private:
    mutable std::atomic<std::shared_ptr<const Positions>> entities_;
    mutable std::atomic<std::shared_ptr<const Positions>> elements_;
};

}  // namespace detail

struct ZorvaDocument {
    static constexpr std::int64_t currentFormatVersion = 6;

    // A new document: the default layers, styles, levels, sheet, phases and
    // built-in libraries.
    ZorvaDocument();
    ZorvaDocument(const ZorvaDocument&);
    ZorvaDocument(ZorvaDocument&&) noexcept;
    ZorvaDocument& operator=(const ZorvaDocument&);
    ZorvaDocument& operator=(ZorvaDocument&&) noexcept;
    ~ZorvaDocument();

    std::int64_t formatVersion = currentFormatVersion;
    ProjectInfo info;
    Units units = Units::millimeters;
    Table<Layer> layers;
    std::string currentLayer = "0";
    Table<Linetype> linetypes;
    Table<TextStyle> textStyles;
    Table<DimStyle> dimStyles;  // expected to hold at least one row
    std::string currentDimStyle = "Standard";
    Indirect<std::map<std::string, Block>> blocks;  // keyed by block name
    SharedList<Entity> entities;
    SharedList<BIMElement> elements;
    Table<Level> levels;
    std::int64_t currentLevel = 0;
    Table<Material> materials;
    Table<WallType> wallTypes;
    Table<Layout> layouts;
    Table<NamedView> namedViews;
    Indirect<StringMap> variables;  // upper-case names
    std::int64_t nextID = 1;
    Table<OpeningType> openingTypes;
    Table<std::string> phases;
    Indirect<StringMap> keynotes;
    Table<FamilyDefinition> families;
    Table<SlabType> slabTypes;
    Table<ViewTemplate> viewTemplates;
    Table<ModelGroup> modelGroups;
    Table<FamilyParameter> globalParameters;
    Table<PsetTemplate> psetTemplates;
    Table<ScheduleDefinition> schedules;
    Table<ProjectParameter> projectParameters;
    Table<ProjectView> views;
    Table<ScopeBox> scopeBoxes;
    Table<StairType> stairTypes;
    Table<RailingTypeDef> railingTypes;

    // ---- variables ----
    // The value under the upper-cased name, or nothing (an empty text is a value).
    std::optional<std::string> variable(std::string_view name) const;
    void setVariable(std::string_view name, std::string value);

    // ---- rows by name (letter case ignored, first match; dimension styles exact) ----
    std::optional<Layer> layer(std::string_view name) const;
    std::optional<std::size_t> layerIndex(std::string_view name) const;
    // Appends a white, continuous, 0.25 mm layer of exactly that name when none matches.
    void ensureLayer(std::string_view name);
    bool isVisible(std::string_view layerName) const;
    bool isEditable(std::string_view layerName) const;
    std::optional<Linetype> linetype(std::string_view name) const;
    std::optional<Material> material(const std::optional<std::string>& name) const;
    std::optional<OpeningType> openingType(const std::optional<std::string>& name) const;
    std::optional<SlabType> slabType(const std::optional<std::string>& name) const;
    std::optional<ViewTemplate> viewTemplate(const std::optional<std::string>& name) const;
    // The style named by currentDimStyle (exact), else the first row; a
    // document without dimension styles answers the built-in "Standard".
    const DimStyle& dimStyle() const;
    const DimStyle& dimStyle(std::string_view name) const;

    // ---- objects by id (first match) ----
    std::optional<Entity> entity(std::int64_t id) const;
    std::optional<BIMElement> element(std::int64_t id) const;
    std::optional<Level> level(std::int64_t id) const;
    std::optional<std::size_t> entityIndex(std::int64_t id) const;
    std::optional<std::size_t> elementIndex(std::int64_t id) const;
    bool contains(std::int64_t id) const;
    // Entity ids in order, then element ids in order.
    std::vector<std::int64_t> allIDs() const;

    // ---- edits; each returns the id it took ----
    std::int64_t allocateID();
    std::int64_t add(Entity entity);
    std::int64_t add(Geometry geometry, const std::optional<std::string>& layer, ColorRef color);
    std::int64_t addElement(BIMGeometry geometry, std::optional<std::int64_t> level = std::nullopt,
                            std::optional<std::string> layer = std::nullopt,
                            std::optional<std::string> material = std::nullopt, std::string name = {});
    // Removes the entities and elements with these ids, and the openings hosted
    // by them; the rest keep their order. nextID never goes down.
    void remove(const std::set<std::int64_t>& ids);

    // ---- how an entity is drawn ----
    RGBA resolvedColor(const Entity& entity) const;
    std::optional<Linetype> resolvedLinetype(const Entity& entity) const;
    double resolvedLineweight(const Entity& entity) const;

    // The material a new element of this kind receives when none is named.
    static std::optional<std::string> defaultMaterial(const BIMGeometry& geometry);
    // The layer a new element of this kind goes on when none is named.
    static std::string defaultLayer(const BIMGeometry& geometry);

    // True when nothing differs: shared storage counts as unchanged, other
    // values are compared through their JSON text, so a stored NaN equals itself.
    bool sameContent(const ZorvaDocument& other) const;

    friend bool operator==(const ZorvaDocument& a, const ZorvaDocument& b);

private:
    detail::IdIndex index_;
};

void hashAppend(Hasher& h, const ZorvaDocument& doc);

// All 35 fields are written. Reading starts from a new document; a key that is
// missing or null keeps the new-document value, a present one replaces the
// field whole; the first bad key or row fails the whole read. The ids are then
// settled (settleReadIDs).
boost::json::value toJson(const ZorvaDocument& doc);
void fromJson(const boost::json::value& j, ZorvaDocument& doc);

// Makes the ids of a document just read name one object each: nextID is
// raised above every entity and element id (sheets included), then every
// later holder of an id already held (model entities, then elements, then
// sheet entities, each in order) gets a fresh id from nextID while the first
// keeps its own. Throws JsonError (at "nextID") when no id is left.
void settleReadIDs(ZorvaDocument& doc);

// Whole-document undo and redo. Each entry is the document from before its step.
struct UndoHistory {
    struct Entry {
        std::string label;
        ZorvaDocument doc;
    };

    std::vector<Entry> undoStack;  // oldest first
    std::vector<Entry> redoStack;  // oldest first
    std::int64_t limit = 300;      // most entries record() leaves; below 0 counts as 0

    struct Step {
        ZorvaDocument doc;
        std::string label;
    };

    void record(std::string label, ZorvaDocument before);
    std::optional<Step> undo(ZorvaDocument current);
    std::optional<Step> redo(ZorvaDocument current);
    bool canUndo() const { return !undoStack.empty(); }
    bool canRedo() const { return !redoStack.empty(); }
    std::optional<std::string> undoLabel() const;
    std::optional<std::string> redoLabel() const;
};

}  // namespace zorva

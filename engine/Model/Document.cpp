#include "engine/Model/Document.h"

#include "engine/Math/JsonCoding.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/BuildingTypes.h"
#include "engine/Model/Families.h"
#include "engine/Model/Layouts.h"
#include "engine/Model/ModelGroups.h"
#include "engine/Model/NamedViews.h"
#include "engine/Model/OpeningTypes.h"
#include "engine/Model/ProjectViews.h"
#include "engine/Model/PropertySets.h"
#include "engine/Model/Schedules.h"
#include "engine/Model/StairTypes.h"

#include <limits>
#include <unordered_map>

namespace zorva {

// ---------------------------------------------------------------------------
// Id index

struct detail::IdIndex::Positions {
    std::variant<SharedList<Entity>, SharedList<BIMElement>> list;  // the list indexed, shared
    std::unordered_map<std::int64_t, std::size_t> byId;             // first position of each id
};

namespace {

template <class Object>
std::optional<std::size_t> findById(std::atomic<std::shared_ptr<const detail::IdIndex::Positions>>& slot,
                                    const SharedList<Object>& list, std::int64_t id) {
    auto lookup = [&](const detail::IdIndex::Positions& p) -> std::optional<std::size_t> {
        auto it = p.byId.find(id);
        if (it == p.byId.end() || it->second >= list.size() || list[it->second].id != id) return std::nullopt;
        return it->second;
    };
    auto current = slot.load();
    if (current) {
        const auto* indexed = std::get_if<SharedList<Object>>(&current->list);
        bool exact = indexed && indexed->sharesStorageWith(list);
        if (auto hit = lookup(*current)) return hit;
        if (exact) return std::nullopt;
    }
    // Small lists are scanned: building an index would cost more than it saves.
    if (list.size() < 64) {
        std::size_t i = 0;
        for (const auto& o : list) {
            if (o.id == id) return i;
            ++i;
        }
        return std::nullopt;
    }
    auto fresh = std::make_shared<detail::IdIndex::Positions>();
    fresh->list = list;
    fresh->byId.reserve(list.size());
    std::size_t i = 0;
    for (const auto& o : list) fresh->byId.emplace(o.id, i++);  // emplace keeps the first
    slot.store(fresh);
    return lookup(*fresh);
}

}  // namespace

std::optional<std::size_t> detail::IdIndex::find(const SharedList<Entity>& list, std::int64_t id) const {
    return findById(entities_, list, id);
}

std::optional<std::size_t> detail::IdIndex::find(const SharedList<BIMElement>& list, std::int64_t id) const {
    return findById(elements_, list, id);
}

// ---------------------------------------------------------------------------
// New document

namespace {

Layer makeLayer(std::string name, RGBA color, std::string linetype, double lineweight) {
    Layer l;
    l.name = std::move(name);
    l.color = color;
    l.linetype = std::move(linetype);
    l.lineweight = lineweight;
    l.visible = true;
    l.frozen = false;
    l.locked = false;
    l.plot = true;
    l.transparency = 0;
    return l;
}

DimStyle dimStyleRow(std::string name, double textHeight, double arrowSize, ArrowKind arrow, double extensionOffset,
                     double extensionExtend, double textGap) {
    DimStyle s;
    s.name = std::move(name);
    s.textHeight = textHeight;
    s.arrowSize = arrowSize;
    s.arrow = arrow;
    s.extensionOffset = extensionOffset;
    s.extensionExtend = extensionExtend;
    s.textGap = textGap;
    s.decimals = 0;
    s.linearScale = 1;
    s.scale = 1;
    return s;
}

// The starting tables are built once; every new document shares them until it
// changes its own copy.
struct NewDocumentTables {
    Table<Layer> layers;
    Table<Linetype> linetypes;
    Table<TextStyle> textStyles;
    Table<DimStyle> dimStyles;
    Table<Level> levels;
    Table<Material> materials;
    Table<WallType> wallTypes;
    Table<Layout> layouts;
    Table<OpeningType> openingTypes;
    Table<std::string> phases;
    Table<SlabType> slabTypes;
    Table<ViewTemplate> viewTemplates;
    Table<StairType> stairTypes;
    // The empty tables, shared too, so a new document allocates nothing.
    Indirect<std::map<std::string, Block>> blocks;
    Table<NamedView> namedViews;
    Indirect<StringMap> emptyMap;
    Table<FamilyDefinition> families;
    Table<ModelGroup> modelGroups;
    Table<FamilyParameter> globalParameters;
    Table<PsetTemplate> psetTemplates;
    Table<ScheduleDefinition> schedules;
    Table<ProjectParameter> projectParameters;
    Table<ProjectView> views;
    Table<ScopeBox> scopeBoxes;
    Table<RailingTypeDef> railingTypes;

    NewDocumentTables() {
        layers = std::vector<Layer>{
            makeLayer("0", RGBA(1, 1, 1, 1), "Continuous", 0.25),
            makeLayer("A-WALL", RGBA(0.95, 0.95, 0.95, 1), "Continuous", 0.5),
            makeLayer("A-DOOR", RGBA(0.35, 0.8, 1, 1), "Continuous", 0.25),
            makeLayer("A-GLAZ", RGBA(0.4, 0.9, 0.9, 1), "Continuous", 0.18),
            makeLayer("A-ELEMENTS", RGBA(0.85, 0.85, 0.85, 1), "Continuous", 0.35),
            makeLayer("A-ANNO-DIMS", RGBA(0.961, 0.773, 0.094, 1), "Continuous", 0.18),
            makeLayer("A-ANNO-TEXT", RGBA(1, 1, 1, 1), "Continuous", 0.18),
            makeLayer("A-AREA", RGBA(1, 0.55, 0.3, 1), "Continuous", 0.13),
            makeLayer("S-GRID", RGBA(0.9, 0.3, 0.3, 1), "Center", 0.13),
        };
        linetypes = Linetype::standard();
        TextStyle standard;
        standard.name = "Standard";
        standard.font = "Helvetica";
        standard.height = 0;
        standard.widthFactor = 1;
        standard.oblique = 0;
        textStyles = std::vector<TextStyle>{standard};
        dimStyles = std::vector<DimStyle>{
            dimStyleRow("Standard", 2.5, 2.5, ArrowKind::closedFilled, 1, 1.25, 0.8),
            dimStyleRow("Architectural 1:100", 250, 150, ArrowKind::architecturalTick, 100, 150, 80),
        };
        Level ground;
        ground.id = 0;
        ground.name = "Ground Floor";
        ground.elevation = 0;
        ground.height = 3000;
        Level first;
        first.id = 1;
        first.name = "First Floor";
        first.elevation = 3000;
        first.height = 3000;
        levels = std::vector<Level>{ground, first};
        materials = Material::library();
        wallTypes = WallType::library();
        Layout sheet;
        sheet.name = "Sheet 1";
        sheet.paper.name = "A3";
        sheet.paper.width = 420;
        sheet.paper.height = 297;
        layouts = std::vector<Layout>{sheet};
        openingTypes = OpeningType::library();
        phases = std::vector<std::string>{"Existing", "New Construction"};
        slabTypes = SlabType::library();
        viewTemplates = ViewTemplate::library();
        stairTypes = StairType::library();
    }

    static const NewDocumentTables& shared() {
        static const NewDocumentTables tables;
        return tables;
    }
};

}  // namespace

ZorvaDocument::ZorvaDocument() {
    const auto& t = NewDocumentTables::shared();
    layers = t.layers;
    linetypes = t.linetypes;
    textStyles = t.textStyles;
    dimStyles = t.dimStyles;
    blocks = t.blocks;
    levels = t.levels;
    materials = t.materials;
    wallTypes = t.wallTypes;
    layouts = t.layouts;
    namedViews = t.namedViews;
    variables = t.emptyMap;
    openingTypes = t.openingTypes;
    phases = t.phases;
    keynotes = t.emptyMap;
    families = t.families;
    slabTypes = t.slabTypes;
    viewTemplates = t.viewTemplates;
    modelGroups = t.modelGroups;
    globalParameters = t.globalParameters;
    psetTemplates = t.psetTemplates;
    schedules = t.schedules;
    projectParameters = t.projectParameters;
    views = t.views;
    scopeBoxes = t.scopeBoxes;
    stairTypes = t.stairTypes;
    railingTypes = t.railingTypes;
}

ZorvaDocument::ZorvaDocument(const ZorvaDocument&) = default;
ZorvaDocument::ZorvaDocument(ZorvaDocument&&) noexcept = default;
ZorvaDocument& ZorvaDocument::operator=(const ZorvaDocument&) = default;
ZorvaDocument& ZorvaDocument::operator=(ZorvaDocument&&) noexcept = default;
ZorvaDocument::~ZorvaDocument() = default;

// ---------------------------------------------------------------------------
// Variables and rows by name

std::optional<std::string> ZorvaDocument::variable(std::string_view name) const {
    auto it = variables->find(TextCase::upper(name));
    if (it == variables->end()) return std::nullopt;
    return it->second;
}

void ZorvaDocument::setVariable(std::string_view name, std::string value) {
    variables.mut()[TextCase::upper(name)] = std::move(value);
}

namespace {

template <class Row>
const Row* findNamed(const std::vector<Row>& rows, std::string_view name) {
    for (const auto& row : rows)
        if (TextCase::equalIgnoringCase(row.name, name)) return &row;
    return nullptr;
}

template <class Row>
std::optional<Row> copyNamed(const std::vector<Row>& rows, const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    if (const Row* row = findNamed(rows, *name)) return *row;
    return std::nullopt;
}

const DimStyle& builtinStandardDimStyle() {
    static const DimStyle standard = dimStyleRow("Standard", 2.5, 2.5, ArrowKind::closedFilled, 1, 1.25, 0.8);
    return standard;
}

}  // namespace

std::optional<Layer> ZorvaDocument::layer(std::string_view name) const {
    if (const Layer* l = findNamed(*layers, name)) return *l;
    return std::nullopt;
}

std::optional<std::size_t> ZorvaDocument::layerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (TextCase::equalIgnoringCase(layers[i].name, name)) return i;
    return std::nullopt;
}

void ZorvaDocument::ensureLayer(std::string_view name) {
    if (findNamed(*layers, name)) return;
    layers.mut().push_back(makeLayer(std::string(name), RGBA(1, 1, 1, 1), "Continuous", 0.25));
}

bool ZorvaDocument::isVisible(std::string_view layerName) const {
    const Layer* l = findNamed(*layers, layerName);
    return !l || (l->visible && !l->frozen);
}

bool ZorvaDocument::isEditable(std::string_view layerName) const {
    const Layer* l = findNamed(*layers, layerName);
    return !l || (l->visible && !l->frozen && !l->locked);
}

std::optional<Linetype> ZorvaDocument::linetype(std::string_view name) const {
    if (const Linetype* l = findNamed(*linetypes, name)) return *l;
    return std::nullopt;
}

std::optional<Material> ZorvaDocument::material(const std::optional<std::string>& name) const {
    return copyNamed(*materials, name);
}
std::optional<OpeningType> ZorvaDocument::openingType(const std::optional<std::string>& name) const {
    return copyNamed(*openingTypes, name);
}
std::optional<SlabType> ZorvaDocument::slabType(const std::optional<std::string>& name) const {
    return copyNamed(*slabTypes, name);
}
std::optional<ViewTemplate> ZorvaDocument::viewTemplate(const std::optional<std::string>& name) const {
    return copyNamed(*viewTemplates, name);
}

const DimStyle& ZorvaDocument::dimStyle() const {
    for (const auto& s : dimStyles)
        if (s.name == currentDimStyle) return s;
    // A document read with an empty table still draws dimensions.
    return dimStyles.empty() ? builtinStandardDimStyle() : dimStyles.front();
}

const DimStyle& ZorvaDocument::dimStyle(std::string_view name) const {
    for (const auto& s : dimStyles)
        if (s.name == name) return s;
    return dimStyle();
}

// ---------------------------------------------------------------------------
// Objects by id

std::optional<std::size_t> ZorvaDocument::entityIndex(std::int64_t id) const { return index_.find(entities, id); }
std::optional<std::size_t> ZorvaDocument::elementIndex(std::int64_t id) const { return index_.find(elements, id); }

std::optional<Entity> ZorvaDocument::entity(std::int64_t id) const {
    if (auto i = entityIndex(id)) return entities[*i];
    return std::nullopt;
}

std::optional<BIMElement> ZorvaDocument::element(std::int64_t id) const {
    if (auto i = elementIndex(id)) return elements[*i];
    return std::nullopt;
}

std::optional<Level> ZorvaDocument::level(std::int64_t id) const {
    for (const auto& l : levels)
        if (l.id == id) return l;
    return std::nullopt;
}

bool ZorvaDocument::contains(std::int64_t id) const { return entityIndex(id) || elementIndex(id); }

std::vector<std::int64_t> ZorvaDocument::allIDs() const {
    std::vector<std::int64_t> ids;
    ids.reserve(entities.size() + elements.size());
    for (const auto& e : entities) ids.push_back(e.id);
    for (const auto& e : elements) ids.push_back(e.id);
    return ids;
}

// ---------------------------------------------------------------------------
// Edits

std::int64_t ZorvaDocument::allocateID() {
    // Ids are never reused; at the very end of the range there is no next one.
    if (nextID == std::numeric_limits<std::int64_t>::max())
        throw std::runtime_error("The drawing has used up its object ids; no new object can be added.");
    return nextID++;
}

std::int64_t ZorvaDocument::add(Entity entity) {
    entity.id = allocateID();
    ensureLayer(entity.layer);
    entities.push_back(std::move(entity));
    return entities.back().id;
}

std::int64_t ZorvaDocument::add(Geometry geometry, const std::optional<std::string>& layerName, ColorRef color) {
    Entity e;
    e.id = allocateID();
    e.layer = layerName ? *layerName : currentLayer;
    e.color = color;
    e.geometry = std::move(geometry);
    std::int64_t id = e.id;
    entities.push_back(std::move(e));
    return id;
}

std::string ZorvaDocument::defaultLayer(const BIMGeometry& geometry) {
    using Case = BIMGeometry::Case;
    switch (geometry.kind()) {
        case Case::wall:
        case Case::curtainWall: return "A-WALL";
        case Case::opening:
            return std::get<OpeningGeom>(geometry.value).kind == OpeningKind::window ? "A-GLAZ" : "A-DOOR";
        case Case::space: return "A-AREA";
        case Case::gridLine: return "S-GRID";
        default: return "A-ELEMENTS";
    }
}

std::optional<std::string> ZorvaDocument::defaultMaterial(const BIMGeometry& geometry) {
    using Case = BIMGeometry::Case;
    switch (geometry.kind()) {
        case Case::wall: return "Plaster";
        case Case::slab:
        case Case::column:
        case Case::beam:
        case Case::stair: return "Concrete";
        case Case::opening:
            return std::get<OpeningGeom>(geometry.value).kind == OpeningKind::window ? "Glass" : "Wood";
        case Case::roof: return "Roof Tiles";
        case Case::railing: return "Steel";
        case Case::curtainWall: return "Glass";
        case Case::component: return "Wood";
        case Case::space:
        case Case::gridLine: return std::nullopt;
    }
    return std::nullopt;
}

std::int64_t ZorvaDocument::addElement(BIMGeometry geometry, std::optional<std::int64_t> levelID,
                                       std::optional<std::string> layerName, std::optional<std::string> materialName,
                                       std::string name) {
    BIMElement e;
    e.id = allocateID();
    e.layer = layerName ? std::move(*layerName) : defaultLayer(geometry);
    ensureLayer(e.layer);
    e.level = levelID ? *levelID : currentLevel;
    e.material = materialName ? std::move(materialName) : defaultMaterial(geometry);
    e.name = std::move(name);
    e.geometry = std::move(geometry);
    if (auto ws = variable("WORKSET"); ws && !ws->empty()) e.props["workset"] = *ws;
    if (auto option = variable("DESIGNOPTIONEDIT"); option && !option->empty()) e.props["designOption"] = *option;
    std::int64_t id = e.id;
    elements.push_back(std::move(e));
    return id;
}

void ZorvaDocument::remove(const std::set<std::int64_t>& ids) {
    if (ids.empty()) return;
    entities.eraseIf([&](const Entity& e) { return ids.count(e.id) > 0; });
    elements.eraseIf([&](const BIMElement& e) {
        if (ids.count(e.id)) return true;
        const auto* opening = std::get_if<OpeningGeom>(&e.geometry.value);
        return opening && ids.count(opening->hostWall) > 0;
    });
}

// ---------------------------------------------------------------------------
// How an entity is drawn

RGBA ZorvaDocument::resolvedColor(const Entity& e) const {
    switch (e.color.kind()) {
        case ColorRef::Kind::aci: return aciColor(std::get<ColorRef::Aci>(e.color.value).index);
        case ColorRef::Kind::rgb: {
            const auto& c = std::get<ColorRef::Rgb>(e.color.value);
            return RGBA(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1);
        }
        case ColorRef::Kind::byLayer:
        case ColorRef::Kind::byBlock: break;
    }
    if (const Layer* l = findNamed(*layers, e.layer)) return l->color;
    return RGBA::white;
}

std::optional<Linetype> ZorvaDocument::resolvedLinetype(const Entity& e) const {
    const Layer* l = findNamed(*layers, e.layer);
    std::string layerLinetype = l ? l->linetype : "Continuous";
    std::string name = e.linetype ? *e.linetype : layerLinetype;
    if (name == "ByLayer") name = layerLinetype;
    return linetype(name);
}

double ZorvaDocument::resolvedLineweight(const Entity& e) const {
    if (e.lineweight) return *e.lineweight;
    if (const Layer* l = findNamed(*layers, e.layer)) return l->lineweight;
    return 0.25;
}

}  // namespace zorva

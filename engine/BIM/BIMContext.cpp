#include "engine/BIM/BIMContext.h"

#include "engine/BIM/RoofShapes.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace zorva {

namespace {

std::string joinModeProp(const BIMElement& e, const char* key) {
    auto it = e.props.find(key);
    return it == e.props.end() ? std::string() : TextValues::lower(it->second);
}

std::optional<std::int64_t> integerProp(const BIMElement& e, const char* key) {
    auto it = e.props.find(key);
    if (it == e.props.end()) return std::nullopt;
    if (auto v = TextValues::integer(it->second)) return std::int64_t(*v);
    return std::nullopt;
}

bool hasPartsFlag(const BIMElement& e) {
    auto it = e.props.find("hasParts");
    return it != e.props.end() && it->second == "1";
}

std::shared_ptr<const BIMContext::Model> buildModel(const ZorvaDocument& doc, std::optional<std::int64_t> level) {
    auto m = std::make_shared<BIMContext::Model>();
    m->level = level;
    m->tol = 2.0 / mm(doc.units);
    m->curtainCorners = CurtainCorners::compute(doc);
    for (const Level& l : doc.levels) m->levelElevations.try_emplace(l.id, l.elevation);
    auto elevation = [&](std::int64_t id) {
        auto it = m->levelElevations.find(id);
        return it == m->levelElevations.end() ? 0.0 : it->second;
    };
    for (std::size_t i = 0; i < doc.elements.size(); ++i) m->elementIndex.try_emplace(doc.elements[i].id, i);
    auto elementById = [&](std::int64_t id) -> const BIMElement* {
        auto it = m->elementIndex.find(id);
        return it == m->elementIndex.end() ? nullptr : &doc.elements[it->second];
    };

    // Walls and the openings they host.
    std::map<std::int64_t, std::vector<std::int64_t>> byLevel;
    for (const BIMElement& e : doc.elements) {
        if (const auto* g = std::get_if<WallGeom>(&e.geometry.value)) {
            auto frame = WallFrame::make(e.id, e.level, *g);
            if (!frame || m->frames.count(e.id)) continue;
            if (level && e.level != *level) continue;
            m->frames.emplace(e.id, std::move(*frame));
            byLevel[e.level].push_back(e.id);
            WallJoinModes modes{joinModeProp(e, "joinStart"), joinModeProp(e, "joinEnd")};
            if (!modes.start.empty() || !modes.end.empty()) m->joinModes.emplace(e.id, std::move(modes));
        } else if (const auto* o = std::get_if<OpeningGeom>(&e.geometry.value)) {
            m->openings[o->hostWall].push_back(e);
        } else if (const auto* roof = std::get_if<RoofGeom>(&e.geometry.value)) {
            if (m->roofs.try_emplace(e.id, std::make_shared<const RoofShape>(RoofShapes::faces(*roof))).second)
                m->roofOrder.push_back(e.id);
        }
    }
    std::vector<BBox2> roofBoxes;
    roofBoxes.reserve(m->roofOrder.size());
    for (std::int64_t id : m->roofOrder) roofBoxes.push_back(BBox2(m->roofs.at(id)->boundary));
    m->roofBoxes = BoxTree::build(std::move(roofBoxes));
    for (const auto& [id, f] : m->frames)
        if ((f.g.slant && std::fabs(*f.g.slant) > 1e-9) ||
            (f.g.topThickness && std::fabs(*f.g.topThickness - f.g.thickness) > 1e-9))
            m->hasShapedWalls = true;
    if (m->hasShapedWalls) {
        for (const auto& [id, f] : m->frames) m->shapedWallOrder.push_back(id);
        std::sort(m->shapedWallOrder.begin(), m->shapedWallOrder.end());
        std::vector<BBox2> boxes;
        boxes.reserve(m->shapedWallOrder.size());
        for (std::int64_t id : m->shapedWallOrder) {
            const WallFrame& f = m->frames.at(id);
            BBox2 box(std::vector<Vec2>{f.cs, f.ce, f.g.start, f.g.end});
            const double grow = f.h + 2 * m->tol;
            box.min -= Vec2{grow, grow};
            box.max += Vec2{grow, grow};
            boxes.push_back(box);
        }
        m->shapedWallBoxes = BoxTree::build(std::move(boxes));
    }

    // Curtain walls set into a wall cut it over their projected extent.
    for (const BIMElement& e : doc.elements) {
        const auto* cw = std::get_if<CurtainWallGeom>(&e.geometry.value);
        if (!cw) continue;
        const auto hostId = integerProp(e, "hostWall");
        if (!hostId) continue;
        auto found = m->frames.find(*hostId);
        const BIMElement* host = elementById(*hostId);
        if (found == m->frames.end() || !host || !(cw->start.distance(cw->end) > 1e-9)) continue;
        const WallFrame& f = found->second;
        const double a = f.project(cw->start).s, b = f.project(cw->end).s;
        const double s0 = std::max(0.0, std::min(a, b)), s1 = std::min(f.L, std::max(a, b));
        if (!(s1 - s0 > 1e-6)) continue;
        const auto* hostWall = std::get_if<WallGeom>(&host->geometry.value);
        BIMElement cut;
        cut.id = e.id;
        cut.name = e.name;
        cut.layer = e.layer;
        cut.level = host->level;
        cut.props = {{"embeddedCurtainWall", "1"}};
        OpeningGeom g;
        g.kind = OpeningKind::opening;
        g.hostWall = *hostId;
        g.offset = (s0 + s1) / 2;
        g.width = s1 - s0;
        g.height = cw->height;
        g.sill = elevation(e.level) + cw->baseOffset - (elevation(host->level) + (hostWall ? hostWall->baseOffset : 0));
        g.frameWidth = 50;
        cut.geometry = g;
        m->openings[*hostId].push_back(std::move(cut));
    }

    // Parts of a divided wall are cut by their parent's openings.
    for (const BIMElement& e : doc.elements) {
        const auto parent = integerProp(e, "partOf");
        if (!parent || !m->frames.count(e.id)) continue;
        auto source = m->openings.find(*parent);
        if (source == m->openings.end()) continue;
        std::vector<BIMElement> copies;
        for (const BIMElement& o : source->second) {
            const auto* g = std::get_if<OpeningGeom>(&o.geometry.value);
            if (!g) continue;
            BIMElement copy;
            copy.id = o.id;
            copy.name = o.name;
            copy.layer = o.layer;
            copy.level = e.level;
            copy.props = {{"partCut", "1"}};
            OpeningGeom cut = *g;
            cut.kind = OpeningKind::opening;
            cut.hostWall = e.id;
            cut.depth = 0;
            copy.geometry = cut;
            copies.push_back(std::move(copy));
        }
        auto& list = m->openings[e.id];
        list.insert(list.end(), copies.begin(), copies.end());
    }

    // Joins, level by level; walls divided into parts are joined by their parts.
    for (const auto& [lvl, ids] : byLevel) {
        std::vector<const WallFrame*> walls;
        for (std::int64_t id : ids) {
            const BIMElement* e = elementById(id);
            if (e && hasPartsFlag(*e)) continue;
            walls.push_back(&m->frames.at(id));
        }
        WallJoins::compute(walls, m->joinModes, m->tol, m->joins);
    }
    return m;
}

// The tables the context reads besides the model inputs, all shared: the
// same document as far as element geometry and plan symbols are concerned.
bool sameContextTables(const ZorvaDocument& a, const ZorvaDocument& b) {
    return a.layers.sharesStorageWith(b.layers) && a.linetypes.sharesStorageWith(b.linetypes) &&
           a.textStyles.sharesStorageWith(b.textStyles) && a.variables.sharesStorageWith(b.variables) &&
           a.materials.sharesStorageWith(b.materials) && a.wallTypes.sharesStorageWith(b.wallTypes) &&
           a.blocks.sharesStorageWith(b.blocks) && a.dimStyles.sharesStorageWith(b.dimStyles) &&
           a.entities.sharesStorageWith(b.entities) && a.families.sharesStorageWith(b.families) &&
           a.slabTypes.sharesStorageWith(b.slabTypes) && a.info == b.info;
}

}  // namespace

BIMContext::BIMContext(const ZorvaDocument& doc, std::optional<std::int64_t> level)
    : doc_(doc), model_(buildModel(doc, level)) {
    indexDocument();
}

BIMContext::BIMContext(const ZorvaDocument& doc, std::shared_ptr<const Model> model) : doc_(doc), model_(std::move(model)) {
    indexDocument();
}

void BIMContext::indexDocument() {
    for (const Layer& l : doc_.layers) layerHidden_.try_emplace(TextCase::folded(l.name), !l.visible || l.frozen);
    for (const Entity& e : doc_.entities) {
        auto it = e.props.find("shaft");
        if (it != e.props.end() && it->second == "1") {
            hasShafts_ = true;
            break;
        }
    }
    if (hasShafts_) shafts_ = Shafts::collect(doc_);
    skylights_ = Shafts::skylights(doc_);
}

bool BIMContext::sameModelInputs(const ZorvaDocument& a, const ZorvaDocument& b) {
    return a.units == b.units && (a.levels.sharesStorageWith(b.levels) || *a.levels == *b.levels) &&
           a.elements.sameAs(b.elements, [](const BIMElement& x, const BIMElement& y) { return x == y; });
}

std::shared_ptr<const BIMContext> BIMContext::shared(const ZorvaDocument& doc) {
    static std::mutex lock;
    static std::shared_ptr<const BIMContext> cached;
    std::lock_guard guard(lock);
    if (cached && !cached->model_->level && sameModelInputs(cached->doc_, doc)) {
        // Same walls and openings: only the tables the symbols and meshes read
        // (layers, styles, variables, entities) may differ, and those are
        // cheap to index again.
        if (!sameContextTables(cached->doc_, doc)) cached = std::make_shared<const BIMContext>(doc, cached->model_);
        return cached;
    }
    cached = std::make_shared<const BIMContext>(doc);
    return cached;
}

const WallFrame* BIMContext::frame(std::int64_t id) const {
    auto it = model_->frames.find(id);
    return it == model_->frames.end() ? nullptr : &it->second;
}

WallJoinInfo BIMContext::join(const WallFrame& f) const {
    auto it = model_->joins.find(f.id);
    return it == model_->joins.end() ? WallJoinInfo::unjoined(f) : it->second;
}

const std::string& BIMContext::joinMode(std::int64_t id, bool atStart) const {
    static const std::string none;
    auto it = model_->joinModes.find(id);
    if (it == model_->joinModes.end()) return none;
    return atStart ? it->second.start : it->second.end;
}

double BIMContext::levelElevation(std::int64_t level) const {
    auto it = model_->levelElevations.find(level);
    return it == model_->levelElevations.end() ? 0 : it->second;
}

const std::vector<BIMElement>& BIMContext::openingsOf(std::int64_t wallId) const {
    static const std::vector<BIMElement> none;
    auto it = model_->openings.find(wallId);
    return it == model_->openings.end() ? none : it->second;
}

const CurtainCorners::Ends* BIMContext::curtainCorners(std::int64_t id) const {
    auto it = model_->curtainCorners.find(id);
    return it == model_->curtainCorners.end() ? nullptr : &it->second;
}

const BIMElement* BIMContext::element(std::int64_t id) const {
    auto it = model_->elementIndex.find(id);
    if (it == model_->elementIndex.end() || it->second >= doc_.elements.size()) return nullptr;
    const BIMElement& e = doc_.elements[it->second];
    return e.id == id ? &e : nullptr;
}

bool BIMContext::layerHidden(std::string_view name) const {
    auto it = layerHidden_.find(TextCase::folded(name));
    return it != layerHidden_.end() && it->second;
}

const RoofShape* BIMContext::roof(std::int64_t id) const {
    auto it = model_->roofs.find(id);
    return it == model_->roofs.end() ? nullptr : it->second.get();
}

std::vector<const WallFrame*> BIMContext::wallsNear(const BBox2& box) const {
    std::vector<const WallFrame*> out;
    for (std::uint32_t i : model_->shapedWallBoxes.sortedHits(box))
        out.push_back(&model_->frames.at(model_->shapedWallOrder[i]));
    return out;
}

std::vector<std::int64_t> BIMContext::roofsNear(const BBox2& box) const {
    std::vector<std::int64_t> out;
    for (std::uint32_t i : model_->roofBoxes.sortedHits(box)) out.push_back(model_->roofOrder[i]);
    return out;
}

std::set<std::int64_t> BIMContext::throughOpenings(std::int64_t wallId) const {
    std::set<std::int64_t> out;
    for (const BIMElement& e : openingsOf(wallId))
        if (const auto* g = std::get_if<OpeningGeom>(&e.geometry.value); g && !g->isNiche()) out.insert(e.id);
    return out;
}

}  // namespace zorva

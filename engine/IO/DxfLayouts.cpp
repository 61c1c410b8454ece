// Paper space: entities and viewport frames gathered per layout while the
// sections are read, then turned into the document's layouts, in tab order,
// each on the smallest standard paper its content fits unless the file
// states the paper.

#include "engine/Geometry/GeometryOps.h"
#include "engine/IO/DxfReaderState.h"
#include "engine/IO/DxfText.h"
#include "engine/Math/EnumTable.h"
#include "engine/Math/TextCase.h"

#include <algorithm>
#include <limits>

namespace zorva::DXFReader {

namespace {

// The standard papers turned to landscape, smallest area first (stable).
const std::vector<PaperSize>& dxfCandidatePapers() {
    static const std::vector<PaperSize> papers = [] {
        std::vector<PaperSize> out;
        for (PaperSize p : PaperSize::standard()) {
            if (p.height > p.width) std::swap(p.width, p.height);
            out.push_back(p);
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const PaperSize& a, const PaperSize& b) { return a.width * a.height < b.width * b.height; });
        return out;
    }();
    return papers;
}

BBox2 dxfPaperBox(const Geometry& g, const ZorvaDocument& doc) {
    BBox2 box;
    if (const auto* c = g.as<CircleGeom>()) {
        box.add(c->center - Vec2{c->radius, c->radius});
        box.add(c->center + Vec2{c->radius, c->radius});
        return box;
    }
    if (const auto* d = g.as<DimensionGeom>()) {
        const std::size_t defining = d->kind == DimKind::angular || d->kind == DimKind::arcLength ? 4 : 3;
        for (std::size_t i = 0; i < std::min(defining, d->points.size()); ++i) box.add(d->points[i]);
        return box;
    }
    for (const auto& run : GeometryOps::tessellate(g, &doc, 0))
        for (Vec2 p : run) box.add(p);
    return box;
}

}  // namespace

std::string Reader::activePaperLayout() const {
    for (const auto& [handle, name] : blockRecordNames) {
        if (TextCase::upper(name) != "*PAPER_SPACE") continue;
        for (const LayoutInfo& info : layoutInfo)
            if (info.record == handle) return info.name;
        break;
    }
    const LayoutInfo* best = nullptr;
    for (const LayoutInfo& info : layoutInfo)
        if (TextCase::upper(info.name) != "MODEL" && (!best || info.tab < best->tab)) best = &info;
    return best ? best->name : "Layout1";
}

void Reader::addPaper(Entity entity, const std::string& layout) {
    if (entity.props.contains("_viewport")) {
        const auto* frame = entity.geometry.as<PolylineGeom>();
        const auto center = parseVec(entity.props["vpCenter"]);
        const auto scale = dxfNumber(entity.props["vpScale"]);
        if (frame && frame->vertices.size() == 4 && center && scale) {
            BBox2 box;
            for (const PolyVertex& v : frame->vertices) box.add(v.p);
            Viewport vp;
            vp.origin = box.min;
            vp.size = box.max - box.min;
            vp.viewCenter = *center;
            vp.scale = *scale;
            vp.view = ViewKind::plan;
            if (auto it = entity.props.find("vpView"); it != entity.props.end())
                vp.view = parseEnum<ViewKind>(it->second).value_or(ViewKind::plan);
            if (auto it = entity.props.find("vpLevel"); it != entity.props.end()) {
                const std::string_view text = it->second;
                if (!text.empty() && dxfTrim(text).size() == text.size()) vp.level = dxfDecimal(text);
            }
            if (auto it = entity.props.find("vpTitle"); it != entity.props.end()) vp.title = it->second;
            paperViewports[layout].push_back(std::move(vp));
        }
        return;  // a frame that cannot be read is dropped
    }
    entity.id = doc.allocateID();
    ensureLayer(entity.layer);
    paper[layout].push_back(std::move(entity));
}

void Reader::buildLayouts() {
    std::set<std::string> names;
    for (const auto& entry : paper) names.insert(entry.first);
    for (const auto& entry : paperViewports) names.insert(entry.first);
    for (const auto& entry : layoutTitle) names.insert(entry.first);
    if (names.empty()) return;

    std::vector<LayoutInfo> byTab = layoutInfo;
    std::stable_sort(byTab.begin(), byTab.end(), [](const LayoutInfo& a, const LayoutInfo& b) { return a.tab < b.tab; });
    auto rank = [&](const std::string& name) {
        for (std::size_t i = 0; i < byTab.size(); ++i)
            if (byTab[i].name == name) return i;
        return std::numeric_limits<std::size_t>::max();
    };
    std::vector<std::pair<std::size_t, std::string>> ordered;
    for (const std::string& name : names) ordered.emplace_back(rank(name), name);
    std::sort(ordered.begin(), ordered.end());

    std::vector<Layout> layouts;
    for (const auto& [r, name] : ordered) {
        Layout layout;
        layout.name = name;
        if (auto it = paper.find(name); it != paper.end()) layout.entities = std::move(it->second);
        if (auto it = paperViewports.find(name); it != paperViewports.end()) layout.viewports = std::move(it->second);
        BBox2 extents;
        for (const Entity& e : layout.entities) {
            const BBox2 box = dxfPaperBox(e.geometry, doc);
            if (!box.isEmpty()) extents.add(box);
        }
        for (const Viewport& vp : layout.viewports) {
            extents.add(vp.origin);
            extents.add(vp.origin + vp.size);
        }
        const auto& candidates = dxfCandidatePapers();
        if (extents.isEmpty()) {
            layout.paper = candidates.front();
        } else {
            const auto fit = std::find_if(candidates.begin(), candidates.end(), [&](const PaperSize& p) {
                return p.width >= extents.max.x - 1 && p.height >= extents.max.y - 1;
            });
            layout.paper = fit != candidates.end() ? *fit : PaperSize{"A3", 420, 297};
        }
        if (auto it = layoutPaper.find(name); it != layoutPaper.end()) layout.paper = it->second;
        if (auto it = layoutTitle.find(name); it != layoutTitle.end()) layout.titleBlock = it->second;
        layouts.push_back(std::move(layout));
    }
    doc.layouts.mut() = std::move(layouts);
}

}  // namespace zorva::DXFReader

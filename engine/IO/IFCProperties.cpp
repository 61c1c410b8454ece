// What the element writers record besides geometry: common property sets and
// the element's own props, base quantities, material associations, surface
// styles and type uses; and the blocks that write them after every element.

#include "engine/Geometry/GeometryOps.h"
#include "engine/IO/IFCBuilder.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Phasing.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zorva {

namespace {

// A whole text read as a finite decimal number.
std::optional<double> ifcNumber(std::string_view t) {
    const bool plus = !t.empty() && t.front() == '+';
    if (plus) t.remove_prefix(1);
    if (t.empty() || (plus && (t.front() == '+' || t.front() == '-'))) return std::nullopt;
    double v = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

double ifcPerimeter(const std::vector<Vec2>& loop) {
    double sum = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) sum += loop[i].distance(loop[(i + 1) % loop.size()]);
    return sum;
}

}  // namespace

void IFCBuilder::commonProps(const BIMElement& e, Id product, const std::string& pset, std::vector<Pair> pairs) {
    std::vector<Pair> common;
    common.reserve(pairs.size() + 2);
    common.emplace_back("Reference",
                        "IFCIDENTIFIER(" + IFCExporter::str(e.name.empty() ? e.typeName() : e.name) + ")");
    for (auto& p : pairs) common.push_back(std::move(p));
    if (auto status = phaseStatus(e)) common.emplace_back("Status", "IFCLABEL(" + IFCExporter::str(*status) + ")");

    std::vector<Pair> plain;
    std::map<std::string, std::vector<Pair>> groups;  // ascending set name
    for (const auto& [key, value] : e.props) {  // already in ascending key order
        if (key.empty() || key == "ifcGuid") continue;
        const std::size_t dot = key.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == key.size()) {
            plain.emplace_back(key, "IFCLABEL(" + IFCExporter::str(value) + ")");
            continue;
        }
        const std::string set = key.substr(0, dot);
        if (set.compare(0, 4, "Qto_") == 0) continue;
        const std::string property = key.substr(dot + 1);
        groups[set].emplace_back(property, typedValue(property, value));
    }
    if (auto own = groups.find(pset); own != groups.end()) {
        for (auto& [propName, value] : own->second) {
            auto same = std::find_if(common.begin(), common.end(), [&](const Pair& p) { return p.first == propName; });
            if (same != common.end())
                same->second = value;
            else
                common.emplace_back(propName, value);
        }
        groups.erase(own);
    }
    psets.push_back({pset, {product}, std::move(common)});
    for (auto& [set, list] : groups) psets.push_back({set, {product}, std::move(list)});
    if (!plain.empty()) psets.push_back({"Zorva_Properties", {product}, std::move(plain)});
    if (options.quantities)
        if (auto q = baseQuantities(e)) {
            q->product = product;
            qtos.push_back(std::move(*q));
        }
}

std::string IFCBuilder::typedValue(std::string_view name, std::string_view value) const {
    const std::string_view trimmed = trimBlanks(value);
    const std::string low = TextCase::lower(trimmed);
    if (low == "true" || low == ".t." || low == "yes") return "IFCBOOLEAN(.T.)";
    if (low == "false" || low == ".f." || low == "no") return "IFCBOOLEAN(.F.)";
    const std::string label = "IFCLABEL(" + IFCExporter::str(trimmed) + ")";
    const auto v = ifcNumber(trimmed);
    if (!v) return label;
    if (name == "ThermalTransmittance") return "IFCTHERMALTRANSMITTANCEMEASURE(" + r(*v) + ")";
    for (std::string_view labelled : {"AcousticRating", "FireRating", "Reference", "Status", "SurfaceSpreadOfFlame"})
        if (name == labelled) return label;
    if (name == "Slope" || name == "Pitch") return "IFCPLANEANGLEMEASURE(" + r(*v * kPi / 180) + ")";
    return "IFCREAL(" + r(*v) + ")";
}

std::optional<IFCBuilder::QuantitySet> IFCBuilder::baseQuantities(const BIMElement& e) const {
    const double a = k / 1000, a2 = a * a, a3 = a2 * a;
    constexpr const char* len = "IFCQUANTITYLENGTH";
    constexpr const char* area = "IFCQUANTITYAREA";
    constexpr const char* vol = "IFCQUANTITYVOLUME";
    QuantitySet q;
    if (const auto* w = std::get_if<WallGeom>(&e.geometry.value)) {
        const double l = w->start.distance(w->end);
        const double gross = w->height * l;
        double net = gross;
        if (auto hosted = hostedOpenings_.find(e.id); hosted != hostedOpenings_.end())
            for (std::size_t i : hosted->second) {
                const auto& o = std::get<OpeningGeom>(elements_[i].geometry.value);
                net -= o.width * std::min(o.height, std::max(0.0, w->height - o.sill));
            }
        if (!(net > 0)) net = 0;
        q.name = "Qto_WallBaseQuantities";
        q.quantities = {{"Length", len, l * k},
                        {"Width", len, w->thickness * k},
                        {"Height", len, w->height * k},
                        {"GrossSideArea", area, gross * a2},
                        {"NetSideArea", area, net * a2},
                        {"GrossVolume", vol, gross * w->thickness * a3},
                        {"NetVolume", vol, net * w->thickness * a3}};
    } else if (const auto* s = std::get_if<SlabGeom>(&e.geometry.value)) {
        const double gross = std::fabs(GeometryOps::signedArea(s->boundary));
        double net = gross;
        for (const auto& h : s->holes)
            if (h.size() >= 3) net -= std::fabs(GeometryOps::signedArea(h));
        if (!(net > 0)) net = 0;
        q.name = "Qto_SlabBaseQuantities";
        q.quantities = {{"Width", len, s->thickness * k},
                        {"Perimeter", len, ifcPerimeter(s->boundary) * k},
                        {"GrossArea", area, gross * a2},
                        {"NetArea", area, net * a2},
                        {"GrossVolume", vol, gross * s->thickness * a3},
                        {"NetVolume", vol, net * s->thickness * a3}};
    } else if (const auto* c = std::get_if<ColumnGeom>(&e.geometry.value)) {
        const double section = c->round ? kPi * c->width * c->width / 4 : c->width * c->depth;
        q.name = "Qto_ColumnBaseQuantities";
        q.quantities = {{"Length", len, c->height * k},
                        {"CrossSectionArea", area, section * a2},
                        {"GrossVolume", vol, section * c->height * a3},
                        {"NetVolume", vol, section * c->height * a3}};
    } else if (const auto* b = std::get_if<BeamGeom>(&e.geometry.value)) {
        const double l = b->start.distance(b->end);
        q.name = "Qto_BeamBaseQuantities";
        q.quantities = {{"Length", len, l * k},
                        {"CrossSectionArea", area, b->width * b->depth * a2},
                        {"GrossVolume", vol, b->width * b->depth * l * a3},
                        {"NetVolume", vol, b->width * b->depth * l * a3}};
    } else if (const auto* o = std::get_if<OpeningGeom>(&e.geometry.value)) {
        if (o->kind == OpeningKind::opening) return std::nullopt;
        q.name = o->kind == OpeningKind::door ? "Qto_DoorBaseQuantities" : "Qto_WindowBaseQuantities";
        q.quantities = {{"Width", len, o->width * k},
                        {"Height", len, o->height * k},
                        {"Area", area, o->width * o->height * a2}};
    } else if (const auto* sp = std::get_if<SpaceGeom>(&e.geometry.value)) {
        const double floor = std::fabs(GeometryOps::signedArea(sp->boundary));
        q.name = "Qto_SpaceBaseQuantities";
        q.quantities = {{"Height", len, sp->height * k},
                        {"GrossPerimeter", len, ifcPerimeter(sp->boundary) * k},
                        {"GrossFloorArea", area, floor * a2},
                        {"NetFloorArea", area, floor * a2},
                        {"GrossVolume", vol, floor * sp->height * a3},
                        {"NetVolume", vol, floor * sp->height * a3}};
    } else {
        return std::nullopt;
    }
    return q;
}

std::vector<IFCBuilder::Pair> IFCBuilder::slopeProps(const SlabGeom& slab) const {
    if (!(std::fabs(slab.slope) > 1e-9)) return {};
    return {{"PitchAngle", "IFCPLANEANGLEMEASURE(" + r(slab.slope * kPi / 180) + ")"}};
}

bool IFCBuilder::isExternal(const BIMElement& e, bool fallback) {
    auto it = e.props.find("isExternal");
    if (it == e.props.end()) it = e.props.find("IsExternal");
    if (it == e.props.end()) return fallback;
    const std::string low = TextCase::lower(it->second);
    return low == "1" || low == "true" || low == "yes";
}

void IFCBuilder::style(Id item, const std::optional<std::string>& material) {
    const auto found = materialNamed(material);
    if (!found) return;
    const std::string key = TextCase::lower(found->name);
    Id surface = 0;
    if (auto it = surfaceStyle.find(key); it != surfaceStyle.end()) {
        surface = it->second;
    } else {
        const Id colour = add("IFCCOLOURRGB($," + r(found->color.r) + "," + r(found->color.g) + "," +
                              r(found->color.b) + ")");
        const double transparency = std::isfinite(found->transparency) ? std::clamp(found->transparency, 0.0, 1.0) : 0;
        const Id rendering = add("IFCSURFACESTYLERENDERING(#" + std::to_string(colour) + "," + r(transparency) +
                                 ",$,$,$,$,$,$,.NOTDEFINED.)");
        surface = add("IFCSURFACESTYLE(" + IFCExporter::str(found->name) + ",.BOTH.," + refs({rendering}) + ")");
        surfaceStyle[key] = surface;
    }
    add("IFCSTYLEDITEM(#" + std::to_string(item) + "," + refs({surface}) + ",$)");
}

void IFCBuilder::useMaterial(const std::optional<std::string>& material, Id product) {
    if (material && !material->empty()) materialUse[*material].push_back(product);
}

void IFCBuilder::useType(std::string_view kind, const std::optional<std::string>& typeName, Id product) {
    if (!typeName || typeName->empty()) return;
    const std::string key = std::string(kind) + ":" + *typeName;
    auto [it, added] = typeUse.try_emplace(key);
    if (added) typeOrder.push_back(key);
    it->second.push_back(product);
}

std::optional<std::string> IFCBuilder::phaseStatus(const BIMElement& e) const {
    if (doc.phases->empty()) return std::nullopt;
    if (!e.props.count(std::string(Phasing::createdProp)) && !e.props.count(std::string(Phasing::demolishedProp)))
        return std::nullopt;
    switch (Phasing::status(e.props, doc)) {
        case Phasing::Status::existing: return "EXISTING";
        case Phasing::Status::new_:
        case Phasing::Status::future: return "NEW";
        case Phasing::Status::demolished:
        case Phasing::Status::gone: return "DEMOLISH";
    }
    return std::nullopt;
}

void IFCBuilder::writeAssociations() {
    const std::string owner = ",#" + std::to_string(oh);
    for (const auto& [materialName, ids] : materialUse) {
        const std::string key = TextCase::lower(materialName);
        Id mat = 0;
        if (auto it = materialEntity.find(key); it != materialEntity.end()) {
            mat = it->second;
        } else {
            mat = add("IFCMATERIAL(" + IFCExporter::str(materialName) + ",$,$)");
            materialEntity[key] = mat;
        }
        add("IFCRELASSOCIATESMATERIAL(" + IFCExporter::str(IFCExporter::guid("rel:material:" + materialName)) + owner +
            ",$,$," + refs(ids) + ",#" + std::to_string(mat) + ")");
    }
    for (std::size_t i = 0; i < psets.size(); ++i) {
        const PropertySet& set = psets[i];
        if (set.properties.empty()) continue;
        std::vector<Id> values;
        values.reserve(set.properties.size());
        for (const auto& [propName, value] : set.properties)
            values.push_back(add("IFCPROPERTYSINGLEVALUE(" + IFCExporter::str(propName) + ",$," + value + ",$)"));
        const std::string first = std::to_string(set.related.empty() ? 0 : set.related.front());
        const std::string index = std::to_string(i);
        const Id pset = add("IFCPROPERTYSET(" +
                            IFCExporter::str(IFCExporter::guid("pset:" + index + ":" + set.name + ":" + first)) +
                            owner + "," + IFCExporter::str(set.name) + ",$," + refs(values) + ")");
        add("IFCRELDEFINESBYPROPERTIES(" + IFCExporter::str(IFCExporter::guid("rel:pset:" + index + ":" + set.name)) +
            owner + ",$,$," + refs(set.related) + ",#" + std::to_string(pset) + ")");
    }
    for (std::size_t j = 0; j < qtos.size(); ++j) {
        const QuantitySet& set = qtos[j];
        if (set.quantities.empty()) continue;
        std::vector<Id> values;
        for (const Quantity& q : set.quantities)
            values.push_back(add(q.entity + "(" + IFCExporter::str(q.name) + ",$,$," + r(q.value) + ",$)"));
        const std::string index = std::to_string(j);
        const Id qto = add("IFCELEMENTQUANTITY(" +
                           IFCExporter::str(IFCExporter::guid("qto:" + index + ":" + set.name + ":" +
                                                              std::to_string(set.product))) +
                           owner + "," + IFCExporter::str(set.name) + ",$,'BaseQuantities'," + refs(values) + ")");
        add("IFCRELDEFINESBYPROPERTIES(" + IFCExporter::str(IFCExporter::guid("rel:qto:" + index + ":" + set.name)) +
            owner + ",$,$," + refs({set.product}) + ",#" + std::to_string(qto) + ")");
    }
}

}  // namespace zorva

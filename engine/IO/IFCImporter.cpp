#include "engine/IO/IFCImporter.h"

#include "engine/IO/FormatDetection.h"
#include "engine/IO/GeoCRS.h"
#include "engine/IO/IFCReader.h"
#include "engine/IO/ImportDispatch.h"
#include "engine/Math/TextCase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace zorva {

// ---- result ---------------------------------------------------------------------

std::string IFCImportResult::summary() const {
    std::string out = "IFC (" + (schema.empty() ? std::string("unknown schema") : schema) + "): ";
    if (stats.empty()) return out + "nothing imported";
    // std::map orders by byte, which is code-point order for UTF-8 keys.
    bool firstEntry = true;
    for (const auto& [key, count] : stats) {
        if (!firstEntry) out += ", ";
        firstEntry = false;
        out += std::to_string(count) + " " + key;
    }
    return out;
}

// ---- shared helpers -----------------------------------------------------------

bool ifcTypeIs(std::string_view type, std::initializer_list<std::string_view> names) {
    for (const auto name : names) {
        if (!type.starts_with(name)) continue;
        const auto rest = type.substr(name.size());
        if (rest.empty() || rest == "STANDARDCASE" || rest == "ELEMENTEDCASE") return true;
    }
    return false;
}

std::optional<double> ifcCompoundAngle(const StepValue& value) {
    if (value.kind != StepValue::Kind::list) return std::nullopt;
    std::vector<double> parts;
    for (const auto& item : value.items)
        if (const auto d = item.asDouble()) parts.push_back(*d);
    if (parts.size() < 3) return std::nullopt;
    const double micro = parts.size() > 3 ? parts[3] : 0;
    double sign = 1;
    for (const double p : parts)
        if (p != 0) {
            sign = p < 0 ? -1 : 1;
            break;
        }
    return sign * (std::abs(parts[0]) + std::abs(parts[1]) / 60 + std::abs(parts[2]) / 3600 +
                   std::abs(micro) / 3600000000.0);
}

// ---- the reader -----------------------------------------------------------------

IFCReader::IFCReader(const STEPFile& file, const IFCImportOptions& options_) : f(file), options(options_) {
    doc.units = Units::millimeters;
    doc.entities.clear();
    doc.elements.clear();
}

const std::unordered_set<std::string>& IFCReader::spatial() {
    static const std::unordered_set<std::string> names{
        "IFCPROJECT",        "IFCSITE",         "IFCBUILDING",         "IFCBUILDINGSTOREY",
        "IFCSPACE",          "IFCOPENINGELEMENT", "IFCOPENINGSTANDARDCASE", "IFCGRID",
        "IFCANNOTATION",     "IFCVIRTUALELEMENT", "IFCSPATIALZONE",      "IFCEXTERNALSPATIALELEMENT"};
    return names;
}

const StepEntity* IFCReader::e(const StepValue& value) const {
    const auto id = value.ref();
    return id ? f.find(*id) : nullptr;
}

const StepEntity* IFCReader::first(std::string_view type) const {
    const auto it = f.byType.find(type);
    if (it == f.byType.end() || it->second.empty()) return nullptr;
    return f.find(it->second.front());
}

void IFCReader::run() {
    readUnits();
    readProject();
    readSite();
    readMapConversion();

    std::unordered_set<std::int64_t> handled;
    const auto products = productList(handled);
    // The element converters and the mesh fallback take `products` in this
    // order; until they are part of the build every product is left out.
    (void)products;

    remapReferences();
    doc.currentLayer = "0";
}

void IFCReader::readProject() {
    const StepEntity* project = first("IFCPROJECT");
    if (!project) return;
    const StepValue& name = project->arg(2);
    if (name.kind == StepValue::Kind::string && !name.text.empty()) doc.info.name = name.text;
    const StepValue& description = project->arg(3);
    if (description.kind == StepValue::Kind::string) doc.info.number = description.text;
}

void IFCReader::readSite() {
    const StepEntity* site = first("IFCSITE");
    if (!site) return;
    if (const auto lat = ifcCompoundAngle(site->arg(9))) doc.info.latitude = *lat;
    if (const auto lon = ifcCompoundAngle(site->arg(10))) doc.info.longitude = *lon;
}

void IFCReader::readMapConversion() {
    const StepEntity* conversion = first("IFCMAPCONVERSION");
    if (!conversion) return;
    const StepEntity* crs = e(conversion->arg(1));
    if (!crs || crs->type != "IFCPROJECTEDCRS" || crs->arg(0).kind != StepValue::Kind::string) return;
    const auto system = GeoCRS::parse(crs->arg(0).text);
    if (!system || (system->kind != GeoCRS::Case::utm && system->kind != GeoCRS::Case::webMercator)) return;
    const auto eastings = conversion->arg(2).asDouble();
    const auto northings = conversion->arg(3).asDouble();
    if (!eastings || !northings) return;
    double unit = 1;
    if (const StepEntity* mapUnit = e(crs->arg(6)); mapUnit && mapUnit->type == "IFCSIUNIT") {
        const StepValue& prefix = mapUnit->arg(2);
        if (prefix.kind == StepValue::Kind::enumeration && prefix.text == "MILLI") unit = 0.001;
    }
    const auto [lon, lat] = system->toLonLat(*eastings * unit, *northings * unit);
    if (std::isfinite(lon) && std::isfinite(lat) && std::abs(lat) <= 90) {
        doc.info.latitude = lat;
        doc.info.longitude = lon;
    }
    if (const auto height = conversion->arg(4).asDouble()) doc.info.elevation = *height * unit;
    const double abscissa = conversion->arg(5).asDouble().value_or(1);
    const double ordinate = conversion->arg(6).asDouble().value_or(0);
    if (std::abs(ordinate) + std::abs(abscissa) > 1e-12)
        doc.info.northAngle = std::atan2(ordinate, abscissa) * -180 / std::numbers::pi;
    doc.setVariable("GEOCRS", system->description());
}

std::vector<const StepEntity*> IFCReader::productList(const std::unordered_set<std::int64_t>& handled) const {
    std::vector<const StepEntity*> out;
    for (const auto& [id, entity] : f.entities) {
        if (entity.args.size() < 7 || entity.args[0].kind != StepValue::Kind::string || handled.count(id)) continue;
        const StepEntity* place = e(entity.args[5]);
        if (!place || (place->type != "IFCLOCALPLACEMENT" && place->type != "IFCGRIDPLACEMENT")) continue;
        const StepEntity* shape = e(entity.args[6]);
        if (!shape || shape->type != "IFCPRODUCTDEFINITIONSHAPE") continue;
        out.push_back(&entity);
    }
    std::sort(out.begin(), out.end(), [](const StepEntity* a, const StepEntity* b) { return a->id < b->id; });
    return out;
}

void IFCReader::remapReferences() {
    std::map<std::string, std::int64_t> byTag;
    // Products in id order, so a tag two products share goes to the lower id.
    std::vector<std::pair<std::int64_t, std::int64_t>> made(elementOf.begin(), elementOf.end());
    std::sort(made.begin(), made.end());
    for (const auto& [productId, elementId] : made) {
        const StepEntity* product = f.find(productId);
        if (!product) continue;
        const StepValue& tag = product->arg(7);
        if (tag.kind != StepValue::Kind::string || tag.text.empty()) continue;
        const char* begin = tag.text.data() + (tag.text[0] == '+' ? 1 : 0);
        const char* end = tag.text.data() + tag.text.size();
        if (begin == end || *begin == '+') continue;
        std::int64_t parsed = 0;
        const auto r = std::from_chars(begin, end, parsed);
        if (r.ec != std::errc() || r.ptr != end) continue;
        byTag.emplace(tag.text, elementId);
    }
    if (byTag.empty()) return;
    static constexpr std::string_view kIdKeys[] = {"host", "rampGroup", "joinStart", "joinEnd", "attachTopTo", "attachBaseTo"};
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        const auto& props = doc.elements[i].props;
        if (std::none_of(std::begin(kIdKeys), std::end(kIdKeys),
                         [&](std::string_view k) { return props.count(std::string(k)) != 0; }))
            continue;
        auto& element = doc.elements.mut(i);
        for (const auto key : kIdKeys) {
            const auto it = element.props.find(std::string(key));
            if (it == element.props.end()) continue;
            const auto found = byTag.find(it->second);
            if (found == byTag.end()) element.props.erase(it);
            else it->second = std::to_string(found->second);
        }
    }
}

// ---- units, points and frames ---------------------------------------------------

double IFCReader::siFactor(const StepEntity& unit) const {
    const StepValue& prefix = unit.arg(2);
    if (prefix.kind != StepValue::Kind::enumeration) return 1;
    static const std::map<std::string, double, std::less<>> kPrefixes{
        {"EXA", 1e18},  {"PETA", 1e15}, {"TERA", 1e12}, {"GIGA", 1e9},  {"MEGA", 1e6},   {"KILO", 1000},
        {"HECTO", 100}, {"DECA", 10},   {"DECI", 0.1},  {"CENTI", 0.01}, {"MILLI", 0.001}, {"MICRO", 1e-6}};
    const auto it = kPrefixes.find(prefix.text);
    return it == kPrefixes.end() ? 1 : it->second;
}

void IFCReader::readUnits() {
    const StepEntity* project = first("IFCPROJECT");
    if (!project) return;
    const StepEntity* assignment = e(project->arg(8));
    if (!assignment || assignment->arg(0).kind != StepValue::Kind::list) return;
    constexpr double kDegree = 0.017453292519943295;
    for (const auto& member : assignment->arg(0).items) {
        const StepEntity* unit = e(member);
        if (!unit) continue;
        const StepValue& kindValue = unit->arg(1);
        if (kindValue.kind != StepValue::Kind::enumeration) continue;
        const std::string& kind = kindValue.text;
        if (unit->type == "IFCSIUNIT") {
            const double factor = siFactor(*unit);
            if (kind == "LENGTHUNIT") scale = 1000 * factor;
            else if (kind == "PLANEANGLEUNIT") angleScale = 1;
            else if (kind == "AREAUNIT") areaToM2 = factor * factor;
            else if (kind == "VOLUMEUNIT") volumeToM3 = factor * factor * factor;
            continue;
        }
        const bool converted = unit->type == "IFCCONVERSIONBASEDUNIT";
        const bool withOffset = unit->type == "IFCCONVERSIONBASEDUNITWITHOFFSET";
        if (!converted && !(withOffset && kind == "LENGTHUNIT")) continue;
        // The conversion factor: a measure with unit, its value and its unit's prefix.
        const StepEntity* measure = e(unit->arg(3));
        std::optional<double> value;
        double componentFactor = 1;
        if (measure) {
            value = measure->arg(0).asDouble();
            if (const StepEntity* component = e(measure->arg(1))) componentFactor = siFactor(*component);
        }
        const std::string name =
            unit->arg(2).kind == StepValue::Kind::string ? TextCase::upper(unit->arg(2).text) : std::string();
        if (kind == "AREAUNIT" || kind == "VOLUMEUNIT") {
            const bool area = kind == "AREAUNIT";
            const double power = area ? 2 : 3;
            std::optional<double>& target = area ? areaToM2 : volumeToM3;
            if (measure && value) target = *value * std::pow(componentFactor, power);
            else if (name.find("FOOT") != std::string::npos) target = area ? 0.09290304 : 0.028316846592;
        } else if (kind == "LENGTHUNIT") {
            if (measure) scale = 1000 * value.value_or(1) * componentFactor;
            else if (name.find("FOOT") != std::string::npos) scale = 304.8;
            else if (name.find("INCH") != std::string::npos) scale = 25.4;
        } else if (kind == "PLANEANGLEUNIT") {
            angleScale = measure ? value.value_or(kDegree) * componentFactor : kDegree;
        }
    }
}

std::optional<std::vector<double>> IFCReader::coords(const StepValue& value) const {
    if (value.kind != StepValue::Kind::list) return std::nullopt;
    std::vector<double> out;
    out.reserve(value.items.size());
    for (const auto& item : value.items)
        if (const auto d = item.asDouble()) out.push_back(*d);
    return out;
}

std::optional<Vec3> IFCReader::point3(const StepValue& value) const {
    const StepEntity* p = e(value);
    if (!p || p->type != "IFCCARTESIANPOINT") return std::nullopt;
    const auto c = coords(p->arg(0));
    if (!c || c->size() < 2) return std::nullopt;
    return Vec3{(*c)[0] * scale, (*c)[1] * scale, (c->size() > 2 ? (*c)[2] : 0) * scale};
}

std::optional<Vec3> IFCReader::dir3(const StepValue& value) const {
    const StepEntity* d = e(value);
    if (!d || d->type != "IFCDIRECTION") return std::nullopt;
    const auto c = coords(d->arg(0));
    if (!c || c->size() < 2) return std::nullopt;
    const Vec3 v{(*c)[0], (*c)[1], c->size() > 2 ? (*c)[2] : 0};
    // A NaN length fails this test too, so non-finite directions read as absent.
    if (!(v.length() > 1e-12)) return std::nullopt;
    return v.normalized();
}

Frame3 IFCReader::axisFrame(const StepValue& value) const {
    const StepEntity* a = e(value);
    if (!a) return Frame3::identity;
    if (a->type == "IFCAXIS2PLACEMENT3D") {
        const Vec3 o = point3(a->arg(0)).value_or(Vec3{0, 0, 0});
        const Vec3 z = dir3(a->arg(1)).value_or(Vec3{0, 0, 1});
        Vec3 r;
        if (const auto given = dir3(a->arg(2))) r = *given;
        else r = std::abs(z.z) > 0.999 ? Vec3{1, 0, 0} : Vec3{-z.y, z.x, 0};
        Vec3 x = (r - z * r.dot(z)).normalized();
        if (x.length() < 0.5) {
            const Vec3 fallback = std::abs(z.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
            x = (fallback - z * fallback.dot(z)).normalized();
        }
        const Vec3 y = z.cross(x).normalized();
        return {o, x, y, z};
    }
    if (a->type == "IFCAXIS2PLACEMENT2D") {
        const Vec3 o = point3(a->arg(0)).value_or(Vec3{0, 0, 0});
        Vec2 d{1, 0};
        if (const auto given = dir3(a->arg(1))) d = Vec2{given->x, given->y};
        d = d.normalized();
        const Vec3 x = d.length() < 0.5 ? Vec3{1, 0, 0} : Vec3{d.x, d.y, 0};
        return {o, x, {-x.y, x.x, 0}, {0, 0, 1}};
    }
    if (a->type == "IFCAXIS1PLACEMENT") {
        Frame3 frame;
        frame.o = point3(a->arg(0)).value_or(Vec3{0, 0, 0});
        return frame;
    }
    return Frame3::identity;
}

Frame3 IFCReader::placement(const StepValue& value) {
    const StepEntity* p = e(value);
    if (!p) return Frame3::identity;
    if (const auto cached = placementCache.find(p->id); cached != placementCache.end()) return cached->second;
    if (p->type != "IFCLOCALPLACEMENT") {
        placementCache[p->id] = Frame3::identity;
        return Frame3::identity;
    }
    // A chain that leads back here ends with the identity: no endless recursion.
    placementCache[p->id] = Frame3::identity;
    const StepValue& relativeTo = p->arg(0);
    const Frame3 parent = relativeTo.kind == StepValue::Kind::null ? Frame3::identity : placement(relativeTo);
    const Frame3 result = parent.compose(axisFrame(p->arg(1)));
    placementCache[p->id] = result;
    return result;
}

// ---- entry ----------------------------------------------------------------------

namespace IFCImporter {

IFCImportResult importFile(std::string_view text, const IFCImportOptions& options) {
    const STEPFile file = STEPParser::parse(text);
    if (!TextCase::upper(file.schema).starts_with("IFC") && !file.has("IFCPROJECT")) throw STEPError::notSTEP();
    IFCReader reader(file, options);
    reader.run();
    IFCImportResult result;
    result.doc = std::move(reader.doc);
    result.stats = std::move(reader.stats);
    result.warnings = std::move(reader.warnings);
    result.schema = file.schema;
    return result;
}

ZorvaDocument read(std::string_view text, const IFCImportOptions& options) {
    return importFile(text, options).doc;
}

void install() {
    FileImport::registerReader("ifc", [](const FileImport::ImportRequest& request) {
        IFCImportResult imported = importFile(FileImport::readText(request.file));
        FileImport::ImportResult result{std::move(imported.doc), imported.summary()};
        return result;
    });
}

}  // namespace IFCImporter
}  // namespace zorva

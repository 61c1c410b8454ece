#include "engine/Model/BuildingTypes.h"

#include "engine/Math/JsonCoding.h"

namespace zorva {

namespace {

// The only ply functions with a meaning of their own, matched case-sensitively.
constexpr std::string_view kFinish = "Finish";
constexpr std::string_view kStructure = "Structure";

double sumOfThicknesses(const std::vector<WallType::Ply>& plies) {
    double sum = 0;
    for (const auto& ply : plies) sum += ply.thickness;
    return sum;
}

}  // namespace

// ---- wall types --------------------------------------------------------------

double WallType::thickness() const { return sumOfThicknesses(plies); }

const std::vector<WallType>& WallType::library() {
    static const std::vector<WallType> table = {
        {"Generic 200", {{"Concrete", 200, "Structure"}}},
        {"Exterior Brick 365",
         {{"Plaster", 15, "Finish"}, {"Brick", 240, "Structure"}, {"Insulation", 100, "Thermal"}, {"Plaster", 10, "Finish"}}},
        {"Interior Partition 100", {{"Plaster", 12.5, "Finish"}, {"Insulation", 75, "Structure"}, {"Plaster", 12.5, "Finish"}}},
        {"Concrete 250", {{"Concrete", 250, "Structure"}}},
    };
    return table;
}

void hashAppend(Hasher& h, const WallType::Ply& v) {
    hashAppend(h, v.material);
    hashAppend(h, v.thickness);
    hashAppend(h, v.function);
}

void hashAppend(Hasher& h, const WallType& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.plies);
}

boost::json::value toJson(const WallType::Ply& v) {
    Json::ObjectWriter w;
    w.set("material", v.material).set("thickness", v.thickness).set("function", v.function);
    return w.take();
}

void fromJson(const boost::json::value& j, WallType::Ply& v) {
    Json::ObjectReader r(j);
    r.required("material", v.material);
    r.required("thickness", v.thickness);
    r.required("function", v.function);
}

boost::json::value toJson(const WallType& v) {
    Json::ObjectWriter w;
    w.set("name", v.name).set("plies", v.plies);
    return w.take();
}

void fromJson(const boost::json::value& j, WallType& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.required("plies", v.plies);
}

// ---- slab types --------------------------------------------------------------

double SlabType::thickness() const { return sumOfThicknesses(plies); }

double SlabType::finishThickness() const {
    double sum = 0;
    for (const auto& ply : plies) {
        if (ply.function != kFinish) break;
        sum += ply.thickness;
    }
    return sum;
}

double SlabType::structureThickness() const {
    double sum = 0;
    for (const auto& ply : plies)
        if (ply.function == kStructure) sum += ply.thickness;
    return sum;
}

std::vector<SlabType::Band> SlabType::bands() const {
    std::vector<Band> result;
    result.reserve(plies.size());
    double z = 0;
    for (const auto& ply : plies) {
        double bottom = z - ply.thickness;
        result.push_back({.ply = ply, .top = z, .bottom = bottom});
        z = bottom;
    }
    return result;
}

const std::vector<SlabType>& SlabType::library() {
    static const std::vector<SlabType> table = {
        {"Generic Floor 200", {{"Concrete", 200, "Structure"}}, "floor"},
        {"Floor Tiles on Screed 280",
         {{"Tiles", 10, "Finish"}, {"Concrete", 50, "Screed"}, {"Insulation", 20, "Thermal"}, {"Concrete", 200, "Structure"}},
         "floor"},
        {"Timber Floor on Concrete 245",
         {{"Wood", 20, "Finish"}, {"Insulation", 25, "Thermal"}, {"Concrete", 200, "Structure"}},
         "floor"},
        {"Warm Flat Roof 390",
         {{"Stone", 50, "Finish"}, {"Insulation", 140, "Thermal"}, {"Concrete", 200, "Structure"}},
         "roof"},
        {"Pitched Tiled Roof 300",
         {{"Roof Tiles", 40, "Finish"}, {"Wood", 60, "Membrane"}, {"Insulation", 180, "Thermal"}, {"Plaster", 20, "Ceiling"}},
         "roof"},
    };
    return table;
}

void hashAppend(Hasher& h, const SlabType& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.plies);
    hashAppend(h, v.usage);
}

boost::json::value toJson(const SlabType& v) {
    Json::ObjectWriter w;
    w.set("name", v.name).set("plies", v.plies).set("usage", v.usage);
    return w.take();
}

void fromJson(const boost::json::value& j, SlabType& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.orDefault("plies", v.plies, std::vector<WallType::Ply>{});
    r.orDefault("usage", v.usage, std::string("floor"));
}

// ---- view templates ----------------------------------------------------------

const std::vector<std::string>& ViewTemplate::keys() {
    static const std::vector<std::string> names = {
        "PHASE",          "PHASEFILTER",     "CUTPLANE",      "DETAILLEVEL",   "ELEVHIDDEN",       "DEPTHCUE",
        "ELEVFARCLIP",    "ELEVDIMS",        "VIEWANNOTATIONS", "WORKSETSHIDDEN", "DESIGNOPTIONVIEW", "MEPSYSTEMSHOW",
        "RCP",            "MEPCONNECTORS",   "ROOFSLOPEARROWS", "HPSCALE",       "VGCATEGORIES",     "VIEWFILTERS",
        "SECTIONPOCHE",   "SKETCHY",         "SILHOUETTES",   "VIEWSHADOWS",
    };
    return names;
}

const std::vector<ViewTemplate>& ViewTemplate::library() {
    static const std::vector<ViewTemplate> table = {
        {"Working Plan", {{"PHASEFILTER", "all"}, {"VIEWANNOTATIONS", "1"}}, {}},
        {"Presentation Plan",
         {{"PHASEFILTER", "complete"}, {"MEPCONNECTORS", "0"}, {"ROOFSLOPEARROWS", "0"}},
         {"A-AREA-PLAN", "S-GRID"}},
        {"Demolition Plan", {{"PHASEFILTER", "demolition"}}, {}},
        {"Construction Section", {{"ELEVHIDDEN", "1"}, {"DEPTHCUE", "0"}, {"ELEVDIMS", "1"}, {"DETAILLEVEL", "fine"}}, {}},
        {"Presentation Elevation",
         {{"ELEVHIDDEN", "0"}, {"DEPTHCUE", "1"}, {"ELEVDIMS", "0"}, {"VIEWANNOTATIONS", "0"}},
         {}},
    };
    return table;
}

void hashAppend(Hasher& h, const ViewTemplate& v) {
    hashAppend(h, v.name);
    hashAppend(h, v.settings);
    hashAppend(h, v.hiddenLayers);
}

boost::json::value toJson(const ViewTemplate& v) {
    Json::ObjectWriter w;
    w.set("name", v.name).set("settings", v.settings).set("hiddenLayers", v.hiddenLayers);
    return w.take();
}

void fromJson(const boost::json::value& j, ViewTemplate& v) {
    Json::ObjectReader r(j);
    r.required("name", v.name);
    r.orDefault("settings", v.settings, std::map<std::string, std::string>{});
    r.orDefault("hiddenLayers", v.hiddenLayers, std::vector<std::string>{});
}

}  // namespace zorva

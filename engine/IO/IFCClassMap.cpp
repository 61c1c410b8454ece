#include "engine/IO/IFCClassMap.h"

#include "engine/Math/TextCase.h"
#include "engine/Math/TextScan.h"
#include "engine/Model/Document.h"

#include <algorithm>

namespace zorva {

std::string IFCClassMapping::description() const {
    return predefinedType ? ifcClass + "." + *predefinedType : ifcClass;
}

namespace IFCClassMap {

const std::map<std::string, SupportedClass>& supported() {
    static const std::map<std::string, SupportedClass> rows = [] {
        const std::vector<SupportedClass> list = {
            {"IfcFurniture", {"CHAIR", "TABLE", "DESK", "BED", "FILECABINET", "SHELF", "SOFA"}, "Pset_FurnitureTypeCommon"},
            {"IfcSanitaryTerminal",
             {"BATH", "BIDET", "CISTERN", "SHOWER", "SINK", "SANITARYFOUNTAIN", "TOILETPAN", "URINAL", "WASHHANDBASIN",
              "WCSEAT"},
             "Pset_SanitaryTerminalTypeCommon"},
            {"IfcLightFixture", {"POINTSOURCE", "DIRECTIONSOURCE", "SECURITYLIGHTING"}, "Pset_LightFixtureTypeCommon"},
            {"IfcElectricAppliance",
             {"DISHWASHER", "ELECTRICCOOKER", "FREESTANDINGELECTRICHEATER", "FREESTANDINGFAN",
              "FREESTANDINGWATERHEATER", "FREESTANDINGWATERCOOLER", "FREEZER", "FRIDGE_FREEZER", "HANDDRYER",
              "KITCHENMACHINE", "MICROWAVE", "PHOTOCOPIER", "REFRIGERATOR", "TUMBLEDRYER", "VENDINGMACHINE",
              "WASHINGMACHINE"},
             "Pset_ElectricApplianceTypeCommon"},
            {"IfcGeographicElement", {"TERRAIN"}, "Pset_GeographicElementCommon"},
            {"IfcShadingDevice", {"JALOUSIE", "SHUTTER", "AWNING"}, "Pset_ShadingDeviceCommon"},
            {"IfcChimney", {}, "Pset_ChimneyCommon"},
            {"IfcMember",
             {"BRACE", "CHORD", "COLLAR", "MEMBER", "MULLION", "PLATE", "POST", "PURLIN", "RAFTER", "STRINGER", "STRUT",
              "STUD"},
             "Pset_MemberCommon"},
            {"IfcPlate", {"CURTAIN_PANEL", "SHEET"}, "Pset_PlateCommon"},
            {"IfcCovering",
             {"CEILING", "FLOORING", "CLADDING", "ROOFING", "MOLDING", "SKIRTINGBOARD", "INSULATION", "MEMBRANE",
              "SLEEVING", "WRAPPING"},
             "Pset_CoveringCommon"},
            {"IfcRailing", {"HANDRAIL", "GUARDRAIL", "BALUSTRADE"}, "Pset_RailingCommon"},
            {"IfcTransportElement", {"ELEVATOR", "ESCALATOR", "MOVINGWALKWAY", "CRANEWAY", "LIFTINGGEAR"},
             "Pset_TransportElementCommon"},
            {"IfcDiscreteAccessory", {"ANCHORPLATE", "BRACKET", "SHOE"}, "Pset_DiscreteAccessoryCommon"},
            {"IfcBuildingElementProxy", {"COMPLEX", "ELEMENT", "PARTIAL", "PROVISIONFORVOID", "PROVISIONFORSPACE"},
             "Pset_BuildingElementProxyCommon"},
        };
        std::map<std::string, SupportedClass> m;
        for (const auto& row : list) m.emplace(TextCase::upper(row.name), row);
        return m;
    }();
    return rows;
}

const std::vector<std::pair<std::string, std::string>>& defaults() {
    static const std::vector<std::pair<std::string, std::string>> rows = {
        {"plumbing", "IfcSanitaryTerminal"}, {"sanitary", "IfcSanitaryTerminal"}, {"bathroom", "IfcSanitaryTerminal"},
        {"lighting", "IfcLightFixture"},     {"light", "IfcLightFixture"},        {"appliance", "IfcElectricAppliance"},
        {"appliances", "IfcElectricAppliance"}, {"planting", "IfcGeographicElement"},
        {"tree", "IfcGeographicElement"},    {"vegetation", "IfcGeographicElement"},
        {"elevator", "IfcTransportElement"}, {"lift", "IfcTransportElement"},
    };
    return rows;
}

std::optional<IFCClassMapping> parse(std::string_view text) {
    text = trimBlanks(text);
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == '.' || c == '/' || c == ':') {
            if (!piece.empty()) pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    if (pieces.empty()) return std::nullopt;
    std::string cls = TextCase::upper(pieces[0]);
    if (cls.compare(0, 3, "IFC") != 0) cls = "IFC" + cls;
    const auto row = supported().find(cls);
    if (row == supported().end()) return std::nullopt;
    IFCClassMapping mapping{row->second.name, std::nullopt};
    if (pieces.size() > 1) {
        std::string type = TextCase::upper(pieces[1]);
        const auto first = type.find_first_not_of(" .");
        type = first == std::string::npos ? std::string() : type.substr(first, type.find_last_not_of(" .") - first + 1);
        if (!type.empty() && type != "NOTDEFINED") mapping.predefinedType = type;
    }
    return mapping;
}

std::optional<IFCClassMapping> resolve(const BIMElement& element, const ZorvaDocument& doc) {
    for (const char* key : {"IfcExportAs", "IFCExportAs", "ifcExportAs", "ifcClass"})
        if (auto it = element.props.find(key); it != element.props.end())
            if (auto m = parse(it->second)) return m;
    const auto* component = std::get_if<ComponentGeom>(&element.geometry.value);
    if (component)
        if (auto v = doc.variable(std::string(variablePrefix) + component->category))
            if (auto m = parse(*v)) return m;
    if (auto v = doc.variable(std::string(variablePrefix) + element.typeName()))
        if (auto m = parse(*v)) return m;
    if (!component) return std::nullopt;
    const std::string category = TextCase::lower(component->category);
    for (const auto& [word, cls] : defaults())
        if (category == word) return parse(cls);
    for (const auto& [word, cls] : defaults())
        if (category.find(word) != std::string::npos) return parse(cls);
    return std::nullopt;
}

Literal literal(const IFCClassMapping& mapping) {
    Literal out;
    out.entity = TextCase::upper(mapping.ifcClass);
    if (!mapping.predefinedType) {
        out.pdt = ".NOTDEFINED.";
        return out;
    }
    const auto row = supported().find(out.entity);
    const bool known = row != supported().end() &&
                       std::find(row->second.types.begin(), row->second.types.end(), *mapping.predefinedType) !=
                           row->second.types.end();
    if (known) {
        out.pdt = "." + *mapping.predefinedType + ".";
    } else {
        out.pdt = ".USERDEFINED.";
        out.objectType = mapping.predefinedType;
    }
    return out;
}

std::map<std::string, IFCClassMapping> table(const ZorvaDocument& doc) {
    std::map<std::string, IFCClassMapping> out;
    for (const auto& [name, value] : *doc.variables)
        if (name.compare(0, variablePrefix.size(), variablePrefix) == 0)
            if (auto m = parse(value)) out.emplace(name.substr(variablePrefix.size()), *m);
    return out;
}

}  // namespace IFCClassMap
}  // namespace zorva

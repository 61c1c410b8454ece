#pragma once
// Which IFC class and predefined type an element without a fixed IFC entity
// of its own gets (components, and roofs, stairs, railings and curtain walls
// when mapped): the element's props "IfcExportAs"/"ifcClass", then the
// drawing's map (variables "IFCMAP:<category or kind word>"), then built-in
// defaults by component category. Only supported classes are ever produced.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;
struct BIMElement;

struct IFCClassMapping {
    std::string ifcClass;  // as the supported table writes it, e.g. IfcSanitaryTerminal
    std::optional<std::string> predefinedType;  // upper case, no dots

    // "IfcClass" or "IfcClass.TYPE": what IFCMAP stores and parse() reads back.
    std::string description() const;

    friend bool operator==(const IFCClassMapping&, const IFCClassMapping&) = default;
};

namespace IFCClassMap {

struct SupportedClass {
    std::string name;                // mixed case
    std::vector<std::string> types;  // predefined types accepted as such
    std::string pset;                // the common property set written with it
};

inline constexpr std::string_view variablePrefix = "IFCMAP:";

// Keyed by the upper-case entity name; 14 rows.
const std::map<std::string, SupportedClass>& supported();
// Lower-case category word to class name, in table order; 12 rows.
const std::vector<std::pair<std::string, std::string>>& defaults();

// "IfcSanitaryTerminal.WASHHANDBASIN", "sanitaryterminal/washhandbasin",
// "IFCSANITARYTERMINAL:WashHandBasin"...; nothing for an unsupported class.
std::optional<IFCClassMapping> parse(std::string_view text);
std::optional<IFCClassMapping> resolve(const BIMElement& element, const ZorvaDocument& doc);

struct Literal {
    std::string entity;  // upper case
    std::string pdt;     // with its dots: .CHAIR., .USERDEFINED., .NOTDEFINED.
    std::optional<std::string> objectType;
};
Literal literal(const IFCClassMapping& mapping);

// The drawing's map: every "IFCMAP:" variable whose value parses, by the
// name after the prefix.
std::map<std::string, IFCClassMapping> table(const ZorvaDocument& doc);

}  // namespace IFCClassMap
}  // namespace zorva

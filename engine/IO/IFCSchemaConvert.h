#pragma once
// IFC4 instance lines rewritten for the IFC2X3 schema, line by line on the
// text: entity names changed, attribute lists cut or padded to the IFC2X3
// counts, the map conversion dropped, quantity sets renamed, a presentation
// style assignment created per distinct styles list of a styled item, and
// "Pset_" sets checked against the IFC2X3 templates. No state between calls.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::IFCSchemaConvert {

// The IFC2X3 template of a property set: its property names, or nothing
// when IFC2X3 has no set of that name. Until the template table is part of
// the build the hook is empty and "Pset_" sets pass unchanged.
using PsetLookup = std::function<std::optional<std::set<std::string>>(std::string_view setName)>;
PsetLookup& ifc2x3Psets();

// The IFC2X3 lines in input order; dropped lines left out, created lines
// numbered from `nextId` (above every id in `lines`) and inserted before
// their first user. Never fails; a line it cannot read is copied unchanged.
std::vector<std::string> toIFC2X3(const std::vector<std::string>& lines, std::int64_t nextId);

// The top-level attributes of the text between an instance's parentheses;
// quoted texts and nested lists stay whole. Never trimmed; "" gives {""}.
std::vector<std::string> splitArgs(std::string_view text);

}  // namespace zorva::IFCSchemaConvert

#pragma once
// Formulas of door and window types: "height" = "width * 2.1", a custom
// "leaf" = "(width - framewidth * 2) / 2". Formulas are evaluated in
// dependency order by the command-line calculator, each identifier replaced by
// its value in parentheses, and the results are written back into the type.
// Every failing formula gives one error text; the others still compute.

#include "engine/Model/OpeningTypes.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::TypeFormulas {

// The calculator's function and constant names, never identifiers.
const std::set<std::string, std::less<>>& functions();

// Lower-cased identifiers in order of first appearance; numbers ("2.5",
// "1e3", "2x") and calculator names are left out.
std::vector<std::string> identifiers(std::string_view formula);

struct Evaluation {
    std::map<std::string, double> values;  // lower-cased name: given values not overridden, and results
    std::vector<std::string> errors;

    friend bool operator==(const Evaluation&, const Evaluation&) = default;
};

// Formula name to text, evaluated over the given values. A formula replaces
// a given value of the same name; blank formulas are ignored.
Evaluation evaluate(const std::map<std::string, std::string>& formulas, const std::map<std::string, double>& values);

// The type with its formulas worked in; a type without formulas comes back
// unchanged. The argument is not changed.
OpeningTypeResolution resolve(const OpeningType& type);

}  // namespace zorva::TypeFormulas

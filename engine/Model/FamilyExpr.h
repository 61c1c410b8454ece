#pragma once
// The family expression language and parameter resolution.
//
// Family texts (parameter values and formulas, form sizes, profile points,
// visibility conditions) are small arithmetic expressions over named numbers:
// "Width/2 + max(Depth, 10)", "if(Glazed == yes, 1, 0)". Evaluation yields one
// finite number or nothing; it never reports a reason, so callers word their
// own messages. Resolution combines a definition's values, a type, instance
// overrides and formulas into one number per numeric parameter.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct FamilyDefinition;

namespace FamilyExpr {

// The value of an expression, or nothing when the text is invalid, names an
// unknown variable or function, nests deeper than the parser allows, or the
// result is not finite. Variable names match without regard to case.
std::optional<double> evaluate(std::string_view text, const std::map<std::string, double>& variables = {});

// The variable names the text uses, lower-cased, first appearance first,
// without duplicates; function names, numbers and the constants and word
// operators are left out. It does not check the syntax.
std::vector<std::string> identifiers(std::string_view text);

struct Resolution {
    std::map<std::string, double> values;       // lower-cased parameter (and extra) name to number
    std::map<std::string, std::string> text;    // lower-cased name to value, for the text kinds
    std::vector<std::string> errors;            // one line per problem, in the order found

    friend bool operator==(const Resolution&, const Resolution&) = default;
};

// Values in four layers: the definition's own value, then the named type's
// value, then the overrides; a non-blank formula beats all three. Formulas
// are ordered by the names they use; `extra` supplies host numbers formulas
// may name. Problems become lines in `errors` and leave the parameter at 0
// before the final rounding and clamping; nothing throws.
Resolution resolve(const FamilyDefinition& definition, const std::map<std::string, std::string>& overrides,
                   const std::optional<std::string>& type, const std::map<std::string, double>& extra = {});

}  // namespace FamilyExpr
}  // namespace zorva

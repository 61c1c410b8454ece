#pragma once
// The document's global parameters as numbers: the rows of
// `ZorvaDocument::globalParameters` resolved like the parameters of a family
// (values, formulas in dependency order, minimum and maximum), with no type,
// no overrides and no host values. Family evaluations start from them.

#include <map>
#include <string>

namespace zorva {

struct ZorvaDocument;

namespace GlobalParameters {

// Lower-cased name to value; empty when the document has none. Rows whose
// value or formula does not evaluate count as 0, as in a family.
std::map<std::string, double> values(const ZorvaDocument& doc);

}  // namespace GlobalParameters
}  // namespace zorva

#include "engine/Model/GlobalParameters.h"

#include "engine/Model/Document.h"
#include "engine/Model/Families.h"
#include "engine/Model/FamilyExpr.h"

namespace zorva::GlobalParameters {

std::map<std::string, double> values(const ZorvaDocument& doc) {
    if (doc.globalParameters.empty()) return {};
    FamilyDefinition holder;
    holder.parameters = *doc.globalParameters;
    return FamilyExpr::resolve(holder, {}, std::nullopt, {}).values;
}

}  // namespace zorva::GlobalParameters

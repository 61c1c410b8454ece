#include "engine/Drafting/AnnotationUpdaters.h"

#include "engine/Commands/AnnotatePlacement.h"
#include "engine/Drafting/AssociativeMarks.h"
#include "engine/Drafting/DocumentUpdaters.h"
#include "engine/Drafting/Fields.h"
#include "engine/Drafting/TableFormulas.h"

namespace zorva::AnnotationUpdaters {

void install() {
    UpdaterTable& slots = DocumentUpdaters::table();
    // After an edit, every field text is refreshed except its dates.
    slots.fields = [](ZorvaDocument& doc) { return Fields::updateAll(doc, std::nullopt, false); };
    slots.tableFormulas = [](ZorvaDocument& doc) { return TableFormulas::updateAll(doc); };
    slots.associativeMarks = [](ZorvaDocument& doc) { return AssociativeMarks::updateAll(doc); };
    AnnotateCommands::fieldUpdater() = [](ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& ids,
                                          bool isVolatile) { return Fields::updateAll(doc, ids, isVolatile); };
}

}  // namespace zorva::AnnotationUpdaters

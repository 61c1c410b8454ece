#include "engine/Commands/AnnotationUpdaters.h"

#include "engine/Commands/AnnotatePlacement.h"
#include "engine/Commands/DimOverrides.h"
#include "engine/Commands/EditorServices.h"
#include "engine/Drafting/AssociativeDimensions.h"
#include "engine/Drafting/AnnotativeText.h"
#include "engine/Drafting/AssociativeHatch.h"
#include "engine/Drafting/AssociativeMarks.h"
#include "engine/Drafting/DimensionBreaks.h"
#include "engine/Drafting/DocumentUpdaters.h"
#include "engine/Drafting/EqualityDimensions.h"
#include "engine/Drafting/Fields.h"
#include "engine/Drafting/TableFormulas.h"
#include "engine/Model/Document.h"

namespace zorva::AnnotationUpdaters {

void install() {
    UpdaterTable& slots = DocumentUpdaters::table();
    // After an edit, every field text is refreshed except its dates.
    slots.fields = [](ZorvaDocument& doc) { return Fields::updateAll(doc, std::nullopt, false); };
    slots.annotative = [](ZorvaDocument& doc) { return Annotative::updateAll(doc); };
    slots.tableFormulas = [](ZorvaDocument& doc) { return TableFormulas::updateAll(doc); };
    slots.associativeMarks = [](ZorvaDocument& doc) { return AssociativeMarks::updateAll(doc); };
    slots.associativeHatch = [](ZorvaDocument& doc) { return AssociativeHatch::updateAll(doc); };
    slots.equalityDimensions = [](ZorvaDocument& doc) { return EqualityDimensions::updateAll(doc); };
    slots.dimAssociation = [](ZorvaDocument& doc) { return DimAssociation::updateAll(doc); };
    slots.leaderAssociation = [](ZorvaDocument& doc) { return LeaderAssociation::updateAll(doc); };
    slots.dimOverrides = [](ZorvaDocument& doc) { return DimOverrides::updateAll(doc); };
    slots.dimBreaks = [](ZorvaDocument& doc) { return DimBreaks::updateAll(doc); };
    editorServices().associateDimension = [](Entity& e, const ZorvaDocument& doc, double tol) {
        return DimAssociation::associate(e, doc, tol);
    };
    editorServices().associateLeader = [](Entity& e, const ZorvaDocument& doc, double tol) {
        return LeaderAssociation::associate(e, doc, tol);
    };
    editorServices().anyAnnotativeStyle = [](const ZorvaDocument& doc) { return AnnotativeText::anyStyle(doc); };
    editorServices().applyAnnotativeToNew = [](ZorvaDocument& doc, const ZorvaDocument& before) {
        std::set<std::int64_t> old;
        for (const Entity& e : before.entities) old.insert(e.id);
        return AnnotativeText::applyToNew(doc, old);
    };
    AnnotateCommands::fieldUpdater() = [](ZorvaDocument& doc, const std::optional<std::set<std::int64_t>>& ids,
                                          bool isVolatile) { return Fields::updateAll(doc, ids, isVolatile); };
}

}  // namespace zorva::AnnotationUpdaters

#pragma once
// Fills the annotation slots of the document updater pipeline (field texts,
// table formulas, centre marks) and the editor's field-refresh hook. Called
// once by EngineStartup::install.

namespace zorva::AnnotationUpdaters {

void install();

}  // namespace zorva::AnnotationUpdaters

#pragma once
// Fills the annotation slots of the document updater pipeline (field texts,
// annotative heights, table formulas, centre marks, associative hatches,
// path arrays),
// the editor's field refresh and the annotative treatment of new texts.
// Called once by EngineStartup::install.

namespace zorva::AnnotationUpdaters {

void install();

}  // namespace zorva::AnnotationUpdaters

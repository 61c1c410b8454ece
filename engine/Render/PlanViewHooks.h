#pragma once
// Connects the plan-view services of this folder to the draw list's hooks:
// view range and plan regions, category and filter overrides, the underlay
// of another level, revealed hidden objects and the view template's copy.

namespace zorva::PlanViewHooks {

// Fills the hooks; calling it again changes nothing.
void install();

}  // namespace zorva::PlanViewHooks

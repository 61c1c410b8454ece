#pragma once
// The collaboration and lifecycle command group: VERSIONS, RECOVER,
// RECOVERYFILES, JOURNAL, MODELMERGE, STANDARDS, IFCOPTIONS, IFCMAP, PLUGINS,
// SCRIPT2JS and GITVERSION (the rows without their work yet say so), then
// PDFIMPORT and PDFMARKUPS, then the point-cloud commands (POINTCLOUDVIEW,
// PCPLANE, SCANTOBIM), which live in engine/Analysis and are handed in at
// start-up. The import and export group places it before the signature
// commands.

#include "engine/Commands/CommandDef.h"

#include <functional>
#include <vector>

namespace zorva::CollabCommands {

CommandDef versions();
CommandDef recover();
CommandDef drawingRecovery();  // RECOVERYFILES
CommandDef journal();
CommandDef modelMerge();
CommandDef standards();
CommandDef ifcOptions();
CommandDef ifcMap();
CommandDef plugins();
CommandDef scriptToJS();  // SCRIPT2JS
CommandDef gitVersions();  // GITVERSION

std::vector<CommandDef> all();

// The point-cloud commands' slot; set at start-up only, before the shared
// registry is filled. An empty slot adds nothing.
void setPointCloudCommands(std::function<std::vector<CommandDef>()> source);

}  // namespace zorva::CollabCommands

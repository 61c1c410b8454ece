#pragma once
// DWGIN, DWGOUT and DWGCONVERTER: DWG files through the installed converter
// (DWGConverter.h) and the drawing's choice of converter.

#include "engine/Commands/Editor.h"

namespace zorva::ExchangeCommands {

CommandDef dwgIn();
CommandDef dwgOut();
CommandDef dwgConverter();

}  // namespace zorva::ExchangeCommands

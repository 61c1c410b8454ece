#pragma once
// What the exchange commands share: adding a batch of new entities with
// fresh ids, turning a reader's failure into a command error, and the
// millimetres per unit word of their unit prompts.

#include "engine/Commands/Editor.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zorva::ExchangeCommands {

// Each entity's layer is made sure of, then it takes the next free id and is
// appended; the new ids become the selection and come back in input order.
std::vector<std::int64_t> addEntities(Editor& editor, std::vector<Entity> entities);

// A command error passes as it is; any other error becomes "Cannot read
// <file name>: <reason>".
CommandError fail(const std::filesystem::path& file, const std::exception& error);

// "Meters", "Centimeters", "Millimeters", "Inches", "Feet" (exact keys) to
// millimetres per unit.
const std::map<std::string, double>& mmPer();

}  // namespace zorva::ExchangeCommands

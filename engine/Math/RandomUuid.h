#pragma once
// Random (version 4) UUIDs in their standard lower-case text form, for ids
// that must never repeat: markup ids, file guids, temporary folder names.

#include <string>

namespace zorva {

std::string randomUuid();

}  // namespace zorva

#pragma once
// The system-variable monitor: the names a user watches are kept in the
// drawing (SYSMONVARS, ";"-separated, upper case), and after every command
// the editor reports each watched variable whose text changed, unless
// SYSMONNOTIFY holds exactly "0". The monitor holds no state of its own.

#include "engine/Commands/EditorServices.h"

#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace SysVarMonitor {

inline constexpr std::string_view listVariable = "SYSMONVARS";
inline constexpr std::string_view notifyVariable = "SYSMONNOTIFY";

// The watched names in stored order, trimmed and upper-cased; empty pieces dropped.
std::vector<std::string> watched(const ZorvaDocument& doc);
// Stores the names upper-cased, each once, in order; no names removes the list.
void setWatched(const std::vector<std::string>& names, ZorvaDocument& doc);
// The watched names of both documents, sorted, whose values differ as
// texts; a missing variable reads as its catalogue default, else "".
std::vector<SysVarChange> changes(const ZorvaDocument& before, const ZorvaDocument& after);

}  // namespace SysVarMonitor
}  // namespace zorva

#pragma once
// The agent server's analysis and batch tools (take-off, cost estimate, room
// schedule, clash test, model check, sun position, batch runs) and the
// hand-over of every other tool name to the agent toolkit. The rows and the
// fallback are declared with the server (cli/McpServer.h); the helpers here
// are the parts that need no analysis engine.

#include <cstdint>
#include <optional>
#include <string>

namespace zorva::McpAnalysisTools {

// Seconds since 1970-01-01T00:00:00Z of an ISO 8601 date and time: with a
// zone ("Z" or "+hh:mm"/"-hh:mm", also without the colon), or without one,
// taken as UTC. Fractions of a second are allowed. Nothing for any other text,
// out-of-range fields included (month 13, 24:00:01, February 30).
std::optional<std::int64_t> parseIsoDateTime(const std::string& text);

}  // namespace zorva::McpAnalysisTools

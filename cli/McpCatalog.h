#pragma once
// The tool definitions the agent server publishes: name, title, description
// and input schema of each tool, in the order of "tools/list".

#include <boost/json/fwd.hpp>

#include <string>
#include <vector>

namespace zorva::McpCatalog {

// The server's own tool definitions without run_batch, in published order.
boost::json::array baseTools();
// The definition of run_batch, which always closes the published list.
const boost::json::value& batchTool();
// The whole published list: the own tools, the agent toolkit's read-only and
// document-changing tools (none until that toolkit is built), then run_batch.
boost::json::array publishedTools();

// The formats `export` offers, in the order of its enumeration.
const std::vector<std::string>& exportFormats();

}  // namespace zorva::McpCatalog

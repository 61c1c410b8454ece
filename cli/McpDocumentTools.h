#pragma once
// The agent server's document tools: run command lines, read the document and
// lists of its objects, add, change and delete objects, save, export and
// import files, list commands and undo. Every edit an agent makes outside a
// command is one undo step labelled "Agent ..." and leaves the document
// untouched when it fails.
//
// The rows are registered by the server (McpServer.h declares
// McpDocumentTools::rows()).

#include "cli/McpServer.h"

#include <stdexcept>
#include <string>

namespace zorva {

// A failure of the command-line tool itself (a missing argument, no file to
// save to); what() is the text the agent or user sees.
class CliError : public std::runtime_error {
public:
    explicit CliError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

namespace McpDocumentTools {

// run_command returns at most this many log lines unless "maxLines" says otherwise.
inline constexpr std::int64_t kDefaultMaxLines = 500;

}  // namespace McpDocumentTools
}  // namespace zorva

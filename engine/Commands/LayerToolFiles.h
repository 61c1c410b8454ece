#pragma once
// The text-file routines the layer tools share with the settings commands
// (layer-state files, line-type files). They live below the file commands so
// that commands of any set may read and write such files.

#include <filesystem>
#include <string>
#include <string_view>

namespace zorva::LayerToolCommands {

// A typed file name as an absolute path: a leading "~" is the home folder and
// a relative path is taken from the working folder.
std::filesystem::path absoluteFilePath(std::string_view typed);

// The whole file as text. A leading "~" is the home folder and a relative
// path is taken from the working folder; a failure throws the command error
// "Cannot read <absolute path>.".
std::string readFile(std::string_view path);
// Writes the text atomically (through a temporary file beside the target)
// and returns the absolute path written; a failure throws "Cannot write
// <absolute path>.".
std::string writeFile(std::string_view path, std::string_view text);

}  // namespace zorva::LayerToolCommands

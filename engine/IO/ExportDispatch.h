#pragma once
// Writing a whole document in a format named by a word ("step", "3mf",
// "hpgl", "svglayers"...). Like the import side, the dispatch is a table of
// format words: every word the system knows has a row, a row whose writer is
// not part of this build answers with FormatUnavailable ("STEP export is not
// available yet"), and a format module fills its row with registerExporter
// at start-up. Words no row knows are declined: exportDocument returns false
// and writes nothing.
//
// DocumentIO::write (DocumentIO.h) is the usual entry: it handles the native
// forms and a few plan and schedule outputs itself and hands every other word
// to this dispatch.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace FileImport {

// The export words offered to users, 37 in a fixed order. The dispatch knows
// further synonyms ("usd", "r12", "dxf2018", "htm", "brp", "cnc"...).
const std::vector<std::string>& exportFormats();

// Writes `doc` to `target` in the format of `word` (lower-case, the word that
// chose the writer). A writer writes atomically (AtomicWrite) and throws on
// failure, leaving an existing target unchanged.
using Exporter = std::function<void(const ZorvaDocument& doc, const std::filesystem::path& target,
                                    const std::string& word)>;

// Puts `exporter` in the row of `word` (any case), replacing what was
// there; a word without a row gets one. Call at start-up.
void registerExporter(const std::string& word, Exporter exporter);
// True when `word` (any case) has a writer in this build.
bool hasExporter(std::string_view word);

// Writes the document in the format of `format` (compared lower-cased).
// Returns false, writing nothing, for a word no row knows; throws
// FormatUnavailable for a known format without a writer, and the writer's
// errors unchanged.
bool exportDocument(const ZorvaDocument& doc, const std::filesystem::path& target, std::string_view format);

// ASCII-only formats (HP-GL, IGES): writes `text` atomically, or throws
// "Cannot write <path>: the text holds a character outside ASCII" and writes
// nothing.
void writeAscii(const std::filesystem::path& target, std::string_view text);

}  // namespace FileImport
}  // namespace zorva

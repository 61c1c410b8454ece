#pragma once
// The one way in for every importable file: FileImport::load turns a file of
// any supported format into a new document and a one-line summary
// ("12 entities, 3 blocks"). It owns no format: it asks format() for the
// word, finds the reader registered for that word and runs it.
//
// The dispatch is a table of format words. Every word the system knows has a
// row; a row whose reader is not part of this build answers with
// FormatUnavailable ("DXF import is not available yet"). A format module
// fills its row by calling registerReader once at start-up (from
// EngineStartup::install()); the dispatcher itself never changes.
//
// Readers that produce entities rather than a whole document hand them to
// wrapEntities, which builds the document every such import gets.

#include "engine/Math/Vector.h"
#include "engine/Model/Document.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::FileImport {

struct ImportResult {
    ZorvaDocument document;
    std::string summary;  // "12 entities, 3 blocks": the caller shows it
};

// What a reader is given. The reference is the document the content is
// meant for (a new document when a file is opened on its own); readers only
// read it: its units, levels and variables (DWGCONVERTER, LAZCONVERTER...).
struct ImportRequest {
    std::filesystem::path file;
    std::string word;  // the detected format word that chose the reader
    const ZorvaDocument& reference;
};

// Reads the whole file into a new document, or throws; a reader leaves
// nothing behind when it fails.
using Reader = std::function<ImportResult(const ImportRequest&)>;

// Puts `reader` in the row of `word` (any case), replacing what was there.
// A word without a row gets one. Call at start-up, before any import.
void registerReader(const std::string& word, Reader reader);
// True when `word` (any case) has a reader in this build.
bool hasReader(std::string_view word);
// The display name of a known word's format ("DXF", "IfcZIP"), or nothing.
std::optional<std::string> formatName(std::string_view word);

// Reads `file` with the reader of format(file, format). Throws
// ImportError::unsupported for a word no row knows, FormatUnavailable for a
// known format whose reader is missing, and the reader's own errors
// unchanged. `reference` is never changed.
ImportResult load(const std::filesystem::path& file, const std::optional<std::string>& format,
                  const ZorvaDocument& reference);

// ---- building blocks of the readers ------------------------------------------

// Millimetres per drawing unit of a document (1, 10, 1000, 25.4, 304.8).
double unitFactor(const ZorvaDocument& doc);

// A new document holding exactly `entities` (ids 1, 2, 3... in list order,
// each entity's layer made sure of), the reference's levels and no building
// elements. `native`: the entities are in the reference's drawing units and
// the document takes them; otherwise they are in millimetres.
ZorvaDocument wrapEntities(std::vector<Entity> entities, bool native, const ZorvaDocument& reference);

// Imported materials into a document: one whose name matches a row without
// regard to case replaces that row, any other is appended, in order.
void mergeMaterials(ZorvaDocument& doc, const std::vector<Material>& materials);

// ---- importing into an open drawing ------------------------------------------

// What a merge added to the target.
struct MergeResult {
    std::vector<std::int64_t> entityIDs;
    std::vector<std::int64_t> elementIDs;
    std::vector<std::string> addedLevels;

    friend bool operator==(const MergeResult&, const MergeResult&) = default;
};

// Merges `source` into `target` with fresh ids and rows added by name,
// geometry scaled about the origin by `scale` and then moved by `offset`.
using Merger = std::function<MergeResult(const ZorvaDocument& source, ZorvaDocument& target, Vec2 offset,
                                         double scale)>;
// The document-merge service registers itself here at start-up.
void registerMerger(Merger merger);

struct ImportedFile {
    MergeResult merge;
    std::string summary;
};

// Loads `file` with `target` as the reference and merges the result into it,
// scaled from the loaded document's units to the target's. Throws what load
// throws, and "Merging an imported drawing is not available yet" without a
// merge service; `target` is unchanged whenever it throws.
ImportedFile importFile(const std::filesystem::path& file, ZorvaDocument& target,
                        const std::optional<std::string>& format, Vec2 offset = {});

}  // namespace zorva::FileImport

#pragma once
// IFC import: the whole text of an IFC file (IFC2X3, IFC4, IFC4X3; IfcZIP
// and ifcXML already turned into STEP text) becomes a new document. The work
// is done by one IFCReader (IFCReader.h) per import; this is its door, with
// the options and the result and its one-line summary.
//
// Once a file is accepted nothing fails: unreadable data falls back to
// defaults or is skipped, so the only errors are STEPError's.

#include "engine/Model/Document.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct IFCImportOptions {
    // False: only the system's own property set becomes element props.
    bool importPropertySets = true;
    // True: a product no converter rebuilt comes in as a mesh solid.
    bool meshUnsupported = true;
};

struct IFCImportResult {
    ZorvaDocument doc;
    std::map<std::string, int> stats;  // items made per kind key; every count at least 1
    std::vector<std::string> warnings;
    std::string schema;  // FILE_SCHEMA as written; empty when none

    // "IFC (IFC4): 2 door, 1 slab, 12 wall", keys in code-point order;
    // "IFC (unknown schema): nothing imported" and the like.
    std::string summary() const;
};

namespace IFCImporter {

// Throws STEPError: the parser's syntax error unchanged, or notSTEP for a
// readable file that is neither of an IFC schema nor holds an IFCPROJECT.
IFCImportResult importFile(std::string_view text, const IFCImportOptions& options = {});
// importFile's document.
ZorvaDocument read(std::string_view text, const IFCImportOptions& options = {});

// Fills the "ifc" row of the import dispatch.
void install();

}  // namespace IFCImporter
}  // namespace zorva

#pragma once
// Reading ASCII DXF text into a new drawing: header variables and units,
// layers, line types, text and dimension styles, blocks with attributes,
// entities of every kind the reader knows, paper space as layouts, other
// applications' extended data kept in props.
//
// Malformed content never stops a read: values that do not parse count as
// absent or 0, records that cannot be used make nothing. A read fails only
// for binary DXF, for text that is not DXF, and for a file that would make
// more objects than any drawing holds (array inserts and table entities
// multiply a few bytes into millions of objects).

#include "engine/Model/Document.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace zorva {

class DXFError : public std::runtime_error {
public:
    enum class Kind {
        notDXF,             // "The file is not an ASCII DXF drawing."
        binaryUnsupported,  // "Binary DXF files are not supported; save the drawing as ASCII DXF."
        tooLarge,           // "The DXF file would make more than N objects; it is too large to open."
    };
    // `limit` is the object budget a tooLarge read ran past.
    explicit DXFError(Kind kind, std::size_t limit = 0);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

namespace DXFReader {

// Objects (entities, array copies, table cells) one read may make beyond
// one per group-code pair of the file: a real drawing makes fewer objects
// than it has pairs, so only multiplied content reaches this.
inline constexpr std::size_t kObjectAllowance = 1'000'000;

// The drawing in DXF text that is already decoded (UTF-8; invalid sequences
// are read as U+FFFD). Throws DXFError.
ZorvaDocument read(std::string_view text);

// Fills the "dxf" row of the import dispatch: the file is read as UTF-8, or
// as ISO Latin-1 when it is not valid UTF-8.
void registerImport();

}  // namespace DXFReader
}  // namespace zorva

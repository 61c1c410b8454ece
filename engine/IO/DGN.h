#pragma once
// DGN V7 design files (the pre-OLE MicroStation format), read and written.
//
// A design file is a flat run of elements, the first being the 1536-byte
// control block (units, 2D/3D flag, global origin); FF FF ends the design.
// Integers are stored as two little-endian 16-bit words, the high word
// first ("middle-endian"), and reals as VAX D-floating numbers in the same
// word order. Coordinates are integer positional units (UORs); the control
// block says how many UORs make a subunit and how many subunits a master
// unit, whose name picks the millimetres.
//
// The reader gives plane drafting entities in millimetres (z dropped, 3D
// ellipses, arcs and texts left out), one layer "LEVEL n" per level. The
// writer stores metres with 1000 subunits of 10 UORs, so 0.1 mm resolution.

#include "engine/Model/Entity.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace DGN {

// The one error of reader and writer; what() is the message users see.
class DGNError : public std::runtime_error {
public:
    explicit DGNError(const std::string& message) : std::runtime_error(message) {}
};

struct ReadResult {
    std::vector<Entity> entities;  // file order, ids 0, millimetres
    std::string masterUnit;        // as stored (case kept), trimmed; may be empty
    bool is3D = false;
};

// The entities of a whole V7 file. Throws DGNError ("Empty DGN file.", the
// V8 message, "Not a DGN V7 design file.", "The DGN file has no supported 2D
// elements."). A damaged element stream ends the walk: what came before is
// returned.
ReadResult read(std::string_view bytes);

// The signed 32-bit integer at `offset` (4 bytes must lie inside `bytes`).
std::int32_t int32(std::string_view bytes, std::size_t offset);
// The VAX D-floating number at `offset` (8 bytes must lie inside `bytes`).
double vax(std::string_view bytes, std::size_t offset);

// The design file of the document's entities on visible, thawed layers.
// Never fails: kinds without a DGN element are left out, out-of-range
// numbers are clamped.
std::string write(const ZorvaDocument& doc);

// Encoders that append to `out`.
void putU16(std::int64_t value, std::string& out);    // low 16 bits, low byte first
void putInt32(std::int64_t value, std::string& out);  // low 32 bits, high word first
void putVax(double value, std::string& out);

// The "dgn" rows of the import and export dispatch.
void registerFormats();

}  // namespace DGN
}  // namespace zorva

#pragma once
// The pieces every step of DXF reading works on: a group-code pair, a record
// (one object of the file, from one code-0 pair up to the next) and the ways
// a value is read as a number.
//
// Pair values are views. They point into the text handed to the tokenizer,
// or into the tokenizer's own storage for the few lines it had to repair
// (invalid UTF-8), so a pair list is valid only while both that text and the
// DXFText holding the list live. Nothing here copies a value that is valid.

#include "engine/Math/Vector.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

// ---- reading values ------------------------------------------------------------

// The text without blanks at either end: spaces, tabs and the other Unicode
// space separators (no-break space, the U+2000 family, ideographic space...).
std::string_view dxfTrim(std::string_view text);
// The whole text as a floating-point number, without trimming ("1e3", "-.5",
// "+2"). Nothing for anything else, and for values that are not finite
// ("inf", "nan", "1e999"): a DXF value that big is damage, and taking it as
// absent keeps it out of every count and coordinate.
std::optional<double> dxfNumber(std::string_view text);
// dxfNumber of the trimmed text.
std::optional<double> dxfReal(std::string_view text);
// The trimmed text as an optional sign and decimal digits that fit 64 bits.
std::optional<std::int64_t> dxfDecimal(std::string_view text);
// The integer reading of a value: dxfDecimal when it reads, else the real
// number truncated toward zero when it fits 64 bits, else 0.
std::int64_t dxfInt(std::string_view text);
// An integer reading narrowed to int: values outside int's range give
// `fallback`, as an unreadable value would.
int dxfNarrow(std::int64_t value, int fallback);

// ---- pairs and records ---------------------------------------------------------

// Sixteen bytes: a drawing of a hundred thousand objects has millions of
// pairs, and their list is most of what a read holds besides the text.
struct DXFPair {
    DXFPair() = default;
    DXFPair(std::int64_t code, std::string_view value);

    // The group code. Codes beyond 32 bits are held as the nearest 32-bit
    // value: no reader looks for one, and the comparisons readers make
    // (equal to a code, 1000 or more) come out as they would for the code.
    std::int32_t code = 0;
    // The value line. Leading blanks stay; trailing spaces are gone except
    // for the text codes 1 and 3, which keep their value exactly as read.
    std::string_view value() const { return {data_, size_}; }

    std::int64_t asInt() const { return dxfInt(value()); }

private:
    std::uint32_t size_ = 0;
    const char* data_ = "";
};

struct DXFRecord {
    std::string type;  // the code-0 value, trimmed and upper-cased
    std::span<const DXFPair> pairs;  // after the code-0 pair, in file order

    // Each accessor takes the first pair of a code that occurs more than once.
    const DXFPair* first(std::int64_t code) const;
    // The value trimmed and read as a number; nothing when the code is
    // absent, 0 when it is present and does not read.
    std::optional<double> d(std::int64_t code) const;
    // Every value of the code, in file order.
    std::vector<std::string_view> all(std::int64_t code) const;
    // x from code c, y from d(c + 10) (0 when absent); nothing without code c.
    std::optional<Vec2> v2(std::int64_t code) const;

    // asInt of the first pair of the code, or `fallback` when it is absent.
    std::int64_t integer(std::int64_t code, std::int64_t fallback = 0) const;
    bool has(std::int64_t code) const { return first(code) != nullptr; }
};

// The tokenized text: its pairs in file order, and the repaired text of the
// lines that were not valid UTF-8 (their invalid bytes became U+FFFD).
struct DXFText {
    std::vector<DXFPair> pairs;
    std::deque<std::string> repaired;
};

namespace DXFTokenizer {

// Cuts the text into group-code pairs. Lines end at LF, CR or CR LF; a line
// whose code is not a decimal integer is skipped on its own, which brings a
// damaged file back into step. Throws DXFError (binaryUnsupported) for
// binary DXF.
DXFText pairs(std::string_view text);

}  // namespace DXFTokenizer

// Points of code c (x) and c + 10 (y) in pair order: a code-c pair starts a
// point, a (c + 10) pair sets the y of the latest one; values that do not
// read count as 0.
std::vector<Vec2> dxfRunPoints(std::span<const DXFPair> pairs, std::int64_t c);

// Records of a pair list: each code-0 pair opens one; pairs before the first
// code-0 pair belong to none and are dropped.
std::vector<DXFRecord> dxfRecords(std::span<const DXFPair> pairs);

}  // namespace zorva

#pragma once
// PDF objects and the lexer that reads them from bytes.
//
// `PDFObj` is the value of any PDF object: numbers, strings (raw bytes),
// names, arrays, dictionaries, indirect references, bare words (content
// operators and keywords such as "obj" and "endstream") and streams. Arrays
// and dictionaries sit behind shared immutable boxes, so copies are cheap.
// A stream's data is a view into the bytes of the file it came from and lives
// as long as that `PDFFile`.
//
// `PDFLexer` reads one object per call and never fails: malformed input gives
// some value, and only the end of the bytes gives none.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct PDFObj;
using PDFArray = std::vector<PDFObj>;
using PDFDict = std::map<std::string, PDFObj, std::less<>>;

struct PDFObj {
    // Case order as declared; `kind` is the case.
    enum class Kind { boolean, num, str, name, array, dict, ref, op, stream, null };

    Kind kind = Kind::null;
    bool boolean = false;
    double number = 0;
    std::string text;  // str: raw bytes; name: without the slash; op: the word
    std::shared_ptr<const PDFArray> array;
    std::shared_ptr<const PDFDict> dictionary;  // dict, and a stream's dictionary
    std::int64_t refNumber = 0;
    std::int64_t refGeneration = 0;
    std::string_view data;  // stream: still encoded, a view into the file's bytes

    static PDFObj makeBool(bool v);
    static PDFObj makeNum(double v);
    static PDFObj makeStr(std::string bytes);
    static PDFObj makeName(std::string name);
    static PDFObj makeArray(PDFArray items);
    static PDFObj makeDict(PDFDict entries);
    static PDFObj makeRef(std::int64_t number, std::int64_t generation);
    static PDFObj makeOp(std::string word);
    static PDFObj makeStream(std::shared_ptr<const PDFDict> dict, std::string_view data);
    static PDFObj makeNull() { return {}; }

    bool is(Kind k) const { return kind == k; }
    bool isName(std::string_view n) const { return kind == Kind::name && text == n; }
    // The entry of a dictionary or a stream's dictionary, or null.
    const PDFObj* find(std::string_view key) const;

    // Same case and equal payloads; numbers as doubles (NaN equals nothing),
    // dictionaries as unordered maps.
    friend bool operator==(const PDFObj& a, const PDFObj& b);
};

struct PDFLexer {
    // Arrays and dictionaries nest at most this deep; a deeper opening
    // bracket reads as a bare word, so hostile nesting cannot exhaust the stack.
    static constexpr int kMaxNesting = 256;

    std::string_view bytes;
    std::size_t pos = 0;
    int nesting = 0;

    PDFLexer(std::string_view bytes_, std::size_t pos_ = 0) : bytes(bytes_), pos(pos_) {}

    // Skips white space (NUL, TAB, LF, FF, CR, space) and comments.
    void ws();
    // One bare word: the bytes up to white space or a delimiter, as UTF-8.
    std::string token();
    // The next object, or nothing at the end of the bytes.
    std::optional<PDFObj> object();

    static bool isWhite(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
    static bool isDelimiter(unsigned char c);
};

namespace PDFText {
// Bytes as UTF-8 text with every invalid sequence replaced by U+FFFD.
std::string validUtf8(std::string_view bytes);
// Bytes as ISO Latin-1 (code point = byte), written as UTF-8.
std::string latin1(std::string_view bytes);
// UTF-16 big-endian bytes as UTF-8; nothing when they do not decode (an odd
// byte count or an unpaired surrogate).
std::optional<std::string> utf16be(std::string_view bytes);
}  // namespace PDFText

}  // namespace zorva

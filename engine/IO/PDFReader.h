#pragma once
// An opened PDF file: its objects by number, its pages with their effective
// media box and resources, and the decoded data of its streams.
//
// The reader is tolerant by design. It never reads the cross-reference table
// or the trailer: one forward pass finds every "N G obj" header and reads the
// object after it, so damaged files, files with a broken or missing xref and
// hand-made files open alike, and the last definition of a number wins (an
// incremental update replaces what it changes). Stream data is taken by its
// declared Length only when an "endstream" confirms it nearby; otherwise the
// keyword is looked for. Compressed object streams are expanded after the
// scan, never overriding an object defined directly.
//
// Inflated data is bounded: each stream by `streamLimit` and the whole file
// by `inflateBudget`, so a small file cannot claim gigabytes; a stream past
// either bound decodes to nothing.

#include "engine/IO/PDFObjects.h"
#include "engine/Math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorva {

class PDFFile {
public:
    struct Page {
        PDFDict dict;        // the page object's own dictionary
        BBox2 mediaBox;      // points, min at or below max
        PDFDict resources;   // effective, possibly empty
    };

    // The reader's error: "Not a PDF file." or "No objects found (damaged PDF?).".
    class PDFError : public std::runtime_error {
    public:
        explicit PDFError(const std::string& message) : std::runtime_error(message) {}
        std::string message() const { return what(); }
    };

    static constexpr std::size_t kStreamLimit = std::size_t(256) << 20;
    static constexpr std::size_t kInflateBudget = std::size_t(1) << 30;

    // Opens the bytes of a file; throws PDFError.
    explicit PDFFile(std::string bytes);
    PDFFile(const PDFFile&) = delete;
    PDFFile& operator=(const PDFFile&) = delete;

    const std::string& bytes() const { return bytes_; }
    std::unordered_map<std::int64_t, PDFObj> objects;

    // Worked out on first access and kept.
    const std::vector<Page>& pages();
    void setPages(std::vector<Page> pages) { pages_ = std::move(pages); }

    // Follows references (at most 32 look-ups; a chain still a reference
    // after them is returned as that reference). Null in, null out; a
    // dangling reference gives null.
    const PDFObj* resolve(const PDFObj* obj) const;
    // The dictionary of a dictionary or stream, after resolve; else null.
    const PDFDict* dict(const PDFObj* obj) const;
    // The decoded data of a stream (FlateDecode chains, PNG predictors);
    // nothing for other values, other filters or damaged data.
    std::optional<std::string> decode(const PDFObj& obj) const;

    // A PDF text string: UTF-16BE after FE FF, UTF-8 after its byte-order
    // mark, ISO Latin-1 otherwise.
    static std::string text(std::string_view bytes);
    // Undoes the PNG predictors row by row.
    static std::string unpredict(std::string_view data, std::size_t rowWidth, std::size_t pixelWidth);

    // Bounds of inflated data; tests lower them.
    std::size_t streamLimit = kStreamLimit;
    mutable std::size_t inflateBudget = kInflateBudget;

private:
    void scan();
    void expandObjectStreams();
    std::optional<std::string> inflateOne(std::string_view data) const;

    std::string bytes_;
    std::optional<std::vector<Page>> pages_;
};

// The box of a PDF rectangle value: four numbers (references resolved),
// normalised; nothing otherwise.
std::optional<BBox2> pdfBox(const PDFFile& pdf, const PDFObj* value);
// The numbers among a resolved array's elements (each resolved first), in order.
std::vector<double> pdfNumbers(const PDFFile& pdf, const PDFObj* value);

}  // namespace zorva

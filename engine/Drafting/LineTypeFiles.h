#pragma once
// Line-type definition files (".lin" text): reading, writing, loading into a
// document's line-type table, and the built-in library.
//
// A document's Linetype row holds only name, description and dashes; the
// text and shape elements of a complex line type live in the variable
// LTCOMPLEX:<NAME> as the .lin text of that one definition.

#include "engine/Model/Layers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zorva {

struct ZorvaDocument;

namespace LinFile {

// One text or shape placed along the line.
struct Element {
    struct Text {
        std::string text;
        std::string style;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Shape {
        std::string name;
        std::string file;
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    std::variant<Text, Shape> kind;
    std::int64_t after = 0;  // index of the dash the element follows
    double scale = 1;
    double rotation = 0;  // degrees
    bool absolute = false;
    bool upright = false;
    double x = 0;
    double y = 0;

    friend bool operator==(const Element&, const Element&) = default;
};

struct Definition {
    std::string name;
    std::string description;
    std::vector<double> pattern;
    std::vector<Element> elements;

    bool isComplex() const { return !elements.empty(); }
    Linetype linetype() const { return {name, description, pattern}; }
    friend bool operator==(const Definition&, const Definition&) = default;
};

// Fields of one line: commas outside quotes and brackets cut, each trimmed.
std::vector<std::string> fields(std::string_view line);
// One bracketed element (the text between the brackets), or nothing.
std::optional<Element> element(std::string_view text, std::int64_t after);

// Definitions in file order; unusable lines and definitions are skipped.
std::vector<Definition> parse(std::string_view text);
// A header comment line, then two lines per definition, each ending in "\n".
std::string write(const std::vector<Definition>& definitions);
// Loads into the table: an existing name (any case) is overwritten when
// `replace` is set and skipped otherwise; returns the names loaded, in order.
std::vector<std::string> load(const std::vector<Definition>& definitions, ZorvaDocument& doc, bool replace);
// The full definition of a line type of the document, complex parts included.
std::optional<Definition> definition(std::string_view name, const ZorvaDocument& doc);
// "LTCOMPLEX:" and the name upper-cased.
std::string complexVariable(std::string_view name);

// The built-in library: its text and its parsed definitions (made once).
std::string_view standardText();
const std::vector<Definition>& standard();

}  // namespace LinFile
}  // namespace zorva

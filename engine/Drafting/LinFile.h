#pragma once
// Line-type definition files (".lin"): reading, writing, loading into the
// document and the built-in library of 44 line types. A document's line-type
// row holds name, description and dashes; text and shape elements placed
// along the line live in the variable "LTCOMPLEX:<NAME>" as the .lin text of
// that one definition.
//
//     *GAS_LINE,Gas line ----GAS----GAS----
//     A,12.7,-5.08,["GAS",STANDARD,S=2.54,R=0,X=-2.54,Y=-1.27],-6.35

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;
struct Linetype;

namespace LinFile {

struct Element {
    enum class Kind { text, shape };
    Kind kind = Kind::text;
    std::string text;   // the text, or the shape name upper-cased
    std::string style;  // the text style, or the shape file
    int after = 0;      // index of the dash the element follows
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
    std::vector<double> pattern;  // drawing units: dash > 0, gap < 0, dot 0
    std::vector<Element> elements;

    bool isComplex() const { return !elements.empty(); }
    Linetype linetype() const;

    friend bool operator==(const Definition&, const Definition&) = default;
};

// Comma-separated fields; commas inside quotes or brackets do not cut.
std::vector<std::string> fields(std::string_view line);
// One bracketed element (the text between the brackets).
std::optional<Element> element(std::string_view text, int after);

std::vector<Definition> parse(std::string_view text);
std::string write(const std::vector<Definition>& definitions);
// Adds or (with replace) overwrites rows; the names loaded, in order.
std::vector<std::string> load(const std::vector<Definition>& definitions, ZorvaDocument& doc, bool replace);
std::optional<Definition> definition(std::string_view name, const ZorvaDocument& doc);
std::string complexVariable(std::string_view name);

extern const std::string_view standardText;
const std::vector<Definition>& standard();

}  // namespace LinFile
}  // namespace zorva

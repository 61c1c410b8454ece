#pragma once
// The system-variable catalogue: which variables exist, with kind, default,
// range, read-only flag and summary, read once from the table text in
// SysVarTable.cpp. On top of the table: lookup by name, validation of a typed
// value into its normal text form, the values of the computed read-only
// variables, and the ten dimension variables that live in the current
// dimension style.
//
// The catalogue stores no values. Writable variables live in the document's
// `variables` map under upper-case names; every value is text in one normal
// form per kind (integers as decimal digits, reals through fmt with at most
// ten decimals, flags "0" or "1", points "x,y" with at most eight decimals).

#include "engine/Math/EnumTable.h"
#include "engine/Math/Vector.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

struct ZorvaDocument;
struct DimStyle;
class Editor;

namespace SysVarCatalog {

enum class Kind { integer, real, string, point, flag };

struct Info {
    std::string name;  // upper case
    Kind kind = Kind::string;
    std::string defaultValue;  // as written in the table; empty when there is none
    // Empty for no limit, else ">=N", ">N", "a..b" or a list "a,b,c".
    std::string range;
    bool readOnly = false;
    std::string summary;

    friend bool operator==(const Info&, const Info&) = default;
};

// Every entry in table order.
const std::vector<Info>& all();
// The entry whose name equals the given name upper-cased (not trimmed).
const Info* info(std::string_view name);

struct Validation {
    std::optional<std::string> value;    // the normal form, when accepted
    std::optional<std::string> message;  // why not, beginning with the name

    friend bool operator==(const Validation&, const Validation&) = default;
};

// Reads a typed value against the entry's kind and range; read-only is the
// caller's concern.
Validation validate(const Info& entry, std::string_view typed);
// Nothing when the number lies in the range, else the reason
// ("value must be between 0.01 and 10.").
std::optional<std::string> check(double number, std::string_view range);

// What the computed read-only variables read from the editor.
struct EditorView {
    const ZorvaDocument* doc = nullptr;  // required
    std::optional<std::string> filePath;  // the saved file, absent for a drawing never saved
    bool isDirty = false;
    std::optional<std::string> activeCommand;
    std::optional<Vec2> lastPoint;  // the relative-zero lock when set, else the last point entered
    bool hasUndoSteps = false;
};

// The current value of a computed read-only variable (name in any case);
// nothing for any other name.
std::optional<std::string> computed(std::string_view name, const EditorView& editor);
std::optional<std::string> computed(std::string_view name, const Editor& editor);

// DIMASZ, DIMTXT, DIMEXO, DIMEXE, DIMGAP, DIMDEC, DIMLFAC, DIMPOST, DIMSCALE, DIMBLK.
const std::set<std::string>& dimStyleVars();
// The variable's value read from the style; names compare exactly (upper case).
std::optional<std::string> dimGet(std::string_view name, const DimStyle& style);
// Writes the value into the style; false for another name or an unknown arrow.
bool dimSet(std::string_view name, std::string_view value, DimStyle& style);

// Fills the editor's system-variable entry (EditorServices.h).
void installEditorServices();

// The table the catalogue is built from (SysVarTable.cpp).
std::string_view tableText();

// The user's login name (the password database, else LOGNAME or USER).
std::string loginName();

}  // namespace SysVarCatalog

template <>
struct EnumTable<SysVarCatalog::Kind> {
    static constexpr std::pair<SysVarCatalog::Kind, std::string_view> entries[] = {
        {SysVarCatalog::Kind::integer, "integer"}, {SysVarCatalog::Kind::real, "real"},
        {SysVarCatalog::Kind::string, "string"},   {SysVarCatalog::Kind::point, "point"},
        {SysVarCatalog::Kind::flag, "flag"},
    };
};

}  // namespace zorva

// ARRAYEDIT, which changes an array in place, and ARRAYCLASSIC, which runs
// the array routines with associative results switched off.
//
// ARRAYEDIT edits either an array of building elements (a named group with a
// BIMARRAY variable, rebuilt by BIMArrays::updateBIMArray) or an associative
// array of entities (one block reference with "arrayParams", rebuilt by
// AssocArray::update). Each accepted change is applied at once; an answer
// that passes its own check but gives too many items stays in the working
// parameters without being applied, so a later change can bring the count
// down again.

#include "engine/Commands/DraftFeatureCommands.h"

#include "engine/Commands/AssociativeArrays.h"
#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyCommands.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/AssocArray.h"
#include "engine/Model/Document.h"

#include <cmath>
#include <exception>

namespace zorva::DraftFeatureCommands {

namespace {

constexpr std::int64_t kArrayEditMostItems = 100'000;

// A row, column or item count: none for Enter, a value below 1 or, with a
// ceiling, one above it.
std::optional<std::int64_t> arrayEditCount(std::optional<std::int64_t> typed, std::int64_t most) {
    if (!typed || *typed < 1 || *typed > most) return std::nullopt;
    return typed;
}

Task<double> arrayEditDistance(Editor& editor, std::string message, double current) {
    Task<Editor::NumberAnswer> asking = editor.getDistance(std::move(message), std::nullopt, current, {}, nullptr);
    const Editor::NumberAnswer answer = co_await std::move(asking);
    const std::optional<double> v = answer.value();
    co_return v && std::isfinite(*v) ? *v : current;
}

Task<double> arrayEditAngle(Editor& editor, std::string message, double current) {
    Task<Editor::NumberAnswer> asking = editor.getAngle(std::move(message), std::nullopt, current, {}, nullptr);
    const Editor::NumberAnswer answer = co_await std::move(asking);
    const std::optional<double> v = answer.value();
    co_return v && std::isfinite(*v) ? *v : current;
}

Task<void> editBIMArray(Editor& editor, std::string name, BIMArrayParams stored) {
    std::int64_t rows = stored.rows, columns = stored.columns;
    double rowSpacing = stored.rowSpacing, columnSpacing = stored.columnSpacing;
    for (;;) {
        Task<std::optional<std::string>> asking =
            editor.getKeyword("Enter an option", {"Rows", "Columns", "Spacing", "Explode", "eXit"}, std::string("eXit"));
        const std::string option = (co_await std::move(asking)).value_or("eXit");
        if (option == "eXit") co_return;
        if (option == "Explode") {
            BIMArrays::explodeBIMArray(editor, name);
            editor.print("BIM array exploded.");
            co_return;
        }
        if (option == "Rows" || option == "Columns") {
            const bool isRows = option == "Rows";
            Task<std::optional<std::int64_t>> askingCount = editor.getInteger(
                isRows ? "Enter the number of rows" : "Enter the number of columns", isRows ? rows : columns);
            const auto count = arrayEditCount(co_await std::move(askingCount), INT64_MAX);
            if (!count) {
                editor.print("Requires a positive integer.");
                continue;
            }
            (isRows ? rows : columns) = *count;
        } else if (option == "Spacing") {
            Task<double> askingRow = arrayEditDistance(editor, "Specify the distance between rows", rowSpacing);
            rowSpacing = co_await std::move(askingRow);
            Task<double> askingColumn =
                arrayEditDistance(editor, "Specify the distance between columns", columnSpacing);
            columnSpacing = co_await std::move(askingColumn);
        } else {
            continue;
        }
        const std::int64_t n = BIMArrays::updateBIMArray(editor, name, rows, columns, rowSpacing, columnSpacing);
        editor.print("BIM array " + name + ": " + std::to_string(rows) + " \u00d7 " + std::to_string(columns) + ", " +
                     std::to_string(n) + " object(s).");
    }
}

Task<void> editAssociativeArray(Editor& editor, std::int64_t id, ArrayParams p) {
    using K = ArrayParams::Kind;
    std::vector<std::string> options;
    switch (p.kind) {
    case K::rect: options = {"Rows", "Columns", "Spacing", "Angle", "eXit"}; break;
    case K::polar: options = {"Items", "Fill", "Rotate", "Center", "eXit"}; break;
    case K::path: options = {"Items", "Align", "eXit"}; break;
    }
    for (;;) {
        Task<std::optional<std::string>> asking = editor.getKeyword("Enter an option", options, std::string("eXit"));
        const std::string option = (co_await std::move(asking)).value_or("eXit");
        if (option == "eXit") {
            editor.print("Array: " + std::to_string(p.itemCount()) + " item(s).");
            co_return;
        }
        if (option == "Rows" || option == "Columns") {
            const bool isRows = option == "Rows";
            Task<std::optional<std::int64_t>> askingCount = editor.getInteger(
                isRows ? "Enter the number of rows" : "Enter the number of columns", isRows ? p.rows : p.columns);
            const auto count = arrayEditCount(co_await std::move(askingCount), INT64_MAX);
            if (!count) {
                editor.print("Requires a positive integer.");
                continue;
            }
            (isRows ? p.rows : p.columns) = *count;
            if (*count != 1) {
                Task<double> askingSpacing = arrayEditDistance(
                    editor, isRows ? "Specify the distance between rows" : "Specify the distance between columns",
                    isRows ? p.rowSpacing : p.columnSpacing);
                const double chosen = co_await std::move(askingSpacing);
                (isRows ? p.rowSpacing : p.columnSpacing) = chosen;
            }
        } else if (option == "Spacing") {
            Task<double> askingRow = arrayEditDistance(editor, "Specify the distance between rows", p.rowSpacing);
            p.rowSpacing = co_await std::move(askingRow);
            Task<double> askingColumn =
                arrayEditDistance(editor, "Specify the distance between columns", p.columnSpacing);
            p.columnSpacing = co_await std::move(askingColumn);
        } else if (option == "Angle") {
            Task<double> askingAngle = arrayEditAngle(editor, "Specify the angle of the row axis", p.angle);
            p.angle = co_await std::move(askingAngle);
        } else if (option == "Items") {
            Task<std::optional<std::int64_t>> askingCount = editor.getInteger("Enter the number of items", p.count);
            const auto count = arrayEditCount(co_await std::move(askingCount), kArrayEditMostItems);
            if (!count) {
                editor.print("Requires a positive integer.");
                continue;
            }
            p.count = *count;
        } else if (option == "Fill") {
            Task<double> askingFill = arrayEditAngle(editor, "Specify the angle to fill (+ = ccw, - = cw)", p.fill);
            const double fill = co_await std::move(askingFill);
            if (!(std::fabs(fill) > 1e-9)) {
                editor.print("Angle to fill must not be zero.");
                continue;
            }
            p.fill = fill;
        } else if (option == "Rotate") {
            Task<bool> askingRotate = PromptHelpers::getYesNo(editor, "Rotate arrayed items?", p.rotateItems);
            p.rotateItems = co_await std::move(askingRotate);
        } else if (option == "Center") {
            Task<Vec2> askingCenter = editor.requirePoint("Specify center point of array", std::nullopt, nullptr);
            p.center = co_await std::move(askingCenter);
        } else if (option == "Align") {
            Task<bool> askingAlign = PromptHelpers::getYesNo(editor, "Align arrayed items with the path?", p.align);
            p.align = co_await std::move(askingAlign);
        } else {
            continue;
        }
        // itemCount saturates, so rows x columns beyond 64 bits is refused too.
        if (p.itemCount() > kArrayEditMostItems) {
            editor.print("Too many items.");
            continue;
        }
        editor.editDoc([&](ZorvaDocument& doc) { AssocArray::update(id, p, doc); });
    }
}

// Lowers the classic-array flag however the routine ends.
struct ClassicArrayFlag {
    Editor& editor;
    explicit ClassicArrayFlag(Editor& e) : editor(e) { editor.forceClassicArray = true; }
    ~ClassicArrayFlag() { editor.forceClassicArray = false; }
    ClassicArrayFlag(const ClassicArrayFlag&) = delete;
    ClassicArrayFlag& operator=(const ClassicArrayFlag&) = delete;
};

}  // namespace

Task<void> arrayEditBody(Editor& editor) {
    PickHelpers::Filter isArray = [&editor](std::int64_t id) {
        const ZorvaDocument& doc = editor.doc();
        if (const auto index = doc.entityIndex(id); index && doc.entities[*index].props.contains(std::string(AssocArray::paramsProp)))
            return true;
        return BIMArrays::bimArrayName(doc, id).has_value();
    };
    Task<PickHelpers::PickAnswer> asking = PickHelpers::pickObject(editor, "Select array", {}, isArray);
    const PickHelpers::PickAnswer answer = co_await std::move(asking);
    const PickHelpers::Pick* pick = answer.pick();
    if (!pick) co_return;
    const std::int64_t id = pick->id;
    std::optional<std::string> group = BIMArrays::bimArrayName(editor.doc(), id);
    std::optional<BIMArrayParams> bim = group ? BIMArrays::bimArrayParams(editor.doc(), *group) : std::nullopt;
    std::optional<ArrayParams> assoc;
    if (!bim)
        if (const auto index = editor.doc().entityIndex(id)) assoc = AssocArray::params(editor.doc().entities[*index]);
    if (!bim && !assoc) co_return;
    editor.setSelection({});
    if (bim) {
        Task<void> editing = editBIMArray(editor, *group, *bim);
        co_await std::move(editing);
    } else {
        Task<void> editing = editAssociativeArray(editor, id, *assoc);
        co_await std::move(editing);
    }
}

Task<void> arrayClassicBody(Editor& editor) {
    Task<std::vector<std::int64_t>> selecting = ObjectSelection::getSelection(editor, "Select objects");
    const std::vector<std::int64_t> ids = co_await std::move(selecting);
    if (ids.empty()) co_return;
    Task<std::optional<std::string>> asking =
        editor.getKeyword("Enter array type", {"Rectangular", "PAth", "POlar"}, std::string("Rectangular"));
    const std::string type = (co_await std::move(asking)).value_or("Rectangular");
    {
        ClassicArrayFlag flag(editor);
        if (type == "POlar") {
            Task<void> routine = ModifyCommands::polarArray(editor, ids);
            co_await std::move(routine);
        } else if (type == "PAth") {
            Task<void> routine = ModifyCommands::pathArray(editor, ids);
            co_await std::move(routine);
        } else {
            Task<void> routine = ModifyCommands::rectArray(editor, ids);
            co_await std::move(routine);
        }
    }
    editor.setSelection({});
}

}  // namespace zorva::DraftFeatureCommands

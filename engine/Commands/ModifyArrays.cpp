// ARRAY and ARRAYRECT, the rectangular array, and the choice every array
// routine makes between its three results:
//
//   1. a building-element array (the selection holds an element): sources
//      and copies become one named group that ARRAYEDIT changes later;
//   2. an associative array (entities only, ARRAYASSOCIATIVITY not "0"): one
//      block reference replaces the entities and rebuilds from its props;
//   3. plain copies, one per cell, each from the selection itself.
//
// ARRAYCLASSIC forces the third through Editor::forceClassicArray. All
// questions come before any change, so a failure or cancel changes nothing.

#include "engine/Commands/ModifyCommands.h"

#include "engine/Commands/AssociativeArrays.h"
#include "engine/Commands/Editor.h"
#include "engine/Commands/ModifyHelpers.h"
#include "engine/Commands/ObjectEdits.h"
#include "engine/Commands/ObjectSelection.h"
#include "engine/Drafting/AssocArray.h"
#include "engine/Math/Format.h"

#include <algorithm>
#include <cmath>

namespace zorva::ModifyCommands {

namespace {

using Ids = std::vector<std::int64_t>;
using Kind = InputRequest::Kind;

constexpr double kMostRectItems = 100'000;

std::string gridText(std::int64_t rows, std::int64_t columns) {
    return std::to_string(rows * columns) + " items (" + std::to_string(rows) + " row(s) \u00d7 " +
           std::to_string(columns) + " column(s))";
}

// A spacing: typed as is, or measured between two points; the default for
// Enter and every other answer.
Task<double> askSpacing(Editor& editor, std::string message, double fallback) {
    InputRequest req;
    req.message = std::move(message);
    req.kinds = {Kind::distance, Kind::point};
    req.defaultValue = fmt(fallback, 4);
    req.allowEmpty = true;
    const CommandInput answer = co_await editor.ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const double* v = answer.asNumber(); v && std::isfinite(*v)) co_return *v;
    if (const Vec2* p = answer.asPoint()) {
        const Vec2 first = *p;
        Task<Vec2> second = editor.requirePoint("Specify second point", first, nullptr);
        const Vec2 q = co_await std::move(second);
        co_return first.distance(q);
    }
    co_return fallback;
}

}  // namespace

Task<double> askArrayCount(Editor& editor, std::string message, std::int64_t defaultValue) {
    InputRequest req;
    req.message = std::move(message);
    req.kinds = {Kind::integer};
    req.defaultValue = std::to_string(defaultValue);
    req.allowEmpty = true;
    const CommandInput answer = co_await editor.ask(std::move(req));
    if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
    if (const double* v = answer.asNumber()) {
        // A count past any limit ("1e300") stays out of range; it must not
        // become the default, and no integer cast may see it.
        if (std::isnan(*v)) co_return -kInfinity;
        co_return std::trunc(*v);
    }
    co_return double(defaultValue);
}

bool associativeArray(Editor& editor, const std::vector<std::int64_t>& ids, const ArrayParams& params) {
    if (!AssocArray::enabled(editor.doc()) || editor.forceClassicArray) return false;
    for (std::int64_t id : ids)
        if (!editor.doc().entityIndex(id)) return false;
    ZorvaDocument doc = editor.doc();
    const std::optional<std::int64_t> made = AssocArray::create(ids, params, doc);
    editor.setDoc(std::move(doc));
    return made.has_value();
}

// All copies go into one document value, set once: a document per cell would
// cost a copy and an index rebuild each, quadratic in the cells.
void copyPlacements(Editor& editor, const std::vector<std::int64_t>& ids, const std::vector<Transform2D>& placements) {
    ZorvaDocument doc = editor.doc();
    for (const Transform2D& t : placements) ObjectEdits::transformObjects(doc, ids, t, true);
    editor.setDoc(std::move(doc));
}

Task<void> rectArray(Editor& editor, std::vector<std::int64_t> ids) {
    const BBox2 box = ModifyHelpers::selectionBounds(editor, ids);
    const double rowDefault = std::max(1.0, 1.5 * box.height());
    const double columnDefault = std::max(1.0, 1.5 * box.width());
    const std::string bad = "Enter positive numbers of rows and columns.";

    Task<double> rowsPrompt = askArrayCount(editor, "Enter the number of rows", 3);
    const double rowCount = co_await std::move(rowsPrompt);
    if (!(rowCount >= 1)) throw CommandError::invalid(bad);
    Task<double> columnsPrompt = askArrayCount(editor, "Enter the number of columns", 4);
    const double columnCount = co_await std::move(columnsPrompt);
    // Doubles hold the product exactly up to the limit and beyond it can only
    // grow, so no count ever overflows.
    if (!(columnCount >= 1) || rowCount * columnCount > kMostRectItems) throw CommandError::invalid(bad);
    const auto rows = static_cast<std::int64_t>(rowCount);
    const auto columns = static_cast<std::int64_t>(columnCount);
    if (rows * columns == 1) {
        editor.print("One element array, nothing to do.");
        co_return;
    }

    double rowSpacing = 0;
    if (rows > 1) {
        Task<double> spacing = askSpacing(editor, "Specify the distance between rows", rowDefault);
        rowSpacing = co_await std::move(spacing);
    }
    double columnSpacing = 0;
    if (columns > 1) {
        Task<double> spacing = askSpacing(editor, "Specify the distance between columns", columnDefault);
        columnSpacing = co_await std::move(spacing);
    }

    const bool hasElement = std::any_of(ids.begin(), ids.end(), [&](std::int64_t id) {
        return editor.doc().elementIndex(id).has_value();
    });
    if (!editor.forceClassicArray && hasElement) {
        if (auto name = BIMArrays::createBIMArray(editor, ids, rows, columns, rowSpacing, columnSpacing)) {
            editor.print("BIM array " + *name + ": " + gridText(rows, columns) + "; ARRAYEDIT changes it.");
            co_return;
        }
    }
    ArrayParams params(ArrayParams::Kind::rect);
    params.rows = rows;
    params.columns = columns;
    params.rowSpacing = rowSpacing;
    params.columnSpacing = columnSpacing;
    if (associativeArray(editor, ids, params)) {
        editor.print("Associative rectangular array: " + gridText(rows, columns) + ".");
        co_return;
    }
    std::vector<Transform2D> cells;
    for (std::int64_t r = 0; r < rows; ++r)
        for (std::int64_t k = 0; k < columns; ++k)
            if (r != 0 || k != 0)
                cells.push_back(Transform2D::translation({double(k) * columnSpacing, double(r) * rowSpacing}));
    copyPlacements(editor, ids, cells);
    editor.print("Rectangular array: " + gridText(rows, columns) + ".");
}

Task<void> arrayCommand(Editor& editor) {
    Task<Ids> selecting = ObjectSelection::getSelection(editor, "Select objects", nullptr);
    const Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;
    Task<std::optional<std::string>> typePrompt =
        editor.getKeyword("Enter array type", {"Rectangular", "PAth", "POlar"}, "Rectangular");
    const std::optional<std::string> type = co_await std::move(typePrompt);
    Task<void> routine = type == "POlar" ? polarArray(editor, ids)
                         : type == "PAth" ? pathArray(editor, ids)
                                          : rectArray(editor, ids);
    co_await std::move(routine);
    editor.setSelection({});
}

Task<void> arrayRectCommand(Editor& editor) {
    Task<Ids> selecting = ObjectSelection::getSelection(editor, "Select objects", nullptr);
    const Ids ids = co_await std::move(selecting);
    if (ids.empty()) co_return;
    Task<void> routine = rectArray(editor, ids);
    co_await std::move(routine);
    editor.setSelection({});
}

}  // namespace zorva::ModifyCommands

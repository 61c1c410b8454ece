// BTABLE: the property table of a dynamic block, rows of parameter values
// that are listed, added, deleted and applied to references by name. The
// rows are read again on every pass, so each action sees the one before.

#include "engine/Commands/DraftFeatureCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/BlockTables.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/TextValues.h"
#include "engine/Model/Document.h"

namespace zorva::DraftFeatureCommands {

namespace {

// The block the answer names: "#<id>" (or a plain id) of a reference, its
// base block when it shows a variant; else a block name matched ignoring case.
std::optional<std::string> tableBlockName(const ZorvaDocument& doc, const std::string& answer) {
    std::string_view stripped = answer;
    while (!stripped.empty() && stripped.front() == '#') stripped.remove_prefix(1);
    while (!stripped.empty() && stripped.back() == '#') stripped.remove_suffix(1);
    std::optional<std::string> name;
    if (const auto id = TextValues::integer(stripped)) {
        if (const auto e = doc.entity(*id)) {
            if (const auto* insert = e->geometry.as<InsertGeom>()) {
                const auto base = e->props.find(std::string(DynamicBlocks::baseProp));
                name = base != e->props.end() ? base->second : insert->block;
            }
        }
    }
    if (!name) {
        for (const auto& [blockName, block] : *doc.blocks)
            if (TextCase::equalIgnoringCase(blockName, answer)) {
                name = blockName;
                break;
            }
    }
    if (!name || !doc.blocks->contains(*name)) return std::nullopt;
    return name;
}

Task<std::optional<std::string>> tableRowName(Editor& editor) {
    Task<std::optional<std::string>> asking = PromptHelpers::getWord(editor, "Row name", std::nullopt, {});
    co_return co_await std::move(asking);
}

// One row's values, parameter by parameter: a number is the value, Enter and
// other answers the parameter's base, a keyword leaves the parameter out.
Task<DynamicBlocks::Values> tableRowValues(Editor& editor, std::vector<DynamicBlocks::Param> params) {
    DynamicBlocks::Values values;
    for (const DynamicBlocks::Param& p : params) {
        InputRequest request = PromptHelpers::promptRequest("Value of " + p.name, {InputRequest::Kind::distance}, {},
                                                            fmt(p.base, 4));
        const CommandInput answer = co_await editor.ask(std::move(request));
        if (answer.is(CommandInput::Case::cancel)) throw CommandError::cancelled();
        if (answer.asKeyword()) continue;
        const double* typed = answer.asNumber();
        values[p.name] = typed && std::isfinite(*typed) ? *typed : p.base;
    }
    co_return values;
}

}  // namespace

Task<void> btableBody(Editor& editor) {
    Task<std::optional<std::string>> askingBlock =
        PromptHelpers::getWord(editor, "Enter block name or select a block reference", std::nullopt, {});
    const std::optional<std::string> answer = co_await std::move(askingBlock);
    const std::optional<std::string> found = answer ? tableBlockName(editor.doc(), *answer) : std::nullopt;
    if (!found) throw CommandError::invalid("Block not found.");
    const std::string block = *found;
    const std::vector<DynamicBlocks::Param> params = DynamicBlocks::params(block, editor.doc());

    for (;;) {
        Task<std::optional<std::string>> askingAction = editor.getKeyword(
            "Block table of " + block, {"Add", "Delete", "List", "Apply", "eXit"}, std::string("eXit"));
        const std::string action = (co_await std::move(askingAction)).value_or("eXit");
        if (action == "eXit") co_return;
        std::vector<BlockTables::Row> rows = BlockTables::rows(block, editor.doc());
        if (action == "List") {
            if (rows.empty()) editor.print("No rows.");
            for (const BlockTables::Row& r : rows)
                editor.print("  " + r.name + ": " + DynamicBlocks::valuesText(r.values));
            continue;
        }
        if (action != "Add" && action != "Delete" && action != "Apply") continue;
        Task<std::optional<std::string>> askingRow = tableRowName(editor);
        const std::optional<std::string> row = co_await std::move(askingRow);
        if (!row) continue;
        if (action == "Add") {
            if (params.empty()) {
                editor.print("The block has no dynamic parameters (BPARAMETER).");
                continue;
            }
            Task<DynamicBlocks::Values> askingValues = tableRowValues(editor, params);
            DynamicBlocks::Values values = co_await std::move(askingValues);
            std::erase_if(rows, [&](const BlockTables::Row& r) { return TextCase::equalIgnoringCase(r.name, *row); });
            rows.push_back({*row, std::move(values)});
            editor.editDoc([&](ZorvaDocument& doc) { BlockTables::setRows(block, rows, doc); });
        } else if (action == "Delete") {
            std::erase_if(rows, [&](const BlockTables::Row& r) { return TextCase::equalIgnoringCase(r.name, *row); });
            editor.editDoc([&](ZorvaDocument& doc) { BlockTables::setRows(block, rows, doc); });
        } else {
            Task<std::vector<std::int64_t>> selecting =
                PickHelpers::getEntitySelection(editor, "Select references of " + block);
            const std::vector<std::int64_t> ids = co_await std::move(selecting);
            editor.setSelection({});
            std::size_t set = 0;
            for (std::int64_t id : ids) {
                const auto index = editor.doc().entityIndex(id);
                if (!index) continue;
                bool applied = false;
                editor.editDoc([&](ZorvaDocument& doc) { applied = BlockTables::apply(*row, *index, doc); });
                if (applied) ++set;
            }
            editor.print(std::to_string(set) + " reference(s) set to " + *row + ".");
        }
    }
}

}  // namespace zorva::DraftFeatureCommands

// SELECTSIMILAR, SELECTINVERT, SELECTLAYER and SELECTTYPE: new selections
// built from the current one or from names. They replace the selection and
// leave the previous selection alone.

#include "engine/Commands/SelectionCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PickHelpers.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/ObjectQuery.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <algorithm>
#include <map>
#include <set>

namespace zorva::SelectionCommands {

namespace {

void selectAndReport(Editor& ed, const std::vector<std::int64_t>& ids) {
    ed.setSelection(std::set<std::int64_t>(ids.begin(), ids.end()));
    ed.print(std::to_string(ids.size()) + " object(s) selected.");
}

// The SEttings answer of SELECTSIMILAR: shows the current property set and
// stores the new one. A rejected answer leaves the variable as it was.
Task<void> similarSettings(Editor& ed) {
    const ObjectQuery::SimilarMode current = similarMode(ed.doc());
    ed.print("Similar based on: " + describe(current));
    const std::string shown = std::to_string(current.rawValue);
    Task<std::optional<std::string>> asking = PromptHelpers::getWord(
        ed, "Enter properties to match (Color,Layer,Linetype,LTscale,Lineweight,Style,Name) or a SELECTSIMILARMODE value",
        shown, {});
    const std::optional<std::string> answer = co_await std::move(asking);
    const auto mode = parseMode(answer.value_or(shown));
    if (!mode) throw CommandError::invalid("Invalid settings.");
    const std::string raw = std::to_string(mode->rawValue);
    ed.editDoc([&](ZorvaDocument& d) { d.setVariable("SELECTSIMILARMODE", raw); });
}

Task<void> selectSimilarBody(Editor& ed) {
    // A selection made before the command gives the references; otherwise
    // they are picked one by one until Enter.
    std::vector<std::int64_t> references(ed.selection().begin(), ed.selection().end());
    const bool preselected = !references.empty();
    while (!preselected) {
        Task<PickHelpers::PickAnswer> asking =
            PickHelpers::pickObject(ed, "Select objects or", {"SEttings"}, nullptr);  // "... or [SEttings]:"
        const PickHelpers::PickAnswer answer = co_await std::move(asking);
        if (const PickHelpers::Pick* pick = answer.pick()) {
            references.push_back(pick->id);
            std::set<std::int64_t> selection = ed.selection();
            selection.insert(pick->id);
            ed.setSelection(std::move(selection));
        } else if (answer.keywordText()) {
            Task<void> settings = similarSettings(ed);
            co_await std::move(settings);
        } else if (references.empty()) {
            co_return;
        } else {
            break;
        }
    }

    const ZorvaDocument& doc = ed.doc();
    const ObjectQuery::SimilarMode mode = similarMode(doc);
    std::vector<std::int64_t> matches;
    for (std::int64_t id : candidates(doc)) {
        const bool alike = std::any_of(references.begin(), references.end(), [&](std::int64_t reference) {
            return ObjectQuery::similar(reference, id, mode, doc);
        });
        if (alike) matches.push_back(id);
    }
    selectAndReport(ed, matches);
}

}  // namespace

Task<void> selectSimilarCommand(Editor& ed) {
    Task<void> body = selectSimilarBody(ed);
    Task<void> guarded = keepingSelectionOnCancel(ed, std::move(body));
    co_await std::move(guarded);
}

Task<void> invertCommand(Editor& ed) {
    std::vector<std::int64_t> inverse;
    for (std::int64_t id : candidates(ed.doc()))
        if (!ed.selection().count(id)) inverse.push_back(id);
    selectAndReport(ed, inverse);
    co_return;
}

Task<void> byLayerCommand(Editor& ed) {
    Task<std::optional<std::string>> asking =
        PromptHelpers::getWord(ed, "Enter layer name(s) or", std::string("Pick"), {"Pick"});  // "... or [Pick] <Pick>:"
    const std::optional<std::string> typed = co_await std::move(asking);
    const std::string answer = typed.value_or("Pick");

    std::vector<std::string> patterns;
    if (answer == "Pick") {
        Task<PickHelpers::PickAnswer> picking = PickHelpers::pickObject(ed, "Select object on the layer", {}, nullptr);
        const PickHelpers::PickAnswer picked = co_await std::move(picking);
        const PickHelpers::Pick* pick = picked.pick();
        if (!pick) co_return;
        patterns.push_back(layerOf(ed.doc(), pick->id));
    } else {
        patterns = listPieces(answer);
    }

    std::vector<std::string> lowered;
    for (const std::string& p : patterns) lowered.push_back(TextCase::lower(p));
    const ZorvaDocument& doc = ed.doc();
    // Many objects share few layers: each distinct spelling is matched once.
    std::map<std::string, bool> layerMatches;
    std::vector<std::int64_t> matches;
    for (std::int64_t id : candidates(doc)) {
        const std::string layer = layerOf(doc, id);
        auto [it, inserted] = layerMatches.try_emplace(layer, false);
        if (inserted) {
            const std::string name = TextCase::lower(layer);
            it->second = std::any_of(lowered.begin(), lowered.end(),
                                     [&](const std::string& p) { return ObjectQuery::wildcard(name, p); });
        }
        if (it->second) matches.push_back(id);
    }

    std::string named;
    for (const std::string& p : patterns) named += (named.empty() ? "" : ", ") + p;
    ed.setSelection(std::set<std::int64_t>(matches.begin(), matches.end()));
    ed.print(std::to_string(matches.size()) + " object(s) selected on " + named + ".");
}

Task<void> byTypeCommand(Editor& ed) {
    Task<std::optional<std::string>> asking = PromptHelpers::getWord(ed, "Enter object type(s)", std::nullopt, {});
    const std::optional<std::string> answer = co_await std::move(asking);
    if (!answer) co_return;
    const std::vector<std::string> words = listPieces(*answer);

    const ZorvaDocument& doc = ed.doc();
    std::vector<std::int64_t> pool;
    if (ed.selection().empty()) {
        pool = candidates(doc);
    } else {
        pool.assign(ed.selection().begin(), ed.selection().end());
    }
    std::vector<std::int64_t> matches;
    for (std::int64_t id : pool) {
        const bool typed = std::any_of(words.begin(), words.end(),
                                       [&](const std::string& w) { return ObjectQuery::typeMatches(id, w, doc); });
        if (typed) matches.push_back(id);
    }
    selectAndReport(ed, matches);
}

}  // namespace zorva::SelectionCommands

// QSELECT and FILTER: selection by property. QSELECT asks for a type, a
// property, an operator and a value one prompt at a time; FILTER reads a
// whole expression of the object filter language and keeps named
// expressions in the drawing ("FILTER:<NAME>", the text as typed).

#include "engine/Commands/SelectionCommands.h"

#include "engine/Commands/Editor.h"
#include "engine/Commands/PromptHelpers.h"
#include "engine/Drafting/CommandLineSupport.h"
#include "engine/Drafting/ObjectQuery.h"
#include "engine/Math/TextCase.h"
#include "engine/Model/Document.h"

#include <algorithm>

namespace zorva::SelectionCommands {

namespace {

constexpr std::string_view kFilterPrefix = "FILTER:";

// The upper-cased name when it is a valid name for a stored filter or set.
std::optional<std::string> validName(const std::optional<std::string>& typed) {
    if (!typed) return std::nullopt;
    std::string upper = TextCase::upper(*typed);
    if (!UserAliases::isValidName(upper)) return std::nullopt;
    return upper;
}

std::vector<std::int64_t> passing(const std::vector<std::int64_t>& pool, const ObjectQuery::Criterion& criterion,
                                  const ZorvaDocument& doc) {
    std::vector<std::int64_t> out;
    for (std::int64_t id : pool)
        if (criterion.matches(id, doc)) out.push_back(id);
    return out;
}

// Narrows a non-empty selection; otherwise searches the candidates.
void runFilter(Editor& ed, const ObjectQuery::Filter& filter) {
    const ZorvaDocument& doc = ed.doc();
    std::vector<std::int64_t> pool;
    if (!ed.selection().empty()) {
        pool.assign(ed.selection().begin(), ed.selection().end());
    } else {
        pool = candidates(doc);
    }
    std::vector<std::int64_t> result;
    for (std::int64_t id : pool)
        if (filter.matches(id, doc)) result.push_back(id);
    applyResult(ed, result, "New");
}

void listFilters(Editor& ed) {
    bool any = false;
    for (const auto& [key, text] : *ed.doc().variables) {
        if (!key.starts_with(kFilterPrefix)) continue;
        any = true;
        ed.print("  " + key.substr(kFilterPrefix.size()) + ": " + text);
    }
    if (!any) ed.print("No saved filters.");
}

Task<void> saveFilter(Editor& ed) {
    Task<std::optional<std::string>> naming = PromptHelpers::getWord(ed, "Enter filter name", std::nullopt, {});
    const std::optional<std::string> typed = co_await std::move(naming);
    const std::optional<std::string> name = validName(typed);
    if (!name) throw CommandError::invalid("Invalid name.");
    Task<std::optional<std::string>> asking = ed.getString("Enter filter expression", std::nullopt);
    const std::optional<std::string> expression = co_await std::move(asking);
    if (!expression || !ObjectQuery::Filter::parse(*expression))
        throw CommandError::invalid("Invalid filter expression.");
    const std::string key = std::string(kFilterPrefix) + *name;
    ed.editDoc([&](ZorvaDocument& d) { d.setVariable(key, *expression); });
    ed.print("Filter " + *name + " saved.");
}

Task<void> deleteFilter(Editor& ed) {
    Task<std::optional<std::string>> naming = PromptHelpers::getWord(ed, "Enter filter name", std::nullopt, {});
    const std::optional<std::string> name = co_await std::move(naming);
    if (!name) co_return;
    const std::string key = std::string(kFilterPrefix) + TextCase::upper(*name);
    // Deleting what was never saved is no error; only a real removal touches the document.
    if (ed.doc().variables->count(key)) ed.editDoc([&](ZorvaDocument& d) { d.variables.mut().erase(key); });
}

Task<void> useFilter(Editor& ed) {
    Task<std::optional<std::string>> naming = PromptHelpers::getWord(ed, "Enter filter name", std::nullopt, {});
    const std::optional<std::string> name = co_await std::move(naming);
    if (!name) throw CommandError::invalid("Filter not found.");
    const std::optional<std::string> stored = ed.doc().variable(std::string(kFilterPrefix) + *name);
    if (!stored) throw CommandError::invalid("Filter not found.");
    const auto filter = ObjectQuery::Filter::parse(*stored);
    if (!filter) throw CommandError::invalid(std::string(ObjectQuery::invalidFilterMessage));
    runFilter(ed, *filter);
}

// An expression typed after FILTER on the command line runs on to the end of
// the line, as a text answer does; without this only its first word would be
// read ("FILTER type=circle & radius>50" would select every circle).
std::string runOnToEndOfLine(Editor& ed, std::string expression) {
    while (!ed.queuedInputs.empty()) {
        const std::string& next = ed.queuedInputs.front();
        if (next.empty() || next == ";" || next == std::string(1, kPauseMark)) break;
        std::string word = next;
        ed.queuedInputs.pop_front();
        if (word.front() == kLiteralMark) word.erase(0, 1);
        expression += ' ' + word;
    }
    return expression;
}

}  // namespace

Task<void> qselectCommand(Editor& ed) {
    Task<std::optional<std::string>> typing = PromptHelpers::getWord(
        ed, "Enter object type (Circle, Line, Text, Insert, Wall\u2026 or * for all)", std::string("*"), {});
    const std::optional<std::string> type = co_await std::move(typing);
    if (!type) co_return;
    Task<std::optional<std::string>> naming = PromptHelpers::getWord(
        ed, "Enter property (layer, color, radius, length, area, height, contents, name\u2026 or * for type only)",
        std::string("*"), {});
    const std::optional<std::string> property = co_await std::move(naming);
    if (!property) co_return;

    std::vector<std::int64_t> pool;
    {
        const ZorvaDocument& doc = ed.doc();
        for (std::int64_t id : candidates(doc))
            if (ObjectQuery::typeMatches(id, *type, doc)) pool.push_back(id);
    }

    std::vector<std::int64_t> result;
    if (*property == "*") {
        result = std::move(pool);
    } else {
        Task<std::optional<std::string>> operating =
            PromptHelpers::getWord(ed, "Enter operator [= != > < >= <=]", std::string("="), {});
        const std::optional<std::string> typedOp = co_await std::move(operating);
        const std::string word = typedOp.value_or("=");
        if (const auto op = ObjectQuery::criterionOp(word)) {
            Task<std::optional<std::string>> valuing = PromptHelpers::getWord(ed, "Enter value", std::nullopt, {});
            const std::optional<std::string> value = co_await std::move(valuing);
            if (!value) co_return;
            result = passing(pool, ObjectQuery::Criterion(*property, *op, *value), ed.doc());
        } else if (const auto criterion = ObjectQuery::Criterion::parse(*property + word)) {
            // An operator typed together with its value (">50").
            result = passing(pool, *criterion, ed.doc());
        } else {
            throw CommandError::invalid("Unknown operator " + word + ".");
        }
    }

    Task<std::optional<std::string>> applying =
        ed.getKeyword("How to apply", {"New", "Append", "Exclude"}, std::string("New"));
    const std::optional<std::string> chosen = co_await std::move(applying);
    const std::string mode = chosen.value_or("New");
    applyResult(ed, result, mode);
}

Task<void> filterCommand(Editor& ed) {
    // The prompt adds the bracketed keywords itself, so the user reads
    // "Enter filter expression or [Save/Use/Delete/List]:" once.
    Task<std::optional<std::string>> asking =
        PromptHelpers::getWord(ed, "Enter filter expression or", std::nullopt, {"Save", "Use", "Delete", "List"});
    const std::optional<std::string> typed = co_await std::move(asking);
    const std::string answer = typed.value_or("");
    if (answer == "List") {
        listFilters(ed);
    } else if (answer == "Save") {
        Task<void> saving = saveFilter(ed);
        co_await std::move(saving);
    } else if (answer == "Delete") {
        Task<void> deleting = deleteFilter(ed);
        co_await std::move(deleting);
    } else if (answer == "Use") {
        Task<void> using_ = useFilter(ed);
        co_await std::move(using_);
    } else if (!answer.empty()) {
        const auto filter = ObjectQuery::Filter::parse(runOnToEndOfLine(ed, answer));
        if (!filter) throw CommandError::invalid(std::string(ObjectQuery::invalidFilterMessage));
        runFilter(ed, *filter);
    }
}

}  // namespace zorva::SelectionCommands

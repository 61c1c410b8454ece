// Undo, redo, undo groups, marks and transactions, and the U, UNDO and REDO
// commands. Every undo entry is a whole document; the document's tables share
// storage between snapshots, so a step costs what it changed.

#include "engine/Commands/BuiltinCommands.h"
#include "engine/Commands/Editor.h"
#include "engine/Commands/EditorServices.h"
#include "engine/Math/Format.h"
#include "engine/Math/TextCase.h"

#include <charconv>
#include <limits>

namespace zorva {

void Editor::undo() {
    auto step = history.undo(doc_);
    if (!step) {
        print("Nothing to undo.");
        return;
    }
    setDoc(std::move(step->doc));
    std::set<std::int64_t> kept;
    for (std::int64_t id : selection_)
        if (doc_.contains(id)) kept.insert(id);
    setSelection(std::move(kept));
    print("Undo " + step->label);
}

void Editor::redo() {
    auto step = history.redo(doc_);
    if (!step) {
        print("Nothing to redo.");
        return;
    }
    setDoc(std::move(step->doc));
    print("Redo " + step->label);
}

void Editor::endUndoGroup() {
    undoGroupActive = false;
    if (undoGroupStart && !undoGroupStart->sameContent(doc_)) {
        history.record("Group", *undoGroupStart);
        isDirty = true;
    }
    undoGroupStart.reset();
}

void Editor::transaction(const std::string& label, const std::function<void(ZorvaDocument&)>& change) {
    ZorvaDocument working = doc_;
    change(working);  // a throw leaves the editor's document and history alone
    if (working.sameContent(doc_)) return;
    editorServices().runUpdaters(working);
    history.record(label, doc_);
    setDoc(std::move(working));
    isDirty = true;
}

namespace {

constexpr std::int64_t kMostUndoCount = 1000;
constexpr std::int64_t kMostBackSteps = 10'000;

// The free-word prompt of the UNDO command: a matched option as the option
// list writes it, any other answer as its text, Enter the default.
Task<std::optional<std::string>> askWord(Editor& ed, std::string message, std::optional<std::string> defaultValue,
                                         std::vector<std::string> keywords) {
    InputRequest req;
    req.message = std::move(message);
    req.kinds = {InputRequest::Kind::keyword, InputRequest::Kind::string};
    req.keywords = keywords;
    req.defaultValue = defaultValue;
    req.allowEmpty = true;
    CommandInput answer = co_await ed.ask(std::move(req));
    switch (answer.kind()) {
    case CommandInput::Case::cancel: throw CommandError::cancelled();
    case CommandInput::Case::keyword: co_return *answer.asKeyword();
    case CommandInput::Case::number: co_return fmt(*answer.asNumber(), 4);
    case CommandInput::Case::point: co_return fmt(answer.asPoint()->x, 4) + "," + fmt(answer.asPoint()->y, 4);
    case CommandInput::Case::selection: {
        std::string joined;
        for (std::int64_t id : *answer.asSelection()) {
            if (!joined.empty()) joined += ',';
            joined += std::to_string(id);
        }
        co_return joined;
    }
    case CommandInput::Case::text: {
        std::string t = *answer.asText();
        std::size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t");
        t = b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
        // The parser has already turned any text that names an option into
        // that keyword, so text here is a free word.
        if (t.empty()) co_return defaultValue;
        co_return t;
    }
    default: co_return defaultValue;
    }
}

// A decimal integer, optionally signed; a count past the int64 range reads
// as the largest one (the count is capped anyway).
std::optional<std::int64_t> readCount(const std::string& text) {
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range) v = std::numeric_limits<std::int64_t>::max();
    return negative ? -v : v;
}

Task<void> undoCommand(Editor& ed) {
    ed.undo();
    co_return;
}

Task<void> redoCommand(Editor& ed) {
    ed.redo();
    co_return;
}

Task<void> undoOptionsCommand(Editor& ed) {
    std::string message = "Enter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back]";
    std::vector<std::string> options{"Auto", "Control", "BEgin", "End", "Mark", "Back"};
    Task<std::optional<std::string>> prompt = askWord(ed, std::move(message), std::string("1"), std::move(options));
    std::optional<std::string> word = co_await std::move(prompt);
    std::string answer = word.value_or("1");
    if (answer == "Mark") {
        ed.undoMarks.push_back(std::int64_t(ed.history.undoStack.size()));
        ed.print("Mark set.");
    } else if (answer == "Back") {
        std::int64_t target = 0;
        if (!ed.undoMarks.empty()) {
            target = ed.undoMarks.back();
            ed.undoMarks.pop_back();
        }
        if (ed.undoMarks.empty() && target == 0) ed.print("No mark: everything was undone.");
        for (std::int64_t steps = 0; std::int64_t(ed.history.undoStack.size()) > target && steps < kMostBackSteps;
             ++steps)
            ed.undo();
        std::int64_t depth = std::int64_t(ed.history.undoStack.size());
        std::erase_if(ed.undoMarks, [&](std::int64_t m) { return m > depth; });
    } else if (answer == "BEgin") {
        if (ed.undoGroupActive) ed.endUndoGroup();
        ed.undoGroupActive = true;
        ed.undoGroupStart = ed.doc();
        ed.print("Undo group started.");
    } else if (answer == "End") {
        if (ed.undoGroupActive)
            ed.endUndoGroup();
        else
            ed.print("No undo group is active.");
    } else if (answer == "Auto" || answer == "Control") {
        ed.print("Every command is always one undo step; Control is not needed.");
    } else {
        auto count = readCount(answer);
        if (!count || *count < 1) throw CommandError::invalid("Requires a positive number or an option.");
        for (std::int64_t i = 0; i < std::min(*count, kMostUndoCount); ++i) ed.undo();
    }
}

}  // namespace

std::vector<CommandDef> BuiltinCommands::edit() {
    return {
        CommandDef("U", {}, "Edit", "Reverses the most recent action.", false, undoCommand),
        CommandDef("UNDO", {}, "Edit",
                   "Reverses actions: a count, or Mark/Back (to a mark) and BEgin/End (group several commands into "
                   "one step).",
                   false, undoOptionsCommand),
        CommandDef("REDO", {"MREDO"}, "Edit", "Reverses the last undo.", false, redoCommand),
    };
}

}  // namespace zorva

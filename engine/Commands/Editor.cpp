// The editor's state: construction, the document and selection observers,
// the output log and host actions.

#include "engine/Commands/Editor.h"
#include "engine/Commands/EditorLifetime.h"

#include "engine/Commands/EditorServices.h"
#include "engine/Math/Format.h"
#include "engine/Math/Utf8.h"
#include "engine/Render/HatchPatterns.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace zorva {

// ---- InputRequest and CommandInput ----

std::string InputRequest::promptText() const {
    std::string line = message;
    if (!keywords.empty()) {
        line += " [";
        for (std::size_t i = 0; i < keywords.size(); ++i) {
            if (i) line += '/';
            line += keywords[i];
        }
        line += ']';
    }
    if (defaultValue) line += " <" + Utf8::clipped(*defaultValue) + ">";
    line += ':';
    return line;
}

const Vec2* CommandInput::asPoint() const {
    auto* p = std::get_if<Point>(&value);
    return p ? &p->p : nullptr;
}
const double* CommandInput::asNumber() const {
    auto* p = std::get_if<Number>(&value);
    return p ? &p->value : nullptr;
}
const std::string* CommandInput::asText() const {
    auto* p = std::get_if<Text>(&value);
    return p ? &p->text : nullptr;
}
const std::string* CommandInput::asKeyword() const {
    auto* p = std::get_if<Keyword>(&value);
    return p ? &p->text : nullptr;
}
const std::vector<std::int64_t>* CommandInput::asSelection() const {
    auto* p = std::get_if<Selection>(&value);
    return p ? &p->ids : nullptr;
}

// ---- lifetime tokens ----

namespace {

struct EditorLifetimes {
    std::mutex lock;
    std::unordered_map<const Editor*, std::shared_ptr<Editor* const>> live;
};

EditorLifetimes& editorLifetimes() {
    static EditorLifetimes table;
    return table;
}

}  // namespace

std::weak_ptr<Editor* const> EditorLifetime::of(const Editor& editor) {
    auto& table = editorLifetimes();
    std::lock_guard guard(table.lock);
    auto it = table.live.find(&editor);
    if (it == table.live.end()) return {};
    return it->second;
}

// ---- Editor ----

Editor::Editor(ZorvaDocument document, CommandRegistry& registry_) : registry(registry_), doc_(std::move(document)) {
    registry.ensureBuiltins();
    HatchPatterns::registerPatterns(doc_);
    auto& table = editorLifetimes();
    std::lock_guard guard(table.lock);
    table.live[this] = std::make_shared<Editor* const>(this);
}

Editor::~Editor() {
    {
        auto& table = editorLifetimes();
        std::lock_guard guard(table.lock);
        table.live.erase(this);
    }
    // Command bodies hold the editor by reference: none may run after this.
    auto& ex = Executor::main();
    for (auto& h : ownedTasks_) ex.destroy(h);
    if (backgroundTask) ex.destroy(*backgroundTask);
}

namespace {

// Whether two variable tables differ in their "HPPAT:" entries, the only ones
// the pattern table is registered from. Remembered command answers change
// other variables on every run and must not cost a re-registration.
bool hatchPatternVariablesDiffer(const StringMap& before, const StringMap& after) {
    static const std::string prefix = "HPPAT:";
    auto a = before.lower_bound(prefix), b = after.lower_bound(prefix);
    for (;; ++a, ++b) {
        const bool aEnd = a == before.end() || a->first.compare(0, prefix.size(), prefix) != 0;
        const bool bEnd = b == after.end() || b->first.compare(0, prefix.size(), prefix) != 0;
        if (aEnd || bEnd) return aEnd != bEnd;
        if (a->first != b->first || a->second != b->second) return true;
    }
}

}  // namespace

void Editor::onDocumentAssigned(const Indirect<StringMap>& oldVariables) {
    ++changeCount;
    if (!oldVariables.sharesStorageWith(doc_.variables) && hatchPatternVariablesDiffer(*oldVariables, *doc_.variables))
        HatchPatterns::registerPatterns(doc_);
    if (onChange) onChange();
}

void Editor::setDoc(ZorvaDocument document) {
    Indirect<StringMap> old = doc_.variables;
    doc_ = std::move(document);
    onDocumentAssigned(old);
}

void Editor::editDoc(const std::function<void(ZorvaDocument&)>& change) {
    Indirect<StringMap> old = doc_.variables;
    change(doc_);
    onDocumentAssigned(old);
}

void Editor::setSelection(std::set<std::int64_t> ids) {
    selection_ = std::move(ids);
    if (onSelectionChange) onSelectionChange();
}

std::string Editor::promptText() const { return request ? request->promptText() : "Command:"; }

void Editor::print(std::string line) {
    constexpr std::size_t kMaxLines = 5000, kDropped = 1000;
    bool full = log.size() >= kMaxLines;
    log.push_back(std::move(line));
    if (full) log.erase(log.begin(), log.begin() + kDropped);
    ++printed_;
    if (onLog) onLog(log.back());
}

void Editor::perform(const HostAction& action) {
    if (auto h = host.lock()) h->perform(action, *this);
}

void Editor::replaceDocument(ZorvaDocument document, std::optional<std::string> url) {
    history = UndoHistory();
    // A group or marks of the old drawing must not become steps of the new one.
    undoGroupActive = false;
    undoGroupStart.reset();
    undoMarks.clear();
    setSelection({});
    setDoc(std::move(document));
    fileURL = std::move(url);
    isDirty = false;
}

void Editor::spawnOwned(Task<void> task, std::optional<JoinHandle>* slot) {
    std::erase_if(ownedTasks_, [](const JoinHandle& h) { return h.isDone(); });
    JoinHandle h = Executor::main().spawn(std::move(task));
    ownedTasks_.push_back(h);
    if (slot) *slot = h;
}

}  // namespace zorva

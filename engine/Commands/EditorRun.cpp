// Starting a command and the work after it: resolving a typed name, the
// command run with its report, the follow-up work that keeps the drawing
// consistent, the undo step, and transparent commands.
//
// Every run has an id. A run that ends after another has begun (a start
// while a command was running, an editor driven by a script) must not clear
// the newer run's state, so the clean-up acts only while its id is still the
// active one; the same holds for a transparent command giving its parked
// prompt back.

#include "engine/Commands/Editor.h"

#include "engine/Commands/EditorServices.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"

#include <algorithm>

namespace zorva {

namespace {

// Aliases may expand to macros that start other aliases; a chain deeper than
// this is a loop.
constexpr int kAliasDepthLimit = 32;
constexpr std::size_t kLayerPreviousLimit = 50;

// Positions of the entities that the before-document did not have. Ids come
// from nextID and never go down, and new objects are appended, so the scan
// walks back from the end and stops at the first older object.
std::vector<std::size_t> newEntityPositions(const ZorvaDocument& now, const ZorvaDocument& before) {
    std::vector<std::size_t> out;
    for (std::size_t i = now.entities.size(); i-- > 0;) {
        if (now.entities[i].id < before.nextID) break;
        out.push_back(i);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

bool sameLayers(const ZorvaDocument& a, const ZorvaDocument& b) {
    return a.layers.sharesStorageWith(b.layers) || a.layers == b.layers;
}

std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const CommandError& e) {
        return e.isCancelled() ? "*Cancel*" : e.message();
    } catch (const TaskCancelled&) {
        return "*Cancel*";
    } catch (const std::exception& e) {
        return std::string("Error: ") + e.what();
    } catch (...) {
        return "Error: unknown error";
    }
}

}  // namespace

const std::set<std::string>& Editor::transparentAllowed() {
    static const std::set<std::string> names{"SETVAR", "ORTHO", "OSNAP", "SNAP", "GRIDDISPLAY", "UCS", "CANNOSCALE"};
    return names;
}

void Editor::start(std::string name) { startResolved(std::move(name), 0); }

void Editor::startResolved(std::string name, int aliasDepth) {
    registry.ensureBuiltins();
    if (const CommandDef* def = registry.lookup(name)) {
        beginCommand(*def);
        return;
    }
    auto& services = editorServices();
    if (auto expansion = services.aliasExpansion(name, doc_)) {
        if (aliasDepth >= kAliasDepthLimit) {
            print("Alias " + TextCase::upper(name) + " leads back to itself.");
            queuedInputs.clear();
            return;
        }
        std::deque<std::string> kept = std::move(queuedInputs);
        queuedInputs.clear();
        if (const CommandDef* def = registry.lookup(*expansion)) {
            queuedInputs = std::move(kept);
            beginCommand(*def);
            return;
        }
        auto tokens = services.macroTokens(*expansion);
        if (tokens.empty()) return;
        queuedInputs.assign(std::make_move_iterator(tokens.begin() + 1), std::make_move_iterator(tokens.end()));
        queuedInputs.insert(queuedInputs.end(), std::make_move_iterator(kept.begin()),
                            std::make_move_iterator(kept.end()));
        startResolved(tokens.front(), aliasDepth + 1);
        return;
    }
    if (services.isSystemVariable(name)) {
        if (const CommandDef* setvar = registry.lookup("SETVAR")) {
            queuedInputs.push_front(name);
            beginCommand(*setvar);
            return;
        }
    }
    std::string message =
        "Unknown command \"" + TextCase::upper(Utf8::clipped(name)) + "\". Press F1 or type HELP.";
    auto suggestions = services.suggest(name, registry, 3);
    if (!suggestions.empty()) {
        message += " Did you mean: ";
        for (std::size_t i = 0; i < suggestions.size() && i < 3; ++i) message += (i ? ", " : "") + suggestions[i];
        message += "?";
    }
    print(std::move(message));
    queuedInputs.clear();
}

void Editor::beginCommand(const CommandDef& found) {
    CommandDef def = found;  // the registry may change while the command runs
    if (!isIdle()) {
        // The tokens queued for the new command (a macro, a script line) stay
        // with it; only the old command is cancelled.
        std::deque<std::string> kept = std::move(queuedInputs);
        cancelCommand();
        queuedInputs = std::move(kept);
    }
    activeCommand = def;
    dynamicFace.reset();
    lastCommand = def.name;
    std::uint64_t runId = ++nextRunId_;
    activeRunId_ = runId;
    ++registry.usage[def.name];
    print("Command: " + def.name);
    spawnOwned(commandRun(std::move(def), runId, doc_), &commandTask);
}

Task<void> Editor::commandRun(CommandDef def, std::uint64_t runId, ZorvaDocument before) {
    std::exception_ptr error;
    try {
        Task<void> body = def.run ? def.run(*this) : Task<void>();
        if (body.valid()) co_await std::move(body);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) print(describe(error));
    try {
        followUp(def, before);
    } catch (...) {
        print(describe(std::current_exception()));
    }
    endOfRun(runId);
}

void Editor::followUp(const CommandDef& def, const ZorvaDocument& before) {
    auto& services = editorServices();
    if (def.modifies && doc_.variable("CONSTRAINTINFER") == "1" &&
        (def.category == "Draw" || def.category == "Modify")) {
        std::set<std::int64_t> ids;
        for (std::size_t i : newEntityPositions(doc_, before)) ids.insert(doc_.entities[i].id);
        if (!ids.empty()) services.inferConstraints(*this, ids);
    }
    bool layersChanged = !sameLayers(doc_, before);
    if (def.name != "LAYERP" && (layersChanged || doc_.currentLayer != before.currentLayer)) {
        layerPrevious.push_back({std::vector<Layer>(before.layers->begin(), before.layers->end()), before.currentLayer});
        if (layerPrevious.size() > kLayerPreviousLimit) layerPrevious.erase(layerPrevious.begin());
    }
    if (layersChanged)
        if (auto notice = services.layerNotice(before, doc_)) print(*notice);

    if (def.modifies) {
        if (doc_.entities.size() > before.entities.size() && services.anyAnnotativeStyle(doc_)) {
            ZorvaDocument copy = doc_;
            if (services.applyAnnotativeToNew(copy, before) > 0) setDoc(std::move(copy));
        }
        if (doc_.variable("DIMASSOC") != "0" && doc_.entities.size() > before.entities.size()) {
            ZorvaDocument working = doc_;
            double tol = std::max(1e-6, pickTolerance * 0.001);
            using GKind = Geometry::Kind;
            for (std::size_t i : newEntityPositions(working, before)) {
                if (working.entities[i].props.count("dimAssoc")) continue;
                if (working.entities[i].geometry.kind() == GKind::dimension) {
                    Entity e = working.entities[i];
                    services.associateDimension(e, working, tol);
                    working.entities.set(i, std::move(e));
                }
                if (working.entities[i].geometry.kind() == GKind::leader &&
                    !working.entities[i].props.count("leaderAssoc")) {
                    Entity e = working.entities[i];
                    services.associateLeader(e, working, tol);
                    working.entities.set(i, std::move(e));
                }
            }
            if (!working.sameContent(doc_)) setDoc(std::move(working));
        }
        if (!doc_.sameContent(before)) {
            ZorvaDocument updated = doc_;
            if (services.runUpdaters(updated)) setDoc(std::move(updated));
            ZorvaDocument touched = doc_;
            services.touchEditTime(touched);
            setDoc(std::move(touched));
            if (!undoGroupActive) history.record(def.name, before);
            isDirty = true;
        }
    }

    auto changes = services.sysVarChanges(before, doc_);
    if (!changes.empty() && doc_.variable("SYSMONNOTIFY") != "0") {
        std::vector<std::string> names;
        for (const auto& c : changes) {
            print("System variable " + c.name + " changed: " + c.oldValue + " \u2192 " + c.newValue);
            names.push_back(c.name);
        }
        if (onSysVarChange) onSysVarChange(names);
    }
}

void Editor::endOfRun(std::uint64_t runId) {
    if (runId != activeRunId_) return;  // a newer command owns the state now
    activeRunId_ = 0;
    activeCommand.reset();
    dynamicFace.reset();
    request.reset();
    auto& services = editorServices();
    services.setSnapTrackingActive(false);
    services.forgetSnapTracking();
    // A prompt still parked here belongs to a body that can no longer be
    // answered; it is ended, never dropped.
    if (continuation) {
        Continuation<CommandInput> parked = std::move(continuation);
        continuation = {};
        parked.resume(CommandInput::cancel());
    }
    queuedInputs.clear();
    if (onPromptChange) onPromptChange();
    if (onChange) onChange();
    spawnAfterCommandTasks();
}

bool Editor::runTransparent(std::string name, std::vector<std::string> inputs) {
    const CommandDef* found = registry.lookup(name);
    if (!found) {
        print("Unknown command \"" + TextCase::upper(Utf8::clipped(name)) + "\".");
        return true;
    }
    if (isIdle() || transparentCommand || !continuation || !request) return false;
    if (found->modifies && !transparentAllowed().count(found->name)) {
        print("** " + found->name + " cannot be used transparently. **");
        print(promptText());
        return true;
    }
    CommandDef def = *found;
    Continuation<CommandInput> parked = std::move(continuation);
    continuation = {};
    std::optional<InputRequest> parkedRequest = request;
    std::deque<std::string> parkedQueue = std::move(queuedInputs);
    queuedInputs.assign(std::make_move_iterator(inputs.begin()), std::make_move_iterator(inputs.end()));
    transparentCommand = def;
    print(">>" + def.name);
    spawnOwned(transparentRun(std::move(def), activeRunId_, std::move(parked), std::move(parkedRequest),
                              std::move(parkedQueue)),
               nullptr);
    return true;
}

Task<void> Editor::transparentRun(CommandDef def, std::uint64_t outerRunId, Continuation<CommandInput> parked,
                                  std::optional<InputRequest> parkedRequest, std::deque<std::string> parkedQueue) {
    std::exception_ptr error;
    try {
        Task<void> body = def.run ? def.run(*this) : Task<void>();
        if (body.valid()) co_await std::move(body);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // Inside another command every failure but a user message is a cancel.
        std::string text = "*Cancel*";
        try {
            std::rethrow_exception(error);
        } catch (const CommandError& e) {
            if (!e.isCancelled()) text = e.message();
        } catch (...) {
        }
        print(std::move(text));
    }
    transparentCommand.reset();
    if (outerRunId != activeRunId_ || outerRunId == 0) {
        // The outer command is gone (cancelled, replaced): its prompt ends.
        parked.resume(CommandInput::cancel());
        co_return;
    }
    queuedInputs = std::move(parkedQueue);
    request = std::move(parkedRequest);
    continuation = std::move(parked);
    print("Resuming " + (activeCommand ? activeCommand->name : def.name) + " command.");
    print(promptText());
    if (onPromptChange) onPromptChange();
}

void Editor::startAfterCommand(Task<void> task) {
    afterCommand_.push_back(std::move(task));
    if (isIdle()) spawnAfterCommandTasks();
}

void Editor::spawnAfterCommandTasks() {
    std::erase_if(afterCommandTasks_, [](const JoinHandle& h) { return h.isDone(); });
    auto tasks = std::move(afterCommand_);
    afterCommand_.clear();
    for (auto& t : tasks) {
        std::optional<JoinHandle> h;
        spawnOwned(std::move(t), &h);
        afterCommandTasks_.push_back(*h);
    }
}

Task<void> Editor::waitBackground() {
    for (;;) {
        if (backgroundTask && !backgroundTask->isDone()) {
            JoinHandle h = *backgroundTask;
            co_await h;
            continue;
        }
        auto pending = std::find_if(afterCommandTasks_.begin(), afterCommandTasks_.end(),
                                    [](const JoinHandle& h) { return !h.isDone(); });
        if (pending == afterCommandTasks_.end()) co_return;
        JoinHandle h = *pending;
        co_await h;
    }
}

}  // namespace zorva

#pragma once
// The Editor runs typed commands on one document.
//
// A line comes in through submit(): with no command running its first word
// names a command (registry, user alias, system variable) and the rest is
// queued as answers; with a command running it answers the pending prompt or
// runs a transparent command. A command body is a Task on the main executor;
// each prompt (askRaw and the typed get* functions) answers itself from the
// queued tokens or parks the body in `continuation` until feed() gives the
// answer. When the body ends the editor prints its outcome, runs the
// follow-up work (updaters, notices, one undo step) and goes idle.
//
// Everything runs on one thread; nothing here is synchronised. Hooks into
// later subsystems (parser, picking, snapping, updaters, notices) go through
// EditorServices. Prompt helpers, selection, picking, point modifiers and the
// script runner are free functions of their own files that take `Editor&`,
// so this class does not grow with every subsystem.
//
// Tokens in `queuedInputs` may carry markers: U+0002 in front of a token
// written in double quotes, U+0003 as a whole token for a pause for the user.
// A keyword answer beginning with U+0001 is a point modifier ("\x01FROM") or
// an object-snap override ("\x01SNAP:END") for the point prompt to resolve.

#include "engine/Commands/CommandDef.h"
#include "engine/Commands/Task.h"
#include "engine/Geometry/DraftSettings.h"
#include "engine/Math/Vector.h"
#include "engine/Model/Document.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace zorva {

class ScriptRecorder;
struct ConstraintDragState;
namespace DynamicUCS {
struct Face;
}

inline constexpr char kPointModifierMark = '\x01';
inline constexpr char kLiteralMark = '\x02';
inline constexpr char kPauseMark = '\x03';

// ---- prompts ----

struct InputRequest {
    enum class Kind { point, distance, angle, integer, string, selection, entity, keyword };

    std::string message;
    std::set<Kind> kinds;
    std::vector<std::string> keywords;  // display order
    std::optional<std::string> defaultValue;  // as shown in <>; what Enter gives is the prompt function's choice
    std::optional<Vec2> base;
    // Called by the host with the cursor while the prompt waits.
    std::function<std::vector<Geometry>(Vec2)> preview;
    bool allowEmpty = false;
    bool rotatable = false;  // the host may turn a dragged preview by quarter turns

    // message, " [A/B]", " <default>", ":" (no space after the colon).
    std::string promptText() const;
    bool accepts(Kind k) const { return kinds.count(k) > 0; }
    bool acceptsOnly(Kind k) const { return kinds.size() == 1 && accepts(k); }
};

struct CommandInput {
    enum class Case { point, number, text, keyword, selection, enter, cancel };
    struct Point {
        Vec2 p;
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct Number {
        double value = 0;
        friend bool operator==(const Number&, const Number&) = default;
    };
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Keyword {
        std::string text;
        friend bool operator==(const Keyword&, const Keyword&) = default;
    };
    struct Selection {
        std::vector<std::int64_t> ids;
        friend bool operator==(const Selection&, const Selection&) = default;
    };
    struct Enter {
        friend bool operator==(const Enter&, const Enter&) = default;
    };
    struct Cancel {
        friend bool operator==(const Cancel&, const Cancel&) = default;
    };

    std::variant<Point, Number, Text, Keyword, Selection, Enter, Cancel> value = Enter{};

    static CommandInput point(Vec2 p) { return {Point{p}}; }
    static CommandInput number(double v) { return {Number{v}}; }
    static CommandInput text(std::string t) { return {Text{std::move(t)}}; }
    static CommandInput keyword(std::string k) { return {Keyword{std::move(k)}}; }
    static CommandInput selection(std::vector<std::int64_t> ids) { return {Selection{std::move(ids)}}; }
    static CommandInput enter() { return {Enter{}}; }
    static CommandInput cancel() { return {Cancel{}}; }

    Case kind() const { return Case(value.index()); }
    bool is(Case c) const { return kind() == c; }
    // The payload of that case, or null.
    const Vec2* asPoint() const;
    const double* asNumber() const;
    const std::string* asText() const;
    const std::string* asKeyword() const;
    const std::vector<std::int64_t>* asSelection() const;

    friend bool operator==(const CommandInput&, const CommandInput&) = default;
};

// Thrown by prompts and commands; the command runner prints an invalid
// error's message unchanged and "*Cancel*" for a cancellation.
class CommandError : public std::exception {
public:
    enum class Kind { invalid, cancelled };
    static CommandError invalid(std::string message) { return CommandError(Kind::invalid, std::move(message)); }
    static CommandError cancelled() { return CommandError(Kind::cancelled, {}); }

    Kind kind() const { return kind_; }
    bool isCancelled() const { return kind_ == Kind::cancelled; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return kind_ == Kind::invalid ? message_.c_str() : "cancelled"; }
    friend bool operator==(const CommandError& a, const CommandError& b) {
        return a.kind_ == b.kind_ && (a.kind_ == Kind::cancelled || a.message_ == b.message_);
    }

private:
    CommandError(Kind k, std::string m) : kind_(k), message_(std::move(m)) {}
    Kind kind_;
    std::string message_;
};

// The failure of the input parser; declared here because Editor::parse
// returns it. The parser's own header reopens the namespace.
namespace InputParser {
struct ParseFailure {
    std::string message;
    friend bool operator==(const ParseFailure&, const ParseFailure&) = default;
};
}  // namespace InputParser

using ParseResult = std::variant<CommandInput, InputParser::ParseFailure>;

// ---- host actions ----

struct HostAction {
    enum class Case {
        zoomWindow, zoomScale, pan, open, save, saveAs, exportFile, plot, importFile, showPanel, setViewStyle,
        setView, message, zoomExtents, regen, show2D, show3D, showSplit, render, walkthrough, newDocument,
    };
    struct ZoomWindow { BBox2 box; friend bool operator==(const ZoomWindow&, const ZoomWindow&) = default; };
    struct ZoomScale { double factor = 1; friend bool operator==(const ZoomScale&, const ZoomScale&) = default; };
    struct Pan { Vec2 by; friend bool operator==(const Pan&, const Pan&) = default; };
    // An absent path leaves the choice of file to the host.
    struct Open { std::optional<std::string> path; friend bool operator==(const Open&, const Open&) = default; };
    struct Save { std::optional<std::string> path; friend bool operator==(const Save&, const Save&) = default; };
    struct SaveAs { std::optional<std::string> path; friend bool operator==(const SaveAs&, const SaveAs&) = default; };
    struct Export {
        std::string format;
        std::optional<std::string> path;
        friend bool operator==(const Export&, const Export&) = default;
    };
    struct Plot { std::optional<std::string> path; friend bool operator==(const Plot&, const Plot&) = default; };
    struct ImportFile {
        std::optional<std::string> path;
        friend bool operator==(const ImportFile&, const ImportFile&) = default;
    };
    struct ShowPanel { std::string name; friend bool operator==(const ShowPanel&, const ShowPanel&) = default; };
    struct SetViewStyle {
        std::string name;
        friend bool operator==(const SetViewStyle&, const SetViewStyle&) = default;
    };
    struct SetView { std::string name; friend bool operator==(const SetView&, const SetView&) = default; };
    struct Message { std::string text; friend bool operator==(const Message&, const Message&) = default; };
    struct ZoomExtents { friend bool operator==(const ZoomExtents&, const ZoomExtents&) = default; };
    struct Regen { friend bool operator==(const Regen&, const Regen&) = default; };
    struct Show2D { friend bool operator==(const Show2D&, const Show2D&) = default; };
    struct Show3D { friend bool operator==(const Show3D&, const Show3D&) = default; };
    struct ShowSplit { friend bool operator==(const ShowSplit&, const ShowSplit&) = default; };
    struct Render { friend bool operator==(const Render&, const Render&) = default; };
    struct Walkthrough { friend bool operator==(const Walkthrough&, const Walkthrough&) = default; };
    struct NewDocument { friend bool operator==(const NewDocument&, const NewDocument&) = default; };

    std::variant<ZoomWindow, ZoomScale, Pan, Open, Save, SaveAs, Export, Plot, ImportFile, ShowPanel, SetViewStyle,
                 SetView, Message, ZoomExtents, Regen, Show2D, Show3D, ShowSplit, Render, Walkthrough, NewDocument>
        value = Regen{};

    Case kind() const { return Case(value.index()); }
    friend bool operator==(const HostAction&, const HostAction&) = default;
};

// What performs host actions (the command-line tool, the agent server, the
// engine session). Called on the main thread; returns nothing to the editor.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    virtual void perform(const HostAction& action, Editor& editor) = 0;
};

// ---- the editor ----

class Editor final {
public:
    struct PointAnswer {
        enum class Case { point, keyword, none };
        Case kind = Case::none;
        Vec2 pointValue;
        std::string keywordText;

        static PointAnswer ofPoint(Vec2 p) { return {Case::point, p, {}}; }
        static PointAnswer ofKeyword(std::string k) { return {Case::keyword, {}, std::move(k)}; }
        static PointAnswer none() { return {}; }
        std::optional<Vec2> point() const { return kind == Case::point ? std::optional<Vec2>(pointValue) : std::nullopt; }
        const std::string* keyword() const { return kind == Case::keyword ? &keywordText : nullptr; }
        friend bool operator==(const PointAnswer&, const PointAnswer&) = default;
    };
    struct NumberAnswer {
        enum class Case { value, keyword, none };
        Case kind = Case::none;
        double number = 0;
        std::string keywordText;

        static NumberAnswer ofValue(double v) { return {Case::value, v, {}}; }
        static NumberAnswer ofKeyword(std::string k) { return {Case::keyword, 0, std::move(k)}; }
        static NumberAnswer none() { return {}; }
        std::optional<double> value() const { return kind == Case::value ? std::optional<double>(number) : std::nullopt; }
        const std::string* keyword() const { return kind == Case::keyword ? &keywordText : nullptr; }
        friend bool operator==(const NumberAnswer&, const NumberAnswer&) = default;
    };
    struct ErasedObjects {
        std::vector<Entity> entities;
        std::vector<BIMElement> elements;
    };
    struct LayerState {
        std::vector<Layer> layers;
        std::string current;
    };
    struct PickCycle {
        Vec2 point;
        std::int64_t index = 0;
    };

    Editor(ZorvaDocument document, CommandRegistry& registry);
    // Cancels and frees every task the editor started; their bodies never
    // run again.
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // ---- document and selection (observed) ----
    const ZorvaDocument& doc() const { return doc_; }
    // Every assignment: changeCount + 1, hatch patterns registered again when
    // the variables differ, then onChange.
    void setDoc(ZorvaDocument document);
    // Changes the document in place, then runs the observer as setDoc does.
    void editDoc(const std::function<void(ZorvaDocument&)>& change);
    const std::set<std::int64_t>& selection() const { return selection_; }
    void setSelection(std::set<std::int64_t> ids);  // then onSelectionChange

    std::int64_t changeCount = 0;
    UndoHistory history;
    DraftSettings settings;
    std::optional<std::string> fileURL;
    bool isDirty = false;
    std::weak_ptr<EditorHost> host;
    CommandRegistry& registry;
    std::function<void()> onChange;
    std::function<void()> onSelectionChange;
    std::function<void()> onPromptChange;
    std::function<void(const std::vector<std::string>&)> onSysVarChange;
    std::function<void(const std::string&)> onLog;
    std::vector<std::string> log;
    std::optional<CommandDef> activeCommand;
    std::optional<InputRequest> request;
    Continuation<CommandInput> continuation;
    std::deque<std::string> queuedInputs;
    std::optional<std::string> lastCommand;
    std::optional<Vec2> storedLastPoint;
    std::optional<Vec2> relativeZeroLock;  // while set, it is the last point
    std::optional<Vec2> cursor;
    std::optional<JoinHandle> commandTask;
    double dragRotation = 0;
    bool forceClassicArray = false;
    std::set<std::int64_t> previousSelection;
    bool pausedForUser = false;
    std::int64_t scriptDepth = 0;
    bool scriptInterrupted = false;
    std::optional<std::vector<std::string>> pendingScript;
    std::shared_ptr<ScriptRecorder> recorder;
    std::shared_ptr<ScriptRecorder> actionRecorder;
    std::optional<JoinHandle> backgroundTask;
    std::vector<std::string> commandHistory;  // oldest first, with repeats
    std::vector<std::string> recentInputs;    // oldest first, distinct
    std::optional<std::string> lastRecordedScript;
    std::optional<ErasedObjects> lastErased;
    std::shared_ptr<ConstraintDragState> constraintDrag;
    std::vector<LayerState> layerPrevious;  // newest last, at most 50
    std::optional<PickCycle> pickCycle;
    std::optional<std::set<SnapKind>> activeSnapOverride;
    bool inSubmit = false;
    bool undoGroupActive = false;
    std::optional<ZorvaDocument> undoGroupStart;
    std::vector<std::int64_t> undoMarks;
    std::optional<CommandDef> transparentCommand;
    double pickTolerance = 10.0;  // drawing units
    std::shared_ptr<const DynamicUCS::Face> dynamicFace;

    std::optional<Vec2> lastPoint() const { return relativeZeroLock ? relativeZeroLock : storedLastPoint; }
    void setLastPoint(std::optional<Vec2> p) { storedLastPoint = p; }
    bool isIdle() const { return !activeCommand.has_value(); }
    std::string promptText() const;

    // Appends to the log (dropping the oldest 1,000 lines at 5,000), then onLog.
    void print(std::string line);
    // Lines printed since construction; unlike log.size() it never goes down.
    std::uint64_t printedLines() const { return printed_; }
    // Sends an action to the host; dropped when there is none.
    void perform(const HostAction& action);

    // Fresh history, empty selection, the new document, its location, clean.
    void replaceDocument(ZorvaDocument document, std::optional<std::string> url);

    // ---- feeding command lines ----
    void submit(std::string line);
    static std::vector<std::string> tokenize(const std::string& line);
    void feedToken(std::string token);
    // Resumes the parked prompt with the answer; never runs the body inline.
    void feed(CommandInput answer);
    // Submits the line and drives it to its end, answering leftover prompts
    // with Enter; returns the lines printed meanwhile.
    Task<std::vector<std::string>> run(std::string line);
    Task<void> waitIdle();
    Task<void> waitForInputOrIdle();
    void cancelCommand();
    void cancel();  // also marks a running script as interrupted
    void runMacro(std::string macro);

    // ---- starting commands ----
    void start(std::string name);
    bool runTransparent(std::string name, std::vector<std::string> inputs);
    static const std::set<std::string>& transparentAllowed();
    // Queues a task to start when the running command has ended (at once when
    // idle), tracked like a background task: a script started by a command
    // cannot wait on the command it was started from.
    void startAfterCommand(Task<void> task);
    // Waits for the background task and the tasks started after commands.
    Task<void> waitBackground();

    // ---- prompts ----
    Task<CommandInput> askRaw(InputRequest request);
    Task<CommandInput> ask(InputRequest request);
    ParseResult parse(const std::string& text, const InputRequest& request) const;
    Task<std::optional<std::string>> getString(std::string message, std::optional<std::string> defaultValue);
    Task<PointAnswer> getPoint(std::string message, std::optional<Vec2> base, std::vector<std::string> keywords,
                               std::function<std::vector<Geometry>(Vec2)> preview);
    Task<std::optional<std::int64_t>> getInteger(std::string message, std::optional<std::int64_t> defaultValue);
    Task<std::optional<std::string>> getKeyword(std::string message, std::vector<std::string> keywords,
                                                std::optional<std::string> defaultValue);
    Task<Vec2> requirePoint(std::string message, std::optional<Vec2> base,
                            std::function<std::vector<Geometry>(Vec2)> preview);
    Task<std::optional<std::int64_t>> getEntity(std::string message);
    Task<NumberAnswer> getDistance(std::string message, std::optional<Vec2> base, std::optional<double> defaultValue,
                                   std::vector<std::string> keywords,
                                   std::function<std::vector<Geometry>(Vec2)> preview);
    Task<NumberAnswer> getAngle(std::string message, std::optional<Vec2> base, std::optional<double> defaultValue,
                                std::vector<std::string> keywords, std::function<std::vector<Geometry>(Vec2)> preview);

    // ---- undo, redo, transactions ----
    void undo();
    void redo();
    void endUndoGroup();
    // One undo step for an edit made outside a command; nothing when the
    // change leaves the document as it was; rethrows the change's error.
    void transaction(const std::string& label, const std::function<void(ZorvaDocument&)>& change);

    // ---- command-line history ----
    static constexpr std::size_t historyLimit = 1000;
    static constexpr std::size_t recentInputsLimit = 200;
    // Shared by every editor of the process.
    static std::optional<std::string>& historyFile();
    void recordHistory(const std::string& line, bool atPrompt);
    std::optional<std::string> historyEntry(std::int64_t back, const std::string& prefix) const;
    void setCommandHistory(std::vector<std::string> lines);
    void clearHistory();

private:
    Task<void> commandRun(CommandDef def, std::uint64_t runId, ZorvaDocument before);
    Task<void> transparentRun(CommandDef def, std::uint64_t outerRunId, Continuation<CommandInput> parked,
                              std::optional<InputRequest> parkedRequest, std::deque<std::string> parkedQueue);
    Task<void> drive();
    void followUp(const CommandDef& def, const ZorvaDocument& before);
    void endOfRun(std::uint64_t runId);
    void beginCommand(const CommandDef& def);
    void startResolved(std::string name, int aliasDepth);
    void onDocumentAssigned(const Indirect<StringMap>& oldVariables);
    void spawnOwned(Task<void> task, std::optional<JoinHandle>* slot);
    Task<CommandInput> resolveModifier(CommandInput answer, InputRequest request);
    void spawnAfterCommandTasks();
    // Without leading and trailing Unicode space separators and tabs.
    static std::string trimLine(const std::string& line);

    ZorvaDocument doc_;
    std::set<std::int64_t> selection_;
    std::uint64_t printed_ = 0;
    std::uint64_t nextRunId_ = 0;
    std::uint64_t activeRunId_ = 0;      // 0: idle
    std::uint64_t promptSerial_ = 0;      // tells a prompt whether `request` is still its own
    std::vector<JoinHandle> ownedTasks_;  // every task this editor spawned, for the destructor
    std::vector<Task<void>> afterCommand_;
    std::vector<JoinHandle> afterCommandTasks_;
};

}  // namespace zorva

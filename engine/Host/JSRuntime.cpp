#include "engine/Host/JSRuntime.h"

#include "engine/Commands/Editor.h"
#include "engine/Host/JavaScriptCoreLibrary.h"
#include "engine/Host/ScriptFunctions.h"
#include "engine/Math/Json.h"
#include "engine/Math/TextCase.h"

#include <boost/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace zorva {

namespace json = boost::json;

namespace {

// The functions a script sees besides the table.
const std::string kPrint = "print";
const std::string kRegisterCommand = "registerCommand";

// How long the serving task blocks the main thread at a time while it waits
// for the script thread, before it gives other tasks a turn.
constexpr auto kServeWait = std::chrono::milliseconds(2);

// ---- stopping a runaway script ----
//
// JavaScriptCore's watchdog calls back into the runtime each time a script
// has used this much processor time on its thread; the callback ends the
// script when an interrupt came in since the script started or when the
// process has grown by more than the memory limit since then. A script that
// waits in a `zorva` call looks at the interrupt on its own.

constexpr double kWatchdogSeconds = 0.05;
constexpr auto kInterruptPoll = std::chrono::milliseconds(20);

const std::string kInterruptedMessage = "The script was interrupted.";
const std::string kOutOfMemoryMessage = "The script ran out of memory.";

// Interrupts so far (SIGINT or JSRuntime::interrupt); a script started at
// count n is interrupted once the count differs. Lock-free, so the signal
// handler may add to it.
std::atomic<unsigned> gInterrupts{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

// A quarter of the physical memory: a script can use a lot, but the machine
// keeps room for the program and everything else.
std::size_t defaultScriptMemoryLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::size_t(2) << 30;
    return static_cast<std::size_t>(pages) / 4 * static_cast<std::size_t>(pageSize);
}

std::atomic<std::size_t>& scriptMemoryLimit() {
    static std::atomic<std::size_t> limit{defaultScriptMemoryLimit()};
    return limit;
}

// The process's resident memory in bytes, 0 when it cannot be read.
std::size_t residentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%lu %lu", &size, &resident) == 2;
    std::fclose(statm);
    return read ? static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// While any script runs, SIGINT interrupts the scripts instead of ending the
// program; the previous disposition is back as soon as none runs. Main
// thread only.
int gScriptsRunning = 0;
struct sigaction gSigintBefore {};

void interruptScriptsOnSigint(int) { JSRuntime::interrupt(); }

void scriptStarted() {
    if (gScriptsRunning++ > 0) return;
    struct sigaction action {};
    action.sa_handler = &interruptScriptsOnSigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &gSigintBefore);
}

void scriptEnded() {
    if (--gScriptsRunning > 0) return;
    sigaction(SIGINT, &gSigintBefore, nullptr);
}

// ---- JavaScriptCore values (script thread only) ----

// The library, loaded by the first script that runs (JavaScriptCoreLibrary.h).
const JavaScriptCoreLibrary& jsApi() { return JavaScriptCoreLibrary::get(); }

struct JSText {
    JSStringRef ref;
    explicit JSText(const std::string& s) : ref(jsApi().JSStringCreateWithUTF8CString(s.c_str())) {}
    ~JSText() { jsApi().JSStringRelease(ref); }
    JSText(const JSText&) = delete;
    JSText& operator=(const JSText&) = delete;
};

std::string toStd(JSStringRef s) {
    if (!s) return {};
    std::string out(jsApi().JSStringGetMaximumUTF8CStringSize(s), '\0');
    std::size_t written = jsApi().JSStringGetUTF8CString(s, out.data(), out.size());
    out.resize(written > 0 ? written - 1 : 0);
    return out;
}

std::string toStd(JSContextRef ctx, JSValueRef v) {
    JSValueRef ignored = nullptr;
    JSStringRef s = jsApi().JSValueToStringCopy(ctx, v, &ignored);
    std::string out = toStd(s);
    if (s) jsApi().JSStringRelease(s);
    return out;
}

JSValueRef property(JSContextRef ctx, JSObjectRef object, const std::string& name) {
    JSText key(name);
    JSValueRef ignored = nullptr;
    return jsApi().JSObjectGetProperty(ctx, object, key.ref, &ignored);
}

// An exception as users read it: "line 3: ReferenceError: Can't find variable: x".
std::string describeException(JSContextRef ctx, JSValueRef exception) {
    std::string text = toStd(ctx, exception);
    if (jsApi().JSValueIsObject(ctx, exception)) {
        JSObjectRef object = jsApi().JSValueToObject(ctx, exception, nullptr);
        JSValueRef line = property(ctx, object, "line");
        if (jsApi().JSValueIsNumber(ctx, line)) {
            double n = jsApi().JSValueToNumber(ctx, line, nullptr);
            if (n >= 1 && n < 1e9) return "line " + std::to_string(static_cast<long long>(n)) + ": " + text;
        }
    }
    return text;
}

JSValueRef makeError(JSContextRef ctx, const std::string& message) {
    JSText text(message);
    JSValueRef arg = jsApi().JSValueMakeString(ctx, text.ref);
    return jsApi().JSObjectMakeError(ctx, 1, &arg, nullptr);
}

// A script value as JSON; what has no JSON form (undefined, functions) is null.
json::value scriptValueToJson(JSContextRef ctx, JSValueRef v) {
    JSValueRef exception = nullptr;
    JSStringRef s = jsApi().JSValueCreateJSONString(ctx, v, 0, &exception);
    if (!s) return nullptr;
    std::string text = toStd(s);
    jsApi().JSStringRelease(s);
    return Json::parse(text);
}

JSValueRef jsonToScriptValue(JSContextRef ctx, const json::value& v) {
    JSText text(Json::write(v));
    JSValueRef out = jsApi().JSValueMakeFromJSONString(ctx, text.ref);
    return out ? out : jsApi().JSValueMakeNull(ctx);
}

struct Job {
    std::function<void()> work;  // runs on the script thread; throws JSError
    bool done = false;
    std::optional<std::string> error;
};

// One `zorva` call waiting for the main thread.
struct Call {
    std::uint64_t seq = 0;
    std::string name;
    json::array args;
};

struct Reply {
    json::value result;
    std::optional<std::string> error;
};

}  // namespace

struct JSRuntime::Impl : std::enable_shared_from_this<JSRuntime::Impl> {
    std::string scriptPath;

    // Shared between the threads, under `mutex`.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Job>> jobs;
    std::optional<Call> pendingCall;
    std::map<std::uint64_t, Reply> replies;
    std::uint64_t nextSeq = 0;
    bool stopping = false;

    // Script thread only.
    std::thread thread;
    JSGlobalContextRef context = nullptr;
    JSClassRef functionClass = nullptr;
    std::map<std::string, JSValueRef> commandFunctions;  // by command name
    int jobDepth = 0;                   // jobs running, nested ones included
    unsigned interruptMark = 0;         // gInterrupts when the outermost job started
    std::size_t residentAtStart = 0;    // the process's resident bytes then
    std::optional<std::string> stopped;  // why the watchdog ended the script

    explicit Impl(std::string path) : scriptPath(std::move(path)) {}

    void start() { thread = std::thread([this] { threadMain(); }); }

    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
    }

    // ---- the script thread ----

    void threadMain();
    void ensureContext();
    void runJob(const std::shared_ptr<Job>& job);
    Reply callMain(std::string name, json::array args);
    bool interrupted() const { return gInterrupts.load() != interruptMark; }
    static bool shouldTerminate(JSContextRef ctx, void* self);
    // Throws the script's failure: why the script was stopped, when it was,
    // else the exception as users read it.
    [[noreturn]] void fail(JSContextRef ctx, JSValueRef exception);
    static JSValueRef callback(JSContextRef ctx, JSObjectRef function, JSObjectRef, std::size_t argc,
                               const JSValueRef argv[], JSValueRef* exception);
    JSValueRef registerCommand(JSContextRef ctx, std::size_t argc, const JSValueRef argv[], JSValueRef* exception);

    // ---- the main thread ----

    std::string registerOnMain(Editor& editor, const ScriptFunctions::ScriptCommand& command);
};

namespace {

thread_local JSRuntime::Impl* tRuntime = nullptr;

}  // namespace

void JSRuntime::Impl::threadMain() {
    tRuntime = this;
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return stopping || !jobs.empty(); });
        if (stopping) break;
        auto job = jobs.front();
        jobs.pop_front();
        lock.unlock();
        runJob(job);
        lock.lock();
    }
    for (auto& job : jobs) {
        job->error = "The script was stopped.";
        job->done = true;
    }
    jobs.clear();
    lock.unlock();
    if (context) {
        for (auto& [name, fn] : commandFunctions) jsApi().JSValueUnprotect(context, fn);
        // The context (and with it JavaScriptCore's virtual machine) is kept
        // to the end of the process: tearing the machine down runs library
        // code that the undefined-behaviour checker misreads as a bad object,
        // and a run keeps at most one runtime per script file and plugin.
        jsApi().JSGarbageCollect(context);
    }
}

void JSRuntime::Impl::ensureContext() {
    if (context) return;
    const JavaScriptCoreLibrary& api = jsApi();  // throws when JavaScript is not available
    JSClassDefinition def{};  // as kJSClassDefinitionEmpty: every field 0
    def.className = "ZorvaFunction";
    def.callAsFunction = &Impl::callback;
    functionClass = api.JSClassCreate(&def);
    context = api.JSGlobalContextCreate(nullptr);
    api.JSContextGroupSetExecutionTimeLimit(api.JSContextGetGroup(context), kWatchdogSeconds, &Impl::shouldTerminate,
                                            this);
    JSObjectRef zorva = api.JSObjectMake(context, nullptr, nullptr);
    auto fixed = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;
    auto add = [&](const std::string& name) {
        // The private data names the function; the strings live for the process.
        JSObjectRef fn = api.JSObjectMake(context, functionClass, const_cast<std::string*>(&name));
        JSText key(name);
        api.JSObjectSetProperty(context, zorva, key.ref, fn, fixed, nullptr);
    };
    for (const std::string& name : ScriptFunctions::names()) add(name);
    add(kPrint);
    JSText key("zorva");
    api.JSObjectSetProperty(context, api.JSContextGetGlobalObject(context), key.ref, zorva, fixed, nullptr);
}

void JSRuntime::Impl::runJob(const std::shared_ptr<Job>& job) {
    if (jobDepth++ == 0) {
        interruptMark = gInterrupts.load();
        residentAtStart = residentBytes();
        stopped.reset();
    }
    std::optional<std::string> error;
    try {
        ensureContext();
        job->work();
    } catch (const std::exception& e) {
        error = e.what();
    }
    --jobDepth;
    {
        std::lock_guard lock(mutex);
        job->error = std::move(error);
        job->done = true;
    }
    changed.notify_all();
}

bool JSRuntime::Impl::shouldTerminate(JSContextRef ctx, void* data) {
    auto* self = static_cast<Impl*>(data);
    if (self->interrupted()) {
        self->stopped = kInterruptedMessage;
        return true;
    }
    const std::size_t resident = residentBytes();
    if (resident > self->residentAtStart && resident - self->residentAtStart > scriptMemoryLimit().load()) {
        self->stopped = kOutOfMemoryMessage;
        return true;
    }
    // The watchdog calls once per limit only when the limit is set again.
    const JavaScriptCoreLibrary& api = jsApi();
    api.JSContextGroupSetExecutionTimeLimit(api.JSContextGetGroup(ctx), kWatchdogSeconds, &Impl::shouldTerminate, self);
    return false;
}

void JSRuntime::Impl::fail(JSContextRef ctx, JSValueRef exception) {
    if (stopped) throw JSError(*stopped);
    if (interrupted()) throw JSError(kInterruptedMessage);
    throw JSError(describeException(ctx, exception));
}

// Hands one call to the main thread and waits for its reply. Jobs posted
// meanwhile (a command run by this call that runs script code of this
// runtime) run here, nested, so the script thread never waits on itself.
Reply JSRuntime::Impl::callMain(std::string name, json::array args) {
    std::unique_lock lock(mutex);
    std::uint64_t seq = ++nextSeq;
    pendingCall = Call{seq, std::move(name), std::move(args)};
    changed.notify_all();
    for (;;) {
        // A signal cannot wake the wait, so an interrupt is polled for.
        changed.wait_for(lock, kInterruptPoll, [&] { return stopping || replies.count(seq) || !jobs.empty(); });
        if (auto it = replies.find(seq); it != replies.end()) {
            Reply reply = std::move(it->second);
            replies.erase(it);
            return reply;
        }
        if (stopping) return Reply{nullptr, std::string("The script was stopped.")};
        // A call the main thread has not taken yet is withdrawn; one it serves
        // is waited for, as the command it runs cannot be torn down halfway.
        if (interrupted() && pendingCall && pendingCall->seq == seq) {
            pendingCall.reset();
            return Reply{nullptr, kInterruptedMessage};
        }
        if (jobs.empty()) continue;
        auto job = jobs.front();
        jobs.pop_front();
        lock.unlock();
        runJob(job);
        lock.lock();
    }
}

JSValueRef JSRuntime::Impl::callback(JSContextRef ctx, JSObjectRef function, JSObjectRef, std::size_t argc,
                                     const JSValueRef argv[], JSValueRef* exception) {
    Impl* self = tRuntime;
    const auto* name = static_cast<const std::string*>(jsApi().JSObjectGetPrivate(function));
    if (!self || !name) {
        *exception = makeError(ctx, "zorva is not available here.");
        return jsApi().JSValueMakeUndefined(ctx);
    }
    if (*name == kRegisterCommand) return self->registerCommand(ctx, argc, argv, exception);
    json::array args;
    try {
        for (std::size_t i = 0; i < argc; ++i) args.push_back(scriptValueToJson(ctx, argv[i]));
    } catch (const std::exception& e) {
        *exception = makeError(ctx, "zorva." + *name + ": " + e.what());
        return jsApi().JSValueMakeUndefined(ctx);
    }
    Reply reply = self->callMain(*name, std::move(args));
    if (reply.error) {
        *exception = makeError(ctx, *reply.error);
        return jsApi().JSValueMakeUndefined(ctx);
    }
    if (*name == kPrint) return jsApi().JSValueMakeUndefined(ctx);
    return jsonToScriptValue(ctx, reply.result);
}

// registerCommand(name, fn[, options]): `fn` is a function or the name of a
// global one. The function itself is kept, so it need not be global.
JSValueRef JSRuntime::Impl::registerCommand(JSContextRef ctx, std::size_t argc, const JSValueRef argv[],
                                            JSValueRef* exception) {
    json::array args;
    std::optional<JSObjectRef> fn;
    try {
        args.push_back(argc > 0 ? scriptValueToJson(ctx, argv[0]) : json::value(nullptr));
        json::value function = nullptr;
        const JavaScriptCoreLibrary& api = jsApi();
        if (argc > 1 && api.JSValueIsObject(ctx, argv[1]) &&
            api.JSObjectIsFunction(ctx, api.JSValueToObject(ctx, argv[1], nullptr))) {
            fn = jsApi().JSValueToObject(ctx, argv[1], nullptr);
            std::string fnName = toStd(ctx, property(ctx, *fn, "name"));
            function = fnName.empty() ? "anonymous" : fnName;
        } else if (argc > 1) {
            function = scriptValueToJson(ctx, argv[1]);
        }
        args.push_back(function);
        args.push_back(argc > 2 ? scriptValueToJson(ctx, argv[2]) : json::value(nullptr));
    } catch (const std::exception& e) {
        *exception = makeError(ctx, std::string("registerCommand: ") + e.what());
        return jsApi().JSValueMakeUndefined(ctx);
    }
    Reply reply = callMain(kRegisterCommand, std::move(args));
    if (reply.error) {
        *exception = makeError(ctx, *reply.error);
        return jsApi().JSValueMakeUndefined(ctx);
    }
    std::string command = reply.result.is_string() ? std::string(reply.result.get_string()) : std::string();
    if (auto old = commandFunctions.find(command); old != commandFunctions.end()) {
        jsApi().JSValueUnprotect(ctx, old->second);
        commandFunctions.erase(old);
    }
    if (fn && !command.empty()) {
        jsApi().JSValueProtect(ctx, *fn);
        commandFunctions[command] = *fn;
    }
    return jsonToScriptValue(ctx, reply.result);
}

// ---- the main thread ----

namespace {

bool validCommandName(const std::string& name) {
    if (name.empty()) return false;
    // Bytes of multi-byte characters pass: names are letters of any script.
    return std::all_of(name.begin(), name.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || std::isalnum(u) || c == '_' || c == '-';
    });
}

std::string stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

Task<void> callCommandFunction(std::shared_ptr<JSRuntime::Impl> self, Editor* editor, std::string command,
                               std::string function);

Task<void> scriptCommandBody(Editor& editor, std::weak_ptr<JSRuntime::Impl> weak, std::string command,
                             std::string function, std::string pluginName, bool modifies) {
    auto self = weak.lock();
    if (!self) throw CommandError::invalid("The plugin is not loaded.");
    Editor* ed = &editor;
    auto work = [self, ed, command, function]() { return callCommandFunction(self, ed, command, function); };
    JSRuntime::runAfterCommand(editor, std::move(work), command, std::move(pluginName), modifies);
    co_return;
}

// Serves the calls of one job until it is done.
Task<void> execute(std::shared_ptr<JSRuntime::Impl> self, Editor* editor, std::function<void()> work);

}  // namespace

std::string JSRuntime::Impl::registerOnMain(Editor& editor, const ScriptFunctions::ScriptCommand& c) {
    if (!validCommandName(c.name))
        throw ScriptError(ScriptFunctions::kFailure,
                          "invalid command name '" + c.name + "' (letters, digits, _ and - only)");
    std::string owner = JSRuntime::scriptPluginID(c.scriptPath);
    auto& owners = JSRuntime::commandOwners();
    CommandRegistry& registry = editor.registry;
    registry.ensureBuiltins();
    if (const CommandDef* found = registry.lookup(c.name)) {
        auto own = owners.find(found->name);
        if (own == owners.end())
            throw ScriptError(ScriptFunctions::kFailure, c.name + " is a built-in command and cannot be replaced");
        if (own->second != owner || found->name != c.name)
            throw ScriptError(ScriptFunctions::kFailure, c.name + " is already defined by the plugin " + own->second);
    }
    std::string pluginName = stem(c.scriptPath);
    if (pluginName.empty()) pluginName = "Script";
    std::vector<std::string> aliases;
    for (const std::string& alias : c.aliases) {
        const CommandDef* found = registry.lookup(alias);
        auto own = found ? owners.find(found->name) : owners.end();
        if (!found || (own != owners.end() && own->second == owner)) aliases.push_back(alias);
    }
    std::string summary = c.summary.empty() ? pluginName + " plugin command." : c.summary;
    std::weak_ptr<Impl> weak = weak_from_this();
    CommandBody body = [weak, name = c.name, function = c.function, pluginName, modifies = c.modifies](Editor& ed) {
        return scriptCommandBody(ed, weak, name, function, pluginName, modifies);
    };
    registry.registerCommand(CommandDef(c.name, aliases, c.category, summary, c.modifies, std::move(body)));
    owners[c.name] = owner;
    return c.name;
}

namespace {

Task<Reply> serve(std::shared_ptr<JSRuntime::Impl> self, Editor* editor, Call call) {
    Reply reply;
    try {
        if (call.name == kPrint) {
            if (editor) editor->print(ScriptFunctions::textOf(call.args.empty() ? nullptr : &call.args[0]).value_or(""));
            co_return reply;
        }
        ScriptFunctions::Host host;
        host.editor = editor;
        std::weak_ptr<JSRuntime::Impl> weak = self;
        host.registerCommand = [weak, editor](const ScriptFunctions::ScriptCommand& c) {
            auto impl = weak.lock();
            if (!impl || !editor) throw ScriptError(ScriptFunctions::kFailure, "zorva.registerCommand has no editor.");
            ScriptFunctions::ScriptCommand withPath = c;
            withPath.scriptPath = impl->scriptPath.empty() ? "console.js" : impl->scriptPath;
            return impl->registerOnMain(*editor, withPath);
        };
        reply.result = co_await ScriptFunctions::call(std::move(host), call.name, std::move(call.args));
    } catch (const CommandError& e) {
        reply.error = e.isCancelled() ? std::string("*Cancel*") : e.message();
    } catch (const std::exception& e) {
        reply.error = e.what();
    }
    co_return reply;
}

// Marks a script as running for as long as the serving task lives, even when
// the task is destroyed half way.
struct ScriptRunning {
    ScriptRunning() { scriptStarted(); }
    ~ScriptRunning() { scriptEnded(); }
    ScriptRunning(const ScriptRunning&) = delete;
    ScriptRunning& operator=(const ScriptRunning&) = delete;
};

Task<void> execute(std::shared_ptr<JSRuntime::Impl> self, Editor* editor, std::function<void()> work) {
    const ScriptRunning running;
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    {
        std::lock_guard lock(self->mutex);
        self->jobs.push_back(job);
    }
    self->changed.notify_all();
    auto& ex = Executor::main();
    for (;;) {
        std::optional<Call> call;
        bool finished = false;
        {
            std::unique_lock lock(self->mutex);
            self->changed.wait_for(lock, kServeWait, [&] { return self->pendingCall.has_value() || job->done; });
            if (self->pendingCall) {
                call = std::move(self->pendingCall);
                self->pendingCall.reset();
            } else {
                finished = job->done;
            }
        }
        if (call) {
            std::uint64_t seq = call->seq;
            Reply reply = co_await serve(self, editor, std::move(*call));
            {
                std::lock_guard lock(self->mutex);
                self->replies[seq] = std::move(reply);
            }
            self->changed.notify_all();
            continue;
        }
        if (finished) break;
        co_await ex.yield();
    }
    if (job->error) throw JSError(*job->error);
}

Task<void> afterCommand(Editor* editor, std::function<Task<void>()> work, std::string command,
                        std::string pluginName, bool modifies) {
    ZorvaDocument before = editor->doc();
    std::size_t steps = editor->history.undoStack.size();
    std::optional<std::string> failure;
    try {
        co_await work();
    } catch (const CommandError& e) {
        failure = e.isCancelled() ? std::string("*Cancel*") : e.message();
    } catch (const std::exception& e) {
        failure = pluginName + ": " + e.what();
    }
    if (failure) editor->print(*failure);
    auto& stack = editor->history.undoStack;
    if (modifies && stack.size() > steps && !editor->doc().sameContent(before)) {
        stack.erase(stack.begin() + std::ptrdiff_t(steps), stack.end());
        editor->history.record(command, std::move(before));
    }
}

Task<void> callCommandFunction(std::shared_ptr<JSRuntime::Impl> self, Editor* editor, std::string command,
                               std::string function) {
    JSRuntime::Impl* impl = self.get();
    auto work = [impl, command, function] {
        JSContextRef ctx = impl->context;
        JSObjectRef fn = nullptr;
        if (auto it = impl->commandFunctions.find(command); it != impl->commandFunctions.end()) {
            fn = jsApi().JSValueToObject(ctx, it->second, nullptr);
        } else {
            JSValueRef v = property(ctx, jsApi().JSContextGetGlobalObject(ctx), function);
            if (jsApi().JSValueIsObject(ctx, v)) fn = jsApi().JSValueToObject(ctx, v, nullptr);
            if (!fn || !jsApi().JSObjectIsFunction(ctx, fn)) throw JSError(function + " is not a function");
        }
        JSValueRef exception = nullptr;
        jsApi().JSObjectCallAsFunction(ctx, fn, nullptr, 0, nullptr, &exception);
        if (exception || impl->interrupted()) impl->fail(ctx, exception);
    };
    co_await execute(self, editor, std::move(work));
}

}  // namespace

// ---- JSRuntime ----

#if defined(__SANITIZE_ADDRESS__)
// JavaScriptCore keeps allocations for the life of the process (its virtual
// machines are kept, see threadMain); they are not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjavascriptcoregtk\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
// The checker's record of the dynamic thread-local storage of libraries
// loaded with dlopen goes wrong on JavaScriptCore's threads (a bogus block
// crashes it at exit). Nothing of ours lives there: the program's own
// thread-local data sits in the static block, which the checker scans anyway.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

void JSRuntime::runAfterCommand(Editor& editor, std::function<Task<void>()> work, std::string command,
                                std::string pluginName, bool modifies) {
    editor.startAfterCommand(afterCommand(&editor, std::move(work), std::move(command), std::move(pluginName), modifies));
}

JSRuntime::JSRuntime(std::string scriptPath) : impl_(std::make_shared<Impl>(std::move(scriptPath))) { impl_->start(); }

JSRuntime::~JSRuntime() { impl_->stop(); }

void JSRuntime::interrupt() { gInterrupts.fetch_add(1); }

void JSRuntime::setMemoryLimit(std::size_t bytes) { scriptMemoryLimit().store(bytes); }

std::size_t JSRuntime::memoryLimit() { return scriptMemoryLimit().load(); }

std::map<std::string, std::string>& JSRuntime::commandOwners() {
    static std::map<std::string, std::string> owners;
    return owners;
}

std::string JSRuntime::scriptPluginID(const std::string& scriptPath) {
    std::string name = stem(scriptPath);
    return "script." + (name.empty() ? std::string("untitled") : name);
}

Task<void> JSRuntime::evaluate(Editor* editor, std::string source, std::string sourceName) {
    Impl* impl = impl_.get();
    auto work = [impl, source = std::move(source), sourceName = std::move(sourceName)] {
        JSText script(source);
        JSText url(sourceName);
        JSValueRef exception = nullptr;
        jsApi().JSEvaluateScript(impl->context, script.ref, nullptr, url.ref, 1, &exception);
        if (exception || impl->interrupted()) impl->fail(impl->context, exception);
    };
    co_await execute(impl_, editor, std::move(work));
}

Task<void> JSRuntime::callGlobal(Editor* editor, std::string name) {
    Impl* impl = impl_.get();
    auto work = [impl, name = std::move(name)] {
        JSContextRef ctx = impl->context;
        JSValueRef v = property(ctx, jsApi().JSContextGetGlobalObject(ctx), name);
        JSObjectRef fn = jsApi().JSValueIsObject(ctx, v) ? jsApi().JSValueToObject(ctx, v, nullptr) : nullptr;
        if (!fn || !jsApi().JSObjectIsFunction(ctx, fn)) throw JSError(name + " is not a function");
        JSValueRef exception = nullptr;
        jsApi().JSObjectCallAsFunction(ctx, fn, nullptr, 0, nullptr, &exception);
        if (exception || impl->interrupted()) impl->fail(ctx, exception);
    };
    co_await execute(impl_, editor, std::move(work));
}

}  // namespace zorva

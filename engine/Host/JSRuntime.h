#pragma once
// JavaScript through JavaScriptCore: one runtime is one JavaScript global
// context whose `zorva` object holds the script function table
// (ScriptFunctions.h), plus zorva.print(text), which writes one line to the
// editor's log, and zorva.registerCommand(name, fn[, options]), which makes
// `fn` a command of the editor's registry.
//
// A script sees nothing of the process beyond that object: no files, no
// environment, no child processes.
//
// Scripts call synchronously, but many functions (running command lines,
// undo) must wait for editor tasks on the main executor. So the JavaScript of
// a runtime runs on a thread of its own, and every `zorva` call is handed to
// the main thread, which serves it inside the awaiting task and hands the
// JSON result back; engine state is only ever touched on the main thread.
// A call that runs a command that itself runs JavaScript of the same runtime
// is served on the same JavaScript thread, nested inside the waiting call.
//
// A command registered by a script runs its function after the command has
// ended (Editor::startAfterCommand), because the function may itself run
// command lines; what the function changes is gathered into one undo step
// named after the command when the command modifies the document.

#include "engine/Commands/Task.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace zorva {

class Editor;
struct ZorvaDocument;

// A script that failed or could not run; what() is the whole message, with
// the line for an exception thrown by script code ("line 3: TypeError: ...").
class JSError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JSRuntime {
public:
    // `scriptPath`: the file whose code this runtime runs; it names the
    // script plugin that owns the commands its scripts register.
    explicit JSRuntime(std::string scriptPath = {});
    // Waits for the script thread to end; a script still calling into the
    // engine gets an error that stops it.
    ~JSRuntime();
    JSRuntime(const JSRuntime&) = delete;
    JSRuntime& operator=(const JSRuntime&) = delete;

    // Runs `source` as a script whose `zorva` calls act on `editor`;
    // `sourceName` is the file name errors mention. Throws JSError.
    Task<void> evaluate(Editor* editor, std::string source, std::string sourceName);
    // Calls the global function `name` without arguments. Throws JSError when
    // there is no such function or it throws.
    Task<void> callGlobal(Editor* editor, std::string name);

    // Stops every script running now, in any runtime, with the error "The
    // script was interrupted."; the runtimes stay usable. Safe to call from a
    // signal handler: while a script runs, SIGINT calls it (and otherwise
    // keeps its usual effect). A script waiting for a command its `zorva`
    // call runs stops when that command has ended.
    static void interrupt();
    // How much the process may grow while a script runs before the script
    // is stopped with "The script ran out of memory." (checked every 50 ms of
    // the script's processor time). Starts at a quarter of physical memory.
    static void setMemoryLimit(std::size_t bytes);
    static std::size_t memoryLimit();

    // Which plugin (by id) owns each command name registered by a script or a
    // plugin folder; shared by every runtime of the process, main thread only.
    static std::map<std::string, std::string>& commandOwners();
    // The id of the script plugin of a script file: "script." + the file
    // name without extension ("untitled" when there is none).
    static std::string scriptPluginID(const std::string& scriptPath);

    // Runs `work` after the command now running has ended (at once when the
    // editor is idle), as work the command left behind: a failure is printed
    // as `pluginName` + ": " + its message, and with `modifies` the undo
    // steps the work made become one step labelled `command`.
    static void runAfterCommand(Editor& editor, std::function<Task<void>()> work, std::string command,
                                std::string pluginName, bool modifies);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace zorva

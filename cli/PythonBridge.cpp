#include "cli/PythonBridge.h"

#include "engine/Math/AtomicWrite.h"
#include "engine/IO/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace zorva::PythonBridge {
namespace fs = std::filesystem;

namespace {

// The module talks to `zorva-cli --mcp` over a pipe, one JSON-RPC message per
// line; notifications are skipped while it waits for the reply to its request.
// The program is started from an argument list, never through a shell.
constexpr std::string_view kModule = R"PY("""Drive a Velquara Zorva Tool drawing from Python.

The module starts `zorva-cli --mcp` on the drawing named by ZORVA_FILE (or the
file given to Session) and calls its tools:

    import zorva
    zorva.command("LINE 0,0 1000,0 ")
    print(zorva.summary()["entityCount"])
    zorva.save()

Units are millimetres. Every function raises ZorvaError when the tool fails.
When ZORVA_AUTOSAVE is "1" and a drawing was given, the drawing is saved when
the script ends.
"""

import atexit
import itertools
import json
import os
import subprocess

__all__ = [
    "ZorvaError", "Session", "session", "call", "command", "summary", "document",
    "entities", "elements", "add_entity", "add_element", "update", "delete",
    "save", "export", "import_file", "commands", "undo", "tools",
]


class ZorvaError(Exception):
    """A tool or protocol failure, with the message zorva-cli gave."""


class Session:
    """One `zorva-cli --mcp` process on one drawing (or a new one)."""

    def __init__(self, file=None, cli=None):
        program = cli or os.environ.get("ZORVA_CLI") or "zorva-cli"
        argv = [program]
        if file:
            argv.append(os.fspath(file))
        argv.append("--mcp")
        self.file = file
        self._ids = itertools.count(1)
        self._proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.request("initialize", {
            "protocolVersion": "2025-06-18",
            "capabilities": {},
            "clientInfo": {"name": "zorva.py", "version": "1.0"},
        })
        self._send({"jsonrpc": "2.0", "method": "notifications/initialized"})

    def _send(self, message):
        if self._proc is None:
            raise ZorvaError("the session is closed")
        line = json.dumps(message, ensure_ascii=False, separators=(",", ":")) + "\n"
        try:
            self._proc.stdin.write(line.encode("utf-8"))
            self._proc.stdin.flush()
        except (BrokenPipeError, OSError) as error:
            raise ZorvaError("zorva-cli has ended: %s" % error) from None

    def request(self, method, params=None):
        """Sends one JSON-RPC request and returns its result."""
        ident = next(self._ids)
        message = {"jsonrpc": "2.0", "id": ident, "method": method}
        if params is not None:
            message["params"] = params
        self._send(message)
        while True:
            line = self._proc.stdout.readline()
            if not line:
                raise ZorvaError("zorva-cli has ended")
            try:
                reply = json.loads(line.decode("utf-8", "replace"))
            except ValueError:
                continue
            if not isinstance(reply, dict) or reply.get("id") != ident:
                continue
            if "error" in reply:
                raise ZorvaError(reply["error"].get("message", "error"))
            return reply.get("result")

    def call(self, tool, **arguments):
        """Calls one tool; returns its structured result, else its text."""
        arguments = {k: v for k, v in arguments.items() if v is not None}
        result = self.request("tools/call", {"name": tool, "arguments": arguments})
        text = "".join(c.get("text", "") for c in result.get("content", []) if isinstance(c, dict))
        if result.get("isError"):
            raise ZorvaError(text[len("Error: "):] if text.startswith("Error: ") else text)
        if "structuredContent" in result:
            return result["structuredContent"]
        return text

    def command(self, lines, max_lines=None):
        """Runs command line(s); returns the log lines."""
        return self.call("run_command", command=lines, maxLines=max_lines)["log"]

    def summary(self):
        return self.call("get_document_summary")

    def document(self):
        return self.call("get_document")

    def entities(self, type=None, layer=None, limit=None):
        return self.call("list_entities", type=type, layer=layer, limit=limit)["entities"]

    def elements(self, type=None, level=None):
        return self.call("list_elements", type=type, level=level)["elements"]

    def add_entity(self, entity):
        return self.call("add_entity", entity=entity)["ids"]

    def add_element(self, element):
        return self.call("add_element", element=element)["ids"]

    def update(self, id, patch):
        return self.call("update_entity", id=id, patch=patch)

    def delete(self, ids):
        return self.call("delete", ids=list(ids) if not isinstance(ids, int) else [ids])["deleted"]

    def save(self, path=None):
        return self.call("save", path=os.fspath(path) if path else None)["path"]

    def export(self, path, format=None, level=None):
        return self.call("export", path=os.fspath(path), format=format, level=level)["path"]

    def import_file(self, path, format=None, offset=None):
        return self.call("import_file", path=os.fspath(path), format=format, offset=offset)

    def commands(self, category=None):
        return self.call("list_commands", category=category)["commands"]

    def undo(self):
        self.call("undo")

    def tools(self):
        return self.request("tools/list")["tools"]

    def close(self):
        """Ends zorva-cli; unsaved changes are lost unless saved first."""
        if self._proc is None:
            return
        proc, self._proc = self._proc, None
        try:
            proc.stdin.close()
        except OSError:
            pass
        proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


_session = None


def session():
    """The session on ZORVA_FILE, started on first use."""
    global _session
    if _session is None:
        _session = Session(os.environ.get("ZORVA_FILE") or None)
    return _session


def _finish():
    if _session is None or _session._proc is None:
        return
    try:
        if os.environ.get("ZORVA_AUTOSAVE") == "1" and _session.file:
            _session.save()
    except ZorvaError as error:
        import sys
        print("zorva: could not save %s: %s" % (_session.file, error), file=sys.stderr)
    finally:
        _session.close()


atexit.register(_finish)


def call(tool, **arguments):
    return session().call(tool, **arguments)


def command(lines, max_lines=None):
    return session().command(lines, max_lines)


def summary():
    return session().summary()


def document():
    return session().document()


def entities(type=None, layer=None, limit=None):
    return session().entities(type, layer, limit)


def elements(type=None, level=None):
    return session().elements(type, level)


def add_entity(entity):
    return session().add_entity(entity)


def add_element(element):
    return session().add_element(element)


def update(id, patch):
    return session().update(id, patch)


def delete(ids):
    return session().delete(ids)


def save(path=None):
    return session().save(path)


def export(path, format=None, level=None):
    return session().export(path, format, level)


def import_file(path, format=None, offset=None):
    return session().import_file(path, format, offset)


def commands(category=None):
    return session().commands(category)


def undo():
    session().undo()


def tools():
    return session().tools()
)PY";

// The first executable "python3" on PATH.
std::optional<std::string> findPython() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty()) dir = ".";
        const std::string candidate = std::string(dir) + "/python3";
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// This program's own file, for the module to start again in server mode.
std::string selfPath() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("zorva-cli") : self.string();
}

// A private folder for the module, removed when the run ends.
struct ModuleFolder {
    std::string path;
    ModuleFolder() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "zorva-py-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error(std::strerror(errno));
        path = pattern;
    }
    ~ModuleFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Scripts are interactive work: they may run as long as their user wants.
constexpr std::chrono::hours kScriptTimeLimit{24 * 365};

}  // namespace

std::string_view moduleSource() { return kModule; }

std::string writeModule(const std::string& folder) {
    const std::string target = (fs::path(folder) / "zorva.py").string();
    try {
        AtomicWrite::writeFile(target, kModule);
    } catch (const std::exception& e) {
        throw std::runtime_error("Cannot write " + target + ": " + e.what());
    }
    return target;
}

int run(const std::string& script, const std::optional<std::string>& file, const std::vector<std::string>& args,
        const CliStreams& io, const std::optional<std::string>& program) {
    std::optional<ModuleFolder> folder;
    try {
        folder.emplace();
        writeModule(folder->path);
    } catch (const std::exception& e) {
        io.eprint(std::string("zorva-cli: cannot write the Python module: ") + e.what());
        return 1;
    }
    const std::optional<std::string> python = findPython();
    if (!python) {
        io.eprint("zorva-cli: cannot start python3: it was not found on PATH");
        return 1;
    }
    ChildProcess::Options options;
    options.executable = *python;
    options.arguments.push_back(script);
    options.arguments.insert(options.arguments.end(), args.begin(), args.end());
    const char* oldPath = std::getenv("PYTHONPATH");
    options.environment["PYTHONPATH"] = folder->path + (oldPath && *oldPath ? ":" + std::string(oldPath) : "");
    options.environment["ZORVA_CLI"] = program ? *program : selfPath();
    if (file) options.environment["ZORVA_FILE"] = *file;
    options.environment["ZORVA_AUTOSAVE"] = "1";
    options.environment["PYTHONUNBUFFERED"] = "1";
    options.timeout = kScriptTimeLimit;

    ChildProcess::Result result;
    try {
        result = ChildProcess::run(options);
    } catch (const ChildProcessError& e) {
        io.eprint(std::string("zorva-cli: cannot start python3: ") + e.what());
        return 1;
    }
    io.out << result.out;
    io.out.flush();
    io.err << result.err;
    io.err.flush();
    if (result.signal) {
        io.eprint("zorva-cli: the Python script was ended by signal " + std::to_string(*result.signal));
        return 1;
    }
    return result.exitStatus;
}

}  // namespace zorva::PythonBridge

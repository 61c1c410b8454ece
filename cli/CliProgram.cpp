#include "cli/CliProgram.h"

#include "cli/CommandLineHost.h"
#include "cli/FileOptions.h"
#include "cli/McpServer.h"
#include "cli/PluginRunner.h"
#include "cli/PythonBridge.h"
#include "cli/Repl.h"
#include "engine/Commands/Editor.h"
#include "engine/Commands/EngineStartup.h"
#include "engine/IO/DocumentIO.h"
#include "engine/IO/ZorvaFile.h"
#include "engine/Math/TextCase.h"
#include "engine/Math/Utf8.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <variant>

namespace zorva {

void CliStreams::print(std::string_view line) const { out << line << '\n' << std::flush; }

void CliStreams::eprint(std::string_view line) const { err << line << '\n' << std::flush; }

namespace CliProgram {

namespace {

constexpr std::string_view kUsage = R"USAGE(Usage: zorva-cli [file.zorva|file.dxf] [--script file.scr] [--out file] [--mcp]

  (no options)     REPL: reads command lines from stdin and prints the command log.
                   Extra REPL lines: :save [path], :export <path>, :quit
  --script FILE    Runs the command lines in FILE (';' starts a comment).
  --out FILE       Writes the result: .zorva, .dxf, .svg, .ifc, .ifczip, .obj, .stl, .glb, .csv, .3mf, .usda, .usdz, .geojson,
                   .step, .ply, .plt, .xlsx, .dae, .ifcxml, .dwg (with a converter)
                   (input may also be .dwg, .ifc, .ifczip, .svg, .obj, .stl, .3mf, .gltf/.glb, .ply, .off, .amf, .dae, .step,
                   .geojson, .cityjson, .shp, .osm, .asc, .xlsx, .csv points or .xyz/.pts point clouds)
  --mcp            Model Context Protocol server on stdin/stdout (for Claude and other agents).
  --convert FMT FILES…  Batch conversion: writes each input file as FMT (dxf, ifc, step, glb, svg, zorva, …) next to it
                   or into --outdir DIR; prints one line per file and exits non-zero if any failed.
  --batch FILE     Runs the jobs of a JSON batch file (open/import, commands or script, outputs, reports, save);
                   prints one line per job and a JSON summary, exits non-zero if any job failed.
  --plugins DIR    Also loads JavaScript plugins from DIR (folders with plugin.json; see docs/AGENT-API.md).
  --js FILE        Runs a JavaScript file with the zorva API (repeatable; before --script). Functions registered with
                   zorva.registerCommand(name, fn) become commands for the following script / REPL / MCP session.
  --py SCRIPT [args]  Runs a Python 3 script with the `zorva` module (same calls as the JavaScript API) on the drawing
                   given before --py; the drawing is saved when the script ends.
  --watch DIR --rules FILE [--once]  Automation: runs the rules' batch jobs for every new or changed file in DIR that
                   matches a rule's pattern (then POSTs to the rule's webhook); --once processes pending files and exits.
  --python-module [DIR]  Writes zorva.py (the Python bridge module) to DIR (default: the current folder).
  --template FILE  Starts a new untitled drawing from a template (.zorvatemplate or .zorva) instead of an input file.
  --upgrade FILES… Upgrades older .zorva/.zorvatemplate files to the current format (originals kept as .vN.zorva.bak).
  --verify FILE    Checks that the drawing saves and reopens identically (exit 1 if not).
  --validate FILES… [--schema IFC2X3|IFC4|IFC4X3] [--json]  Validates exchange files: IFC/IfcZIP/ifcXML (schema and WHERE
                   rules), DXF (conformance audit), gbXML, and .zorva drawings (round trip + IFC and DXF exports); exit 1
                   if any file has errors.
  --metadata FILE  Prints the Spotlight metadata of a drawing as JSON.
  --api-reference [FILE]  Writes the generated Markdown API reference (commands, agent tools, formats, samples).
  --docs DIR [--source DOCSDIR]  Writes the documentation as an offline HTML site with search (user guide, scripting,
                   agent API, architecture, command reference); sources default to the app bundle or ./docs.
  --run-samples    Runs the reference's sample scripts and reports each result (exit 1 if one fails).
  
  --check-update APPCAST [--current V]  Checks a Sparkle appcast for a newer version (explicit network access).
  --verify-download FILE --ed-signature SIG --public-key KEY  Verifies a downloaded update's Sparkle EdDSA signature.
  --version        Prints the version.)USAGE";

using Args = std::vector<std::string>;

// Index of the first occurrence of the option anywhere in the list, or none.
std::optional<std::size_t> find(const Args& args, std::string_view option) {
    auto it = std::find(args.begin(), args.end(), option);
    if (it == args.end()) return std::nullopt;
    return std::size_t(it - args.begin());
}

bool isOption(const std::string& arg) { return arg.starts_with('-'); }

std::string lastComponent(const std::string& path) { return std::filesystem::path(path).filename().string(); }

int usageError(const CliStreams& io) {
    io.eprint(kUsage);
    return 2;
}

// ---- modes that need no interactive document ----------------------------

int batchMode(const Args& args, std::size_t at, const CliStreams& io) {
    if (at + 1 >= args.size()) return usageError(io);
    std::string file = CLIHost::expand(args[at + 1]);
    CommandRegistry::shared().ensureBuiltins();
    return FileOptions::runBatchFile(file, io);
}

int watchMode(const Args& args, std::size_t at, const CliStreams& io) {
    auto rules = find(args, "--rules");
    if (at + 1 >= args.size() || !rules || *rules + 1 >= args.size()) {
        io.eprint("--watch DIR --rules rules.json [--once]");
        return 2;
    }
    std::string folder = CLIHost::expand(args[at + 1]);
    std::string rulesFile = CLIHost::expand(args[*rules + 1]);
    CommandRegistry::shared().ensureBuiltins();
    return FileOptions::runWatch(folder, rulesFile, find(args, "--once").has_value(), io);
}

int pythonModuleMode(const Args& args, std::size_t at, const CliStreams& io) {
    std::string folder;
    if (at + 1 < args.size()) {
        folder = CLIHost::expand(args[at + 1]);
    } else {
        std::error_code ec;
        folder = std::filesystem::current_path(ec).string();
    }
    try {
        io.print(PythonBridge::writeModule(folder));
    } catch (const std::exception& e) {
        io.eprint(std::string("Cannot write zorva.py: ") + e.what());
        return 1;
    }
    return 0;
}

int pythonMode(const Args& args, std::size_t at, const CliStreams& io) {
    if (at + 1 >= args.size()) return usageError(io);
    std::string script = CLIHost::expand(args[at + 1]);
    auto before = args.begin() + std::ptrdiff_t(at);
    auto plain = std::find_if(args.begin(), before, [](const std::string& a) { return !isOption(a); });
    std::optional<std::string> drawing;
    if (plain != before) drawing = CLIHost::expand(*plain);
    Args scriptArgs(before + 2, args.end());
    return PythonBridge::run(script, drawing, scriptArgs, io);
}

int convertMode(const Args& args, std::size_t at, const CliStreams& io) {
    Args rest(args.begin() + std::ptrdiff_t(at) + 1, args.end());
    if (rest.empty()) return usageError(io);
    std::string format = TextCase::lower(rest.front());
    rest.erase(rest.begin());
    format.erase(0, format.find_first_not_of('.'));
    format.erase(format.find_last_not_of('.') + 1);
    std::optional<std::string> outDir;
    if (auto o = std::find(rest.begin(), rest.end(), "--outdir"); o != rest.end() && o + 1 != rest.end()) {
        outDir = CLIHost::expand(*(o + 1));
        rest.erase(o, o + 2);
    }
    Args files = rest;
    std::copy_if(args.begin(), args.begin() + std::ptrdiff_t(at), std::back_inserter(files),
                 [](const std::string& a) { return !isOption(a); });
    if (files.empty()) {
        io.eprint("No input files.");
        return 2;
    }
    CommandRegistry::shared().ensureBuiltins();
    for (std::string& f : files) f = CLIHost::expand(f);
    return FileOptions::batchConvert(files, format, outDir, io);
}

// ---- the general options --------------------------------------------------

struct GeneralOptions {
    std::optional<std::string> script;
    std::optional<std::string> out;
    std::optional<std::string> templatePath;
    std::optional<std::string> pluginFolder;
    std::vector<std::string> jsFiles;
    bool mcp = false;
    std::optional<std::string> input;
};

// The options read left to right, or the status that ends the run at once.
std::variant<GeneralOptions, int> readGeneralOptions(const Args& args, const CliStreams& io) {
    GeneralOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The value of a value-taking option is the next argument, whatever it looks like.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        std::optional<std::string>* slot = nullptr;
        bool expanded = false;
        if (a == "--script" || a == "-s") slot = &o.script;
        else if (a == "--out" || a == "-o") slot = &o.out;
        else if (a == "--template") slot = &o.templatePath;
        else if (a == "--plugins") slot = &o.pluginFolder, expanded = true;
        if (slot || a == "--js") {
            auto v = value();
            if (!v) return usageError(io);
            if (a == "--js") o.jsFiles.push_back(CLIHost::expand(*v));
            else *slot = expanded ? CLIHost::expand(*v) : *v;
        } else if (a == "--mcp") {
            o.mcp = true;
        } else if (a == "--help" || a == "-h") {
            io.print(kUsage);
            return 0;
        } else if (a == "--version") {
            io.print(versionLine());
            return 0;
        } else if (isOption(a)) {
            io.eprint("Unknown option " + Utf8::clipped(a) + "\n" + std::string(kUsage));
            return 2;
        } else {
            o.input = a;
        }
    }
    return o;
}

// ---- the interactive modes -------------------------------------------------

// The program's one editor with its host; the host must outlive every call
// the editor makes to it.
struct Session {
    std::shared_ptr<CLIHost> host = std::make_shared<CLIHost>();
    std::unique_ptr<Editor> editor;
    std::optional<std::string> inputLocation;
};

std::string readFile(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw std::runtime_error("it is a folder");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(std::error_code(errno, std::generic_category()).message());
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A new untitled drawing from a template file; 0, or the status ending the run.
int applyTemplate(Session& s, const std::string& typed, const CliStreams& io) {
    std::string location = CLIHost::expand(typed);
    try {
        // DRAWING TEMPLATES: ZorvaTemplate::decode and newDocument once the
        // document lifecycle is built; until then a plain drawing serves as
        // its own template.
        if (!CLIHost::namesNativeDrawing(location))
            throw std::runtime_error("drawing templates (" + std::filesystem::path(location).extension().string() +
                                     ") are not available yet");
        ZorvaDocument doc = ZorvaFile::decode(readFile(location));
        s.editor->replaceDocument(std::move(doc), std::nullopt);
    } catch (const std::exception& e) {
        io.eprint("Cannot open template " + typed + ": " + e.what());
        return 1;
    }
    return 0;
}

// The drawing named on the command line; 0, or the status ending the run.
int openInput(Session& s, const std::string& typed, const CliStreams& io) {
    std::string location = CLIHost::expand(typed);
    s.inputLocation = location;
    bool native = CLIHost::namesNativeDrawing(location);
    std::error_code ec;
    if (std::filesystem::exists(location, ec)) {
        try {
            ZorvaDocument doc = DocumentIO::read(location);
            // An imported drawing gets no file location, so a later save needs a name.
            std::optional<std::string> url;
            if (native) url = location;
            s.editor->replaceDocument(std::move(doc), std::move(url));
        } catch (const std::exception& e) {
            io.eprint("Cannot open " + location + ": " + e.what());
            return 1;
        }
    } else if (native) {
        s.editor->fileURL = location;
        io.eprint(lastComponent(location) + " does not exist yet; starting a new document (it is created on save).");
    } else {
        io.eprint("File not found: " + location);
        return 1;
    }
    return 0;
}

int prepareEditor(Session& s, const GeneralOptions& o, const CliStreams& io) {
    CommandRegistry& registry = CommandRegistry::shared();
    registry.ensureBuiltins();
    CLIPlugins::install(o.pluginFolder, io);
    s.editor = std::make_unique<Editor>(ZorvaDocument(), registry);
    s.editor->host = s.host;
    if (o.templatePath)
        if (int status = applyTemplate(s, *o.templatePath, io)) return status;
    if (o.input)
        if (int status = openInput(s, *o.input, io)) return status;
    return 0;
}

int runJavaScriptFiles(Session& s, const GeneralOptions& o, const CliStreams& io) {
    for (const std::string& file : o.jsFiles) {
        try {
            Executor::main().blockOn(CLIPlugins::runScriptFile(file, *s.editor));
        } catch (const std::exception& e) {
            io.eprint(lastComponent(file) + ": " + e.what());
            return 1;
        }
    }
    return 0;
}

int serveMcp(Session& s, const CliStreams& io) {
    std::optional<std::string> path;
    if (s.inputLocation && CLIHost::namesNativeDrawing(*s.inputLocation)) path = s.inputLocation;
    if (io.processStdio) return McpServer::serveStdio(*s.editor, std::move(path));
    McpServer server(*s.editor, std::move(path));
    server.serve(io.in, io.out, io.err);
    return 0;
}

enum class TextModeEnd { done, loopFileFailed, scriptUnreadable };

// The script, the loop, or nothing after JavaScript files.
TextModeEnd runTextMode(Session& s, const GeneralOptions& o, const CliStreams& io) {
    Editor& ed = *s.editor;
    if (!o.jsFiles.empty() && !o.script) return TextModeEnd::done;
    if (o.script)
        return Executor::main().blockOn(Repl::runScript(ed, *o.script, io)) ? TextModeEnd::done
                                                                            : TextModeEnd::scriptUnreadable;
    return Executor::main().blockOn(Repl::runLoop(ed, s.inputLocation, io)) ? TextModeEnd::done
                                                                            : TextModeEnd::loopFileFailed;
}

int finalWrite(Session& s, const GeneralOptions& o, const CliStreams& io) {
    if (!o.out) return 0;
    std::string location = CLIHost::expand(*o.out);
    try {
        DocumentIO::write(s.editor->doc(), location);
    } catch (const std::exception& e) {
        io.eprint("Cannot write " + location + ": " + e.what());
        return 1;
    }
    io.eprint("Wrote " + location);
    return 0;
}

int runInteractiveModes(const GeneralOptions& o, const CliStreams& io) {
    Session s;
    if (int status = prepareEditor(s, o, io)) return status;
    auto printLog = [&io](const std::string& line) { io.print(line); };
    if (!o.mcp) s.editor->onLog = printLog;
    if (int status = runJavaScriptFiles(s, o, io)) return status;
    if (o.mcp) return serveMcp(s, io);  // --out is never written in this mode
    s.editor->onLog = printLog;
    const TextModeEnd end = runTextMode(s, o, io);
    if (end == TextModeEnd::scriptUnreadable) return 1;
    // A failed ":save" or ":export" still lets --out be written, but the run
    // as a whole failed: a caller must not take the loop's files for written.
    const int status = finalWrite(s, o, io);
    return status != 0 || end == TextModeEnd::loopFileFailed ? 1 : 0;
}

}  // namespace

std::string_view usage() { return kUsage; }

std::string versionLine() { return "zorva-cli " + std::string(cliVersion) + " (Velquara Zorva Tool)"; }

int run(const Args& args, const CliStreams& io) {
    if (auto status = FileOptions::fileLifecycleOptions(args, io)) return *status;
    if (auto at = find(args, "--batch")) return batchMode(args, *at, io);
    if (auto at = find(args, "--watch")) return watchMode(args, *at, io);
    if (auto at = find(args, "--python-module")) return pythonModuleMode(args, *at, io);
    if (auto at = find(args, "--py")) return pythonMode(args, *at, io);
    if (auto at = find(args, "--convert")) return convertMode(args, *at, io);
    auto options = readGeneralOptions(args, io);
    if (const int* status = std::get_if<int>(&options)) return *status;
    int status = runInteractiveModes(std::get<GeneralOptions>(options), io);
    // Tasks the editor left behind were cancelled with it; let them unwind.
    Executor::main().runUntilIdle();
    return status;
}

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    // Under a file-size limit (ulimit -f) a write past it would kill the
    // process mid-save; ignored, the write fails with EFBIG instead, the save
    // reports "File too large" and the old file stays.
    std::signal(SIGXFSZ, SIG_IGN);
    EngineStartup::install();
    Args args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CliStreams io{std::cin, std::cout, std::cerr, isatty(STDIN_FILENO) == 1, true};
    return run(args, io);
}

}  // namespace CliProgram
}  // namespace zorva

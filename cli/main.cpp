// tessaroon: runs the Tessaroon effect module outside any host application.
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "cli/commands/Commands.h"
#include "cli/common/ToolError.h"
#include "host/ModuleLibrary.h"

namespace tessaroon::cli {

namespace {

constexpr const char* kUsage =
    "usage: tessaroon [--module PATH] COMMAND [ARGS]\n"
    "       tessaroon --version\n"
    "\n"
    "commands (COMMAND --help tells more):\n"
    "  info     load the module and print its registration, About text and PiPL\n"
    "  params   list the effect's parameters: ranges, defaults, choices\n"
    "  render   render images or sequences through the module\n"
    "  layers   list the parts, layers and channels of image files (FILE...)\n"
    "  demo     render a synthetic scene and write its views and a contact sheet\n"
    "           into DIR (default: tessaroon-demo)\n"
    "\n"
    "--module PATH  the effect module to load (default: the one beside this tool)\n"
    "\n"
    "exit status: 0 done, 1 a frame failed, 2 bad arguments, 3 input files,\n"
    "4 the module file, 5 output files, 128 + signal when interrupted (130)\n";

// Each command's own help, for COMMAND --help; render's is its option list.
struct CommandHelp {
    const char* name;
    const char* usage;
};
constexpr CommandHelp kCommandHelp[] = {
    {"info",
     "usage: tessaroon info\n"
     "Loads the module file and prints its registration (name, match name,\n"
     "category), About text, flags and PiPL resource.\n"},
    {"params",
     "usage: tessaroon params\n"
     "Lists the effect's parameters as the module declares them: index, name,\n"
     "type, range, default and choices; render takes them with --set.\n"},
    {"layers",
     "usage: tessaroon layers FILE...\n"
     "Lists the parts, layers and channels of image files, as FILE.exr:LAYER names\n"
     "them for render.\n"},
    {"demo",
     "usage: tessaroon demo [DIR]\n"
     "Renders a synthetic scene through the module and writes its source, motion\n"
     "vectors, depth, both blur models' results and a labelled contact sheet into\n"
     "DIR (default: tessaroon-demo, made if missing).\n"},
};

bool IsHelp(const std::string& arg) { return arg == "-h" || arg == "--help"; }

const char* HelpOf(const std::string& command) {
    for (const CommandHelp& h : kCommandHelp) {
        if (command == h.name) return h.usage;
    }
    return nullptr;
}

int Dispatch(const std::string& command, const Options& options) {
    if (command == "render") return RunRender(options);
    // Help wherever it stands; these commands take no option of that name.
    if (const char* usage = HelpOf(command)) {
        for (const std::string& a : options.args) {
            if (IsHelp(a)) {
                std::fputs(usage, stdout);
                return 0;
            }
        }
    }
    if (command == "info") return RunInfo(options);
    if (command == "params") return RunParams(options);
    if (command == "demo") return RunDemo(options);
    if (command == "layers") return RunLayers(options);
    return FailWith(kExitUsage, "unknown command '" + command + "'");
}

// The command a usage error points to for help.
std::string gCommand;

int Main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--module") {
            if (i + 1 >= argc) return FailWith(kExitUsage, "--module needs a path");
            options.modulePath = argv[++i];
        } else if (gCommand.empty() && IsHelp(arg)) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (gCommand.empty() && arg == "--version") {
            std::printf("tessaroon %s\n", TESSAROON_VERSION);
            return 0;
        } else if (gCommand.empty()) {
            gCommand = arg;
        } else {
            options.args.push_back(arg);
        }
    }
    if (options.modulePath.empty()) options.modulePath = host::ModuleLibrary::DefaultPath();
    if (gCommand.empty()) return FailWith(kExitUsage, "no command given");
    return Dispatch(gCommand, options);
}

// A usage error ends with where to read more, not with the whole usage.
int WithPointer(int exitCode) {
    if (exitCode == kExitUsage) {
        const bool known = gCommand == "render" || HelpOf(gCommand) != nullptr;
        std::fprintf(stderr, "tessaroon: see 'tessaroon %s--help'\n", known ? (gCommand + " ").c_str() : "");
    }
    return exitCode;
}

}  // namespace

}  // namespace tessaroon::cli

int main(int argc, char** argv) {
    using namespace tessaroon::cli;
    try {
        return WithPointer(Main(argc, argv));
    } catch (const ToolError& e) {
        return WithPointer(FailWith(e.exitCode(), e.what()));
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    } catch (const std::exception& e) {
        return Fail(e.what());
    } catch (...) {
        return Fail("unexpected failure");
    }
}

// tessaroon: runs the Tessaroon effect module outside any host application.
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "cli/commands/Commands.h"
#include "cli/common/ToolError.h"
#include "cli/plan/RenderArgs.h"
#include "host/ModuleLibrary.h"

namespace tessaroon::cli {

namespace {

void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: tessaroon [--module PATH] COMMAND [ARGS]\n"
                 "\n"
                 "commands:\n"
                 "  info     load the module and print its registration, About text and PiPL\n"
                 "  params   list the effect's parameters: ranges, defaults, choices\n"
                 "  render   render images or sequences through the module (render --help)\n"
                 "  layers   list the parts, layers and channels of image files (FILE...)\n"
                 "  demo     render a synthetic scene and write its views and a contact sheet\n"
                 "           into DIR (default: tessaroon-demo)\n"
                 "\n"
                 "--module PATH  the effect module to load (default: the one beside this tool)\n"
                 "\n"
                 "exit status: 0 done, 1 a frame failed, 2 bad arguments, 3 input files,\n"
                 "4 the module file, 5 output files, 128 + signal when interrupted (130)\n");
}

}  // namespace

int Main(int argc, char** argv) {
    Options options;
    std::string command;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--module") {
            if (i + 1 >= argc) return FailWith(kExitUsage, "--module needs a path");
            options.modulePath = argv[++i];
        } else if (command.empty() && (arg == "-h" || arg == "--help")) {
            PrintUsage(stdout);
            return 0;
        } else if (command.empty()) {
            command = arg;
        } else {
            options.args.push_back(arg);
        }
    }
    if (options.modulePath.empty()) options.modulePath = host::ModuleLibrary::DefaultPath();
    if (command.empty()) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    if (command == "info") return RunInfo(options);
    if (command == "params") return RunParams(options);
    if (command == "render") return RunRender(options);
    if (command == "demo") return RunDemo(options);
    if (command == "layers") return RunLayers(options);
    PrintUsage(stderr);
    return FailWith(kExitUsage, "unknown command '" + command + "'");
}

}  // namespace tessaroon::cli

int main(int argc, char** argv) {
    using namespace tessaroon::cli;
    try {
        return Main(argc, argv);
    } catch (const ToolError& e) {
        return FailWith(e.exitCode(), e.what());
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    } catch (const std::exception& e) {
        return Fail(e.what());
    } catch (...) {
        return Fail("unexpected failure");
    }
}

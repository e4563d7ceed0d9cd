// tessaroon: runs the Tessaroon effect module outside any host application.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "cli/Commands.h"
#include "host/ModuleLibrary.h"

namespace tessaroon::cli {

int Fail(const std::string& message) {
    std::fprintf(stderr, "tessaroon: %s\n", message.c_str());
    return 1;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string PiplPathBeside(const std::string& modulePath) {
    const auto slash = modulePath.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? "." : modulePath.substr(0, slash);
    return dir + "/Tessaroon.pipl";
}

namespace {

void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: tessaroon [--module PATH] COMMAND [ARGS]\n"
                 "\n"
                 "commands:\n"
                 "  info     load the module and print its registration, About text and PiPL\n"
                 "\n"
                 "--module PATH  the effect module to load (default: the one beside this tool)\n");
}

}  // namespace

int Main(int argc, char** argv) {
    Options options;
    std::string command;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (command.empty() && arg == "--module") {
            if (i + 1 >= argc) return Fail("--module needs a path");
            options.modulePath = argv[++i];
        } else if (command.empty() && (arg == "-h" || arg == "--help")) {
            PrintUsage(stdout);
            return 0;
        } else if (command.empty()) {
            command = arg;
        } else if (arg == "--module") {
            if (i + 1 >= argc) return Fail("--module needs a path");
            options.modulePath = argv[++i];
        } else {
            options.args.push_back(arg);
        }
    }
    if (options.modulePath.empty()) options.modulePath = host::ModuleLibrary::DefaultPath();
    if (command.empty()) {
        PrintUsage(stderr);
        return 2;
    }
    if (command == "info") return RunInfo(options);
    PrintUsage(stderr);
    return Fail("unknown command '" + command + "'");
}

}  // namespace tessaroon::cli

int main(int argc, char** argv) {
    try {
        return tessaroon::cli::Main(argc, argv);
    } catch (const std::exception& e) {
        return tessaroon::cli::Fail(e.what());
    } catch (...) {
        return tessaroon::cli::Fail("unexpected failure");
    }
}

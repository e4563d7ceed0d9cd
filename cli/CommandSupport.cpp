// Helpers every subcommand shares: failure messages and small file reads.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "cli/Commands.h"
#include "cli/ToolError.h"

namespace tessaroon::cli {

int FailWith(int exitCode, const std::string& message) {
    std::fprintf(stderr, "tessaroon: %s\n", message.c_str());
    return exitCode;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int Fail(const std::string& message) { return FailWith(kExitFailure, message); }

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

}  // namespace tessaroon::cli

// Where the Linux tests find the Windows cross build and the tools they use,
// and the few helpers they share.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tessaroon::testing {

inline std::string WindowsBin() { return TESSAROON_WINDOWS_BIN; }
inline std::string WindowsModule() { return WindowsBin() + "/Tessaroon.aex"; }
inline std::string WindowsTool() { return WindowsBin() + "/tessaroon.exe"; }

// Why the cross build cannot be checked, or empty when it can.
inline std::string MissingCrossBuild() {
    for (const std::string& f : {WindowsModule(), WindowsTool()}) {
        if (!std::filesystem::exists(f)) {
            return "no Windows cross build (" + f + " is missing): run cmake --preset "
                   "windows-cross && cmake --build --preset windows-cross";
        }
    }
    return "";
}

inline std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Runs a shell command; its standard output is returned, its status stored.
inline std::string Shell(const std::string& command, int* status = nullptr) {
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    const int rc = pclose(pipe);
    if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

inline bool HasProgram(const std::string& name) {
    return !Shell("command -v '" + name + "' 2>/dev/null").empty();
}

}  // namespace tessaroon::testing

// Runs a shell command of the test's own making and returns what it printed.
#pragma once

#include <cstdio>
#include <string>

namespace tessaroon::testing {

inline std::string RunCommand(const std::string& command) {
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) out += buffer;
    pclose(pipe);
    return out;
}

}  // namespace tessaroon::testing

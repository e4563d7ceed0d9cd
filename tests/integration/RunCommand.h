// Runs shell commands of the tests' own making.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace tessaroon::testing {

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

// The device code nvcc built into `file`: machine code for every architecture
// we ship, PTX for the newest, and every kernel.
inline void ExpectDeviceCode(const std::string& cuobjdump, const std::string& file) {
    const std::string listing = Shell("'" + cuobjdump + "' --list-elf --list-ptx '" + file + "' 2>&1");
    for (const char* arch : {"sm_75.cubin", "sm_80.cubin", "sm_86.cubin", "sm_89.cubin",
                             "sm_90.cubin", "sm_100.cubin", "sm_120.cubin", "sm_120.ptx"}) {
        EXPECT_NE(listing.find(arch), std::string::npos) << arch << " missing in:\n" << listing;
    }
    const std::string usage = Shell("'" + cuobjdump + "' --dump-resource-usage '" + file + "' 2>&1");
    for (const char* kernel :
         {"ExtractMVKernel", "ReadDepthKernel", "OrderedSmearKernel", "ShutterGatherKernel"}) {
        EXPECT_NE(usage.find(std::string("Function ") + kernel + ":"), std::string::npos) << kernel;
    }
}

}  // namespace tessaroon::testing

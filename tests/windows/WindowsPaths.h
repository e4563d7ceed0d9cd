// Where the Linux tests find the Windows cross build and the tools they use,
// and the few helpers they share.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "integration/RunCommand.h"

namespace tessaroon::testing {

inline std::string WindowsBin() { return TESSAROON_WINDOWS_BIN; }
inline std::string WindowsModule() { return WindowsBin() + "/Tessaroon.aex"; }
inline std::string WindowsTool() { return WindowsBin() + "/tessaroon.exe"; }
inline std::string WindowsOfxBundle() { return WindowsBin() + "/../Tessaroon.ofx.bundle/Contents/Win64/Tessaroon.ofx"; }

// Why the cross build cannot be checked, or empty when it can.
inline std::string MissingCrossBuild() {
    for (const std::string& f : {WindowsModule(), WindowsTool(), WindowsOfxBundle()}) {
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

}  // namespace tessaroon::testing

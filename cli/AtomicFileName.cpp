// The temporary names beside a file being written, shared by every platform.
#include <filesystem>

#include "cli/AtomicFile.h"

namespace tessaroon::cli {

std::string TempPrefixFor(const std::string& path) {
    const std::filesystem::path p(path);
    // Appended piecewise: GCC 12 misreports "." + std::string as overlapping.
    std::string name = ".";
    name += p.filename().string();
    name += ".partial-";
    return (p.parent_path() / name).string();
}

}  // namespace tessaroon::cli

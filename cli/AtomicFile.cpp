#include "cli/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/ToolError.h"

namespace tessaroon::cli {

namespace {

namespace fs = std::filesystem;

std::string Directory(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

// Creates a fresh, empty file beside `path` and returns its name.
std::string CreateTemp(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const std::string prefix = TempPrefixFor(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = prefix + std::to_string(getpid()) + "-" +
                                 std::to_string(counter.fetch_add(1));
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return name;
        }
        if (errno != EEXIST) {
            throw ToolError(kExitOutput, "cannot write " + path + ": " + std::strerror(errno));
        }
    }
    throw ToolError(kExitOutput, "cannot write " + path + ": no free temporary name");
}

bool SyncPath(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace

void WriteAtomically(const std::string& path,
                     const std::function<void(const std::string& tempPath)>& write) {
    const std::string temp = CreateTemp(path);
    try {
        write(temp);
        if (!SyncPath(temp, O_RDONLY)) {
            throw ToolError(kExitOutput, "cannot write " + path + ": " + std::strerror(errno));
        }
        if (std::rename(temp.c_str(), path.c_str()) != 0) {
            throw ToolError(kExitOutput, "cannot write " + path + ": " + std::strerror(errno));
        }
    } catch (...) {
        std::remove(temp.c_str());
        throw;
    }
    // The rename itself reaches the disk with the directory.
    SyncPath(Directory(path), O_RDONLY | O_DIRECTORY);
}

}  // namespace tessaroon::cli

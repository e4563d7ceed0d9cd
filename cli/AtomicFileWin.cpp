// Files that appear complete or not at all, on Windows: a new file created
// exclusively beside the target, flushed, then moved over it in one step.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "cli/AtomicFile.h"
#include "cli/ToolError.h"

namespace tessaroon::cli {

namespace {

std::string WindowsMessage(DWORD code) {
    char buffer[512];
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, buffer, sizeof(buffer), nullptr);
    std::string text(buffer, n);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "Windows error " + std::to_string(code) : text;
}

[[noreturn]] void Fail(const std::string& path, DWORD code) {
    throw ToolError(kExitOutput, "cannot write " + path + ": " + WindowsMessage(code));
}

std::string CreateTemp(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    const std::string prefix = TempPrefixFor(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = prefix + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(counter.fetch_add(1));
        // CREATE_NEW never opens an existing file or link.
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return name;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) Fail(path, GetLastError());
    }
    throw ToolError(kExitOutput, "cannot write " + path + ": no free temporary name");
}

bool Flush(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = FlushFileBuffers(h) != 0;
    CloseHandle(h);
    return ok;
}

}  // namespace

void WriteAtomically(const std::string& path,
                     const std::function<void(const std::string& tempPath)>& write) {
    const std::string temp = CreateTemp(path);
    try {
        write(temp);
        if (!Flush(temp)) Fail(path, GetLastError());
        if (!MoveFileExA(temp.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            Fail(path, GetLastError());
        }
    } catch (...) {
        DeleteFileA(temp.c_str());
        throw;
    }
}

}  // namespace tessaroon::cli

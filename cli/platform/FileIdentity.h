// Which file a path names, whatever its spelling: through links, hard links,
// "." and "..", and letter case where the file system ignores it.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace tessaroon::cli {

struct FileIdentity {
    bool exists = false;
    // The device and file number, for a file that exists.
    uint64_t device = 0;
    uint64_t file = 0;
    // For one that does not: its resolved folder and name, in the case the
    // platform compares names in.
    std::string place;

    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// Follows links, as opening the path would.
FileIdentity IdentifyFile(const std::string& path);
// The absolute path of `path` with its folder resolved through links; the
// name itself need not exist.
std::string PlaceOf(const std::string& path);
// The folder entry a path names, in the case the platform compares names in:
// what writing a file there by rename replaces, links or not.
std::string EntryPlace(const std::string& path);

// Whether two names in one folder name the same entry: exactly on POSIX
// systems, regardless of letter case on Windows.
bool SameEntryName(const std::string& a, const std::string& b);

// What ends a folder's name in a path.
#ifdef _WIN32
inline constexpr char kPathSeparators[] = "/\\";
#else
inline constexpr char kPathSeparators[] = "/";
#endif

}  // namespace tessaroon::cli

// File identity on POSIX systems: the device and inode numbers.
#include <sys/stat.h>

#include "cli/platform/FileIdentity.h"

namespace tessaroon::cli {

FileIdentity IdentifyFile(const std::string& path) {
    FileIdentity id;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = uint64_t(st.st_dev);
        id.file = uint64_t(st.st_ino);
    } else {
        id.place = EntryPlace(path);
    }
    return id;
}

std::string EntryPlace(const std::string& path) { return PlaceOf(path); }

bool SameEntryName(const std::string& a, const std::string& b) { return a == b; }

}  // namespace tessaroon::cli

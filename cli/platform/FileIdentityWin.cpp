// File identity on Windows: the volume serial number and file index; names
// compare regardless of letter case, as NTFS and FAT look them up.
#include <windows.h>

#include "cli/common/Text.h"
#include "cli/platform/FileIdentity.h"

namespace tessaroon::cli {

FileIdentity IdentifyFile(const std::string& path) {
    FileIdentity id;
    // Backup semantics opens folders too; no access is asked, so files
    // another program holds open are identified as well.
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    if (h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info) != 0) {
        id.exists = true;
        id.device = info.dwVolumeSerialNumber;
        id.file = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    } else {
        id.place = EntryPlace(path);
    }
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return id;
}

std::string EntryPlace(const std::string& path) { return Lower(PlaceOf(path)); }

bool SameEntryName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

}  // namespace tessaroon::cli

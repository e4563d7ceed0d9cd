// What both image codecs refuse before reading a file's pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "cli/common/ToolError.h"
#include "cli/image/ExrClaims.h"

namespace tessaroon::cli {

// Only regular files are read: a device or a pipe (a link to /dev/zero) would
// be read for ever. An OpenEXR file's header claims are checked against its
// size before a decoder sees them.
inline void CheckReadable(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(st)) {
        throw ToolError(kExitInput, "cannot read " + path + ": no such file");
    }
    if (std::filesystem::is_directory(st)) {
        throw ToolError(kExitInput, "cannot read " + path + ": it is a directory");
    }
    if (!std::filesystem::is_regular_file(st)) {
        throw ToolError(kExitInput, "cannot read " + path + ": it is not a regular file");
    }
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) throw ToolError(kExitInput, "cannot read " + path + ": " + ec.message());
    CheckExrClaims(path, uint64_t(size));
}

// Worlds address rows with 32-bit strides of up to 16 bytes per pixel.
inline void CheckImageSize(const std::string& path, int64_t width, int64_t height) {
    constexpr int64_t kMaxSide = int64_t(1) << 24;
    constexpr int64_t kMaxPixels = int64_t(1) << 28;
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
        throw ToolError(kExitInput, path + " is too large (" + std::to_string(width) + "x" +
                                        std::to_string(height) + ")");
    }
}

// Files store the last pixel's coordinates, origin + size - 1, as 32-bit
// integers: an image placed so that it would end past them cannot be written.
inline bool WindowFits(int64_t origin, int64_t size) {
    return origin + size - 1 <= std::numeric_limits<int32_t>::max();
}

inline void CheckWriteWindow(const std::string& path, int32_t originX, int32_t originY,
                             int32_t width, int32_t height) {
    if (!WindowFits(originX, width) || !WindowFits(originY, height)) {
        throw ToolError(kExitOutput, "cannot write " + path + ": placed at " +
                                         std::to_string(originX) + "," + std::to_string(originY) +
                                         " its " + std::to_string(width) + "x" +
                                         std::to_string(height) +
                                         " pixels would end past 2147483647, the largest "
                                         "coordinate an image file holds");
    }
}

}  // namespace tessaroon::cli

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

// The pixel coordinates a file format can place an image at: 32-bit integers,
// and for OpenEXR less, since its readers refuse windows that reach half of
// the 32-bit range (-1073741822 to 1073741822 are written and read back).
struct CoordinateLimits {
    int64_t lowest;
    int64_t highest;
    const char* format;
};

inline CoordinateLimits CoordinateLimitsFor(const std::string& formatPath) {
    std::string extension = std::filesystem::path(formatPath).extension().string();
    for (char& c : extension) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == ".exr") return {-1073741822, 1073741822, "an OpenEXR file"};
    return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), "an image file"};
}

// The first and last pixel, origin and origin + size - 1, within the limits.
inline bool WindowFits(int64_t origin, int64_t size, const CoordinateLimits& limits) {
    return origin >= limits.lowest && origin + size - 1 <= limits.highest;
}

// "-1073741822 to 1073741822, the coordinates an OpenEXR file holds"
inline std::string LimitsText(const CoordinateLimits& limits) {
    return std::to_string(limits.lowest) + " to " + std::to_string(limits.highest) +
           ", the coordinates " + limits.format + " holds";
}

inline void CheckWriteWindow(const std::string& path, int32_t originX, int32_t originY,
                             int32_t width, int32_t height) {
    const CoordinateLimits limits = CoordinateLimitsFor(path);
    if (!WindowFits(originX, width, limits) || !WindowFits(originY, height, limits)) {
        throw ToolError(kExitOutput, "cannot write " + path + ": placed at " +
                                         std::to_string(originX) + "," + std::to_string(originY) +
                                         " its " + std::to_string(width) + "x" +
                                         std::to_string(height) + " pixels would reach outside " +
                                         LimitsText(limits));
    }
}

}  // namespace tessaroon::cli

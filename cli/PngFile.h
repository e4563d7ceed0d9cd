// PNG files without OpenImageIO: read with stb_image (8 and 16 bits, grey,
// grey-alpha, RGB, RGBA, palettes), written here with zlib.
#pragma once

#include <string>

#include "cli/PixelImage.h"

namespace tessaroon::cli {

// Channels named as OpenImageIO names them: Y, Y A, R G B or R G B A.
// Throws ToolError (input).
// Files over the world size limits are refused from their header alone.
ImageHeader ReadPngHeader(const std::string& path);
PixelImage ReadPng(const std::string& path);

// 8 and 16-bit samples as they are; floats become 8 bits (clamped to [0, 1],
// rounded). One to four channels; the alpha channel, if any, last. Throws
// ToolError (output) naming `displayPath`.
void WritePng(const PixelImage& image, const std::string& path, const std::string& displayPath);

}  // namespace tessaroon::cli

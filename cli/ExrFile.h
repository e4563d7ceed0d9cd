// OpenEXR files without OpenImageIO: any scanline file tinyexr reads (half,
// float or uint channels, every compression it knows), and plain
// uncompressed scanline files written here, floats kept bit for bit.
#pragma once

#include <string>

#include "cli/PixelImage.h"

namespace tessaroon::cli {

// Channels come R, G, B, A first (as OpenImageIO orders them), then the rest
// in the file's order; every sample is read as float. Throws ToolError (input).
// Files over the world size limits are refused from their header alone.
ImageHeader ReadExrHeader(const std::string& path);
PixelImage ReadExr(const std::string& path);

// Integer samples are stored as their value over full scale (255 or 65535).
// The image's origin becomes the data window. Throws ToolError (output)
// naming `displayPath`.
void WriteExr(const PixelImage& image, const std::string& path, const std::string& displayPath);

}  // namespace tessaroon::cli

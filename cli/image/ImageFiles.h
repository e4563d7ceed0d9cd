// Image files as host worlds: what the render and the demo read and write.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/image/ImageCodec.h"
#include "host/HostWorld.h"

namespace tessaroon::cli {

// Reads `path` into a new world of `format`, with the channels `picks` names
// (the default mapping when empty) and the file's own origin.
std::unique_ptr<host::HostWorld> LoadWorld(ImageCodec& codec, const std::string& path,
                                           const std::vector<std::string>& picks,
                                           PF_PixelFormat format);

// The same for an image already read; `path` names it in messages.
std::unique_ptr<host::HostWorld> ImageWorld(const PixelImage& image, const std::string& path,
                                            const std::vector<std::string>& picks,
                                            PF_PixelFormat format);

// Makes the folder `path` goes in, and the ones above it, when missing.
// Throws ToolError (output) naming the path when it cannot.
void MakeFolderFor(const std::string& path);

// A copy of the world converted from `fromSpace` to `toSpace` (float when
// converted), for showing it.
std::unique_ptr<host::HostWorld> DisplayWorld(ImageCodec& codec, const host::HostWorld& world,
                                              const std::string& fromSpace, const std::string& toSpace);

// Writes the world as RGBA in the format `path`'s extension names, at the
// world's depth where the format holds it, converted from `fromSpace` (empty:
// data, never converted) to `toSpace` (empty: the space its format is viewed
// in, ColourSpaces.h). The file appears complete or not at all; a failure
// leaves an earlier file at `path` as it was.
void SaveWorld(ImageCodec& codec, const host::HostWorld& world, const std::string& path,
               const std::string& fromSpace = "", const std::string& toSpace = "");

// SaveWorld in two steps, for what goes into the file besides the pixels.
PixelImage OutputImage(ImageCodec& codec, const host::HostWorld& world, const std::string& path,
                       const std::string& fromSpace, const std::string& toSpace);
void SaveImage(ImageCodec& codec, const PixelImage& image, const std::string& path);

}  // namespace tessaroon::cli

// How file samples become world channel values and back.
//
// Same depth, same values: an 8-bit file's bytes are the 8-bit world's bytes
// and float files keep their floats. 16-bit files (0..65535) meet the host's
// 0..32768 scale by rounding to nearest, halves up:
//     world = round(file × 32768 / 65535)    file = round(world × 65535 / 32768)
// so every world value survives a trip through a 16-bit file unchanged.
// Other pairings go through the value over full scale, rounded to nearest;
// floats are clamped to [0, 1] (NaN to 0) on their way into integer worlds.
// Alpha is carried as stored, never premultiplied or divided out.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "cli/PixelImage.h"
#include "host/HostWorld.h"

namespace tessaroon::cli {

// The file channel behind world red, green, blue and alpha. -1 gives 0 for a
// colour channel and full scale (opaque) for alpha.
struct ChannelMap {
    std::array<int, 4> rgba{-1, -1, -1, -1};
};

// RGBA to RGBA, RGB to opaque alpha, grey to R = G = B, grey with alpha, and
// two unnamed channels to red and green (motion passes).
ChannelMap DefaultChannelMap(const ImageHeader& header);

// Channels picked by name or index: one fills R = G = B, two fill red and
// green, three RGB, four RGBA; alpha is opaque unless picked. Throws
// ToolError (input) naming `path` and its channels when a pick is not there.
ChannelMap PickChannels(const ImageHeader& header, const std::vector<std::string>& picks,
                        const std::string& path);

uint16_t FileToWorld16(uint16_t file);
uint16_t WorldToFile16(uint16_t world);

// The world depth that keeps a file's samples exactly: 8, 16 or 32 bits.
int NaturalBits(SampleKind kind);
PF_PixelFormat FormatForBits(int bits);

std::unique_ptr<host::HostWorld> ToWorld(const PixelImage& image, const ChannelMap& map,
                                         PF_PixelFormat format);
// RGBA at the world's own depth: 8 bits, 16 bits on the file scale, or float.
PixelImage FromWorld(const host::HostWorld& world);

}  // namespace tessaroon::cli

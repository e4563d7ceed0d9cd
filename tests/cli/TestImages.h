// Small generated layers with known world values, and the same as files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/HostWorld.h"

namespace tessaroon::testing {

enum class LayerKind {
    Colour,   // any colour, alpha from transparent through partial to opaque
    Vectors,  // motion: raw pixels (±6) in float, normalised around mid-scale otherwise
    Depth,    // grey, opaque
};

// Values in the format's own units, the same for the same arguments.
std::unique_ptr<host::HostWorld> PatternWorld(int width, int height, PF_PixelFormat format,
                                              LayerKind kind, uint32_t seed);

// Writes the world's values to `path` in the format its name gives, through
// the tool's file layer.
void WriteWorldFile(const host::HostWorld& world, const std::string& path);
// Reads a file back into a world of `format`, RGBA mapped as the tool maps it.
std::unique_ptr<host::HostWorld> ReadWorldFile(const std::string& path, PF_PixelFormat format);

// An OpenEXR file whose header claims what its bytes do not hold: a data
// window of width x height, float channels of the given names, uncompressed,
// and, when claimedComment > 0, a string attribute claiming that many bytes.
// Its offset table is there (zeros); no pixel data follows.
void WriteClaimingExr(const std::string& path, int32_t width, int32_t height,
                      const std::vector<std::string>& channels, int32_t claimedComment = 0);

// Empty when every channel of every pixel is identical (floats bit for bit),
// otherwise the first difference and how many pixels differ.
std::string DifferenceReport(const host::HostWorld& expected, const host::HostWorld& actual);

}  // namespace tessaroon::testing

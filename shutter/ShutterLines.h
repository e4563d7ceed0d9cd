// A mover lands on a tile whose lines run along its major axis a vector of
// pixels at a time: in one slice of the shutter it covers a run of
// neighbouring pixels of a line, which the tile state keeps side by side. Lane by lane it is the arithmetic of ShutterColumnOf,
// ShutterSliceCoverage and ShutterAdd in the same order, so every path gives
// the scalar form's bits (the device's too).
#pragma once

#include <bit>
#include <cstdint>

#include "shutter/ShutterPixel.h"
#include "shutter/ShutterTileState.h"
#include "smear/SmearSimd.h"

namespace tessaroon {

// The tile's lines run along the mover's major axis.
struct ShutterLineJob {
    ShutterPath path;
    ShutterColour colour;
    float depth;
    float tolerance;
    int32_t x, y;            // the mover's place in the composite order after its depth
    int32_t major0, minor0;  // the tile's first pixel, along and across its lines
    int32_t pFirst, pLast;   // the lines' pixels the column test decides on, within the tile
    int32_t minorLast;       // the tile's last line within the frame
};

using ShutterLineKernel = void (*)(const ShutterLineJob&, ShutterTileState&);

extern const ShutterLineKernel kShutterLinesSse2;
extern const ShutterLineKernel kShutterLinesAvx2;
extern const ShutterLineKernel kShutterLinesAvx512;

inline ShutterLineKernel ShutterLineKernelFor(SmearSimd path) {
    switch (path) {
        case SmearSimd::Avx2: return kShutterLinesAvx2;
        case SmearSimd::Avx512: return kShutterLinesAvx512;
        default: return kShutterLinesSse2;
    }
}

}  // namespace tessaroon

// A mover lands on a tile whose lines run along its major axis a vector of
// pixels at a time: in one slice of the shutter it covers a run of
// neighbouring pixels of a line, which the tile state keeps side by side. Lane by lane it is the arithmetic of ShutterColumnOf,
// ShutterSliceCoverage and ShutterAdd in the same order, so every path gives
// the scalar form's bits (the device's too).
#pragma once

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
// ShutterEdgeStep over the frame's depth plane.
using ShutterEdgeKernel = int32_t (*)(const float* depth, int32_t width, int32_t height, int32_t x, int32_t y,
                                      const ShutterLook& look, float tolerance);

// What one instruction set's lanes do for the CPU form.
struct ShutterLaneKernels {
    ShutterLineKernel lines;
    ShutterEdgeKernel edgeStep;
};

extern const ShutterLaneKernels kShutterLanesSse2;
extern const ShutterLaneKernels kShutterLanesAvx2;
extern const ShutterLaneKernels kShutterLanesAvx512;

inline const ShutterLaneKernels& ShutterLaneKernelsFor(SmearSimd path) {
    switch (path) {
        case SmearSimd::Avx2: return kShutterLanesAvx2;
        case SmearSimd::Avx512: return kShutterLanesAvx512;
        default: return kShutterLanesSse2;
    }
}

}  // namespace tessaroon

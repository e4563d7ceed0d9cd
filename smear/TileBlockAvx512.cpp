// The tile kernel in AVX-512, for processors that have it (SmearSimd.cpp asks).

#include "smear/Avx512Target.h"

TESSAROON_TARGET_BEGIN("avx512f")

#include "smear/Avx512Lanes.h"
#include "smear/BlockLanding.h"

namespace tessaroon {

const TileKernel kTileKernelAvx512 = TileKernelOf<Avx512Lanes>();

}  // namespace tessaroon

TESSAROON_TARGET_END

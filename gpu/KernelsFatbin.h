// The kernels' fat binary, embedded in the module at build time (generated
// source), for the device layer that loads it through the driver.
#pragma once

#include <cstddef>

namespace tessaroon {

extern const unsigned char kKernelsFatbin[];
extern const size_t kKernelsFatbinSize;

}  // namespace tessaroon

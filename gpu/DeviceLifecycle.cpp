#include "gpu/DeviceLifecycle.h"

namespace tessaroon {

PF_Err GpuDeviceSetup(PF_InData*, PF_OutData*, PF_GPUDeviceSetupExtra*) { return PF_Err_NONE; }
PF_Err GpuDeviceSetdown(PF_InData*, PF_OutData*, PF_GPUDeviceSetdownExtra*) {
    return PF_Err_NONE;
}

}  // namespace tessaroon

// Suites the module acquires from the host's basic suite, by name and version.
#pragma once

#include "hostapi/EffectApi.h"

extern "C" {

typedef A_long SPErr;

typedef struct SPBasicSuite {
    SPErr (*AcquireSuite)(const A_char* name, A_long version, const void** suite);
    SPErr (*ReleaseSuite)(const A_char* name, A_long version);
} SPBasicSuite;

#define kPFParamUtilsSuite "PF Param Utils Suite"
#define kPFParamUtilsSuiteVersion3 3

typedef struct PF_ParamUtilsSuite3 {
    PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex param_index,
                               const PF_ParamDef* def);
} PF_ParamUtilsSuite3;

#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion2 2

typedef struct PF_WorldSuite2 {
    PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* world, PF_PixelFormat* pixel_format);
} PF_WorldSuite2;

#define kPFGPUDeviceSuite "PF GPU Device Suite"
#define kPFGPUDeviceSuiteVersion1 1

typedef struct PF_GPUDeviceSuite1 {
    PF_Err (*GetDeviceInfo)(PF_ProgPtr effect_ref, A_u_long device_index,
                            PF_GPUDeviceInfo* device_info);
    PF_Err (*GetGPUWorldData)(PF_ProgPtr effect_ref, PF_EffectWorld* world, void** pixels);
} PF_GPUDeviceSuite1;

}  // extern "C"

// The one definition of who this module is. The About text, registration and
// the PiPL resource are all derived from it.
#pragma once

#include <cstdint>

#include "hostapi/EffectApi.h"

namespace tessaroon {

// The host's packed version: major, minor, fix level, stage, build.
constexpr uint32_t PackVersion(uint32_t major, uint32_t minor, uint32_t fix, uint32_t stage,
                               uint32_t build) {
    return (major << 19) | (minor << 15) | (fix << 11) | (stage << 9) | build;
}

enum : uint32_t { kStageDevelop = 0, kStageAlpha = 1, kStageBeta = 2, kStageRelease = 3 };

struct ModuleIdentity {
    const char* moduleFile;
    const char* effectName;
    const char* matchName;
    const char* category;
    const char* entryPointName;
    const char* versionText;
    const char* description;
    uint32_t packedVersion;
    int32_t apiVersionMajor;
    int32_t apiVersionMinor;
    int32_t outFlags;
    int32_t outFlags2;
};

inline constexpr ModuleIdentity kIdentity = {
    "Tessaroon.aex",
    "Tessaroon",
    "KORVEL_Tessaroon",
    "Blur & Sharpen",
    "EffectMain",
    "v1.0.0",
    "Depth-aware 2.5D vector motion blur",
    PackVersion(1, 0, 0, kStageRelease, 30),
    13,
    29,
    PF_OutFlag_NON_PARAM_VARY | PF_OutFlag_PIX_INDEPENDENT | PF_OutFlag_DEEP_COLOR_AWARE |
        PF_OutFlag_SEND_UPDATE_PARAMS_UI,
    PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE |
        PF_OutFlag2_SUPPORTS_GPU_RENDER_F32 | PF_OutFlag2_SUPPORTS_THREADED_RENDERING,
};

static_assert(kIdentity.packedVersion == 0x8061E);
static_assert(kIdentity.outFlags == 0x06000404);
static_assert(kIdentity.outFlags2 == 0x0A001400);

// Four-character codes as the host compares them: the first character in the
// most significant byte.
constexpr uint32_t FourCC(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

inline constexpr uint32_t kEffectKind = FourCC("eFKT");
inline constexpr int32_t kReservedInfo = 8;

}  // namespace tessaroon

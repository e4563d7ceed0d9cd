#include "gpu/GpuTestHost.h"

#include <cstring>

#include "frame/CommandDispatch.h"
#include "gpu/DeviceLifecycle.h"

namespace tessaroon::testing {

namespace {

HostMemoryDevice* gDevice = nullptr;

PF_Err TestEffectMain(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
                      PF_LayerDef* output, void* extra) {
    try {
        switch (cmd) {
            case PF_Cmd_GPU_DEVICE_SETUP:
                return GpuDeviceSetupWith(*gDevice, in, out,
                                          static_cast<PF_GPUDeviceSetupExtra*>(extra));
            default:
                return DispatchCommand(cmd, in, out, params, output, extra);
        }
    } catch (...) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
}

PF_Err TestPluginData(PF_PluginDataPtr, PF_PluginDataCB2, const SPBasicSuite*, const A_char*,
                      const A_char*) {
    return PF_Err_NONE;
}

}  // namespace

GpuTestHost::GpuTestHost() : device_(std::make_unique<HostMemoryDevice>()) {
    gDevice = device_.get();
    host_ = std::make_unique<host::Host>(
        std::make_unique<host::ModuleLibrary>(&TestEffectMain, &TestPluginData));
    host_->setGpuWorldData([this](host::HostWorld& w) -> void* {
        auto it = addresses_.find(&w);
        return it != addresses_.end() ? it->second : nullptr;
    });
}

GpuTestHost::~GpuTestHost() {
    host_.reset();  // sets the device down while the device layer still exists
    gDevice = nullptr;
}

void* GpuTestHost::Upload(host::HostWorld& view, const host::HostWorld& content) {
    const int32_t rowbytes = view.world()->rowbytes;
    const size_t bytes = size_t(rowbytes) * size_t(view.height());
    auto* base = static_cast<uint8_t*>(device_->AllocateForTest(bytes));
    for (int32_t y = 0; y < content.height() && y < view.height(); ++y) {
        for (int32_t x = 0; x < content.width() && x < view.width(); ++x) {
            const host::Channels c = content.get(x, y);
            const float bgra[4] = {c.b, c.g, c.r, c.a};
            std::memcpy(base + size_t(y) * size_t(rowbytes) + size_t(x) * 16, bgra, 16);
        }
    }
    addresses_[&view] = base;
    return base;
}

void GpuTestHost::Download(host::HostWorld& view, host::HostWorld* into) {
    const auto* base = static_cast<const uint8_t*>(addresses_.at(&view));
    const int32_t rowbytes = view.world()->rowbytes;
    for (int32_t y = 0; y < view.height(); ++y) {
        for (int32_t x = 0; x < view.width(); ++x) {
            float bgra[4];
            std::memcpy(bgra, base + size_t(y) * size_t(rowbytes) + size_t(x) * 16, 16);
            into->set(x, y, {bgra[3], bgra[2], bgra[1], bgra[0]});
        }
    }
}

}  // namespace tessaroon::testing

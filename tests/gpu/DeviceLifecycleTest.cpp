// GPU device set-up and set-down as a host sends them.
#include <gtest/gtest.h>

#include <cstring>

#include "gpu/CUDAEngine.h"
#include "gpu/GpuTestHost.h"

namespace tessaroon::testing {
namespace {

using host::Callback;

class DeviceLifecycle : public ::testing::Test {
protected:
    host::Host& host() { return test.host(); }
    GpuTestHost test;
};

TEST_F(DeviceLifecycle, OtherFrameworksAreIgnored) {
    for (PF_GPU_Framework framework : {PF_GPU_Framework(PF_GPU_Framework_NONE),
                                       PF_GPU_Framework(PF_GPU_Framework_OPENCL),
                                       PF_GPU_Framework(PF_GPU_Framework_METAL),
                                       PF_GPU_Framework(4)}) {
        const host::CommandResult r = host().GpuDeviceSetup(framework);
        EXPECT_EQ(r.err, PF_Err_NONE);
        EXPECT_EQ(r.out.out_flags2, 0);
        EXPECT_EQ(host().gpuData(), nullptr);
        EXPECT_EQ(host().callCount(Callback::AcquireSuite), 0);
    }
}

TEST_F(DeviceLifecycle, ACudaDeviceGetsAnEngineOnTheHostsStream) {
    int context = 0, queue = 0;
    host().setGpuDeviceInfo(&context, &queue);
    const host::CommandResult r = host().GpuDeviceSetup(PF_GPU_Framework_CUDA, 3);
    EXPECT_EQ(r.err, PF_Err_NONE);
    EXPECT_EQ(r.out.out_flags2, PF_OutFlag2_SUPPORTS_GPU_RENDER_F32);
    EXPECT_EQ(host().callCount(Callback::GetDeviceInfo, 3), 1);
    EXPECT_EQ(host().outstandingSuites(), 0);
    auto* engine = dynamic_cast<CUDAEngine*>(static_cast<IGPUEngine*>(host().gpuData()));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->stream, &queue);
    EXPECT_TRUE(engine->initialized);
}

TEST_F(DeviceLifecycle, WithoutTheDeviceSuiteNoEngineButTheFlagAndAMessage) {
    host().withholdSuite(kPFGPUDeviceSuite);
    const host::CommandResult r = host().GpuDeviceSetup();
    EXPECT_EQ(r.err, PF_Err_NONE);
    EXPECT_EQ(host().gpuData(), nullptr);
    EXPECT_STREQ(r.out.return_msg, "Not able to acquire AEFX Suite.");
    EXPECT_NE(r.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0);
    EXPECT_EQ(r.out.out_flags2, PF_OutFlag2_SUPPORTS_GPU_RENDER_F32);
}

TEST_F(DeviceLifecycle, SetdownDestroysTheEngineAndIgnoresNull) {
    EXPECT_EQ(host().GpuDeviceSetdown().err, PF_Err_NONE);  // nothing set up
    ASSERT_EQ(host().GpuDeviceSetup().err, PF_Err_NONE);
    ASSERT_NE(host().gpuData(), nullptr);
    EXPECT_EQ(host().GpuDeviceSetdown().err, PF_Err_NONE);  // the sanitizers see a leak
    EXPECT_EQ(host().gpuData(), nullptr);
}

TEST(CUDAEngineTest, EngineOperationsFollowTheirContract) {
    HostMemoryDevice device;
    EXPECT_EQ(CreateGPUEngine(1, device), nullptr);
    EXPECT_EQ(CreateGPUEngine(-1, device), nullptr);
    CUDAEngine engine(device);
    EXPECT_EQ(engine.stream, nullptr);
    EXPECT_FALSE(engine.initialized);
    int stream = 0;
    EXPECT_TRUE(engine.Initialize(nullptr, &stream));
    EXPECT_EQ(engine.stream, &stream);
    engine.Shutdown();
    EXPECT_EQ(engine.stream, nullptr);
    EXPECT_FALSE(engine.initialized);

    engine.FreeDeviceBuffer(nullptr);
    EXPECT_EQ(device.Calls(DeviceCall::Free), 0);
    void* p = engine.AllocateDeviceBuffer(64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(device.LiveAllocations(), 1u);
    engine.FreeDeviceBuffer(p);
    EXPECT_EQ(device.LiveAllocations(), 0u);
    device.FailCall(DeviceCall::Malloc, 1);
    EXPECT_EQ(engine.AllocateDeviceBuffer(64), nullptr);

    GPURenderParams empty{};
    EXPECT_EQ(engine.Render(empty), 0);  // nothing to draw
    EXPECT_EQ(device.Calls(DeviceCall::Malloc), 2);
}

}  // namespace
}  // namespace tessaroon::testing

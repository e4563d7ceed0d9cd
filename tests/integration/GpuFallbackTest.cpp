// The real module with the real CUDA runtime on a machine that may have no
// GPU or driver: device set-up still succeeds, and a GPU render request gives
// the CPU's frame when the device cannot do it.
#include <cstdlib>
#include <cstdio>
#include <random>
#include <string>

#include "integration/ModuleFixture.h"
#include "integration/RunCommand.h"

namespace tessaroon::testing {
namespace {

using host::HostWorld;

class GpuFallback : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        host->GlobalSetup();
        ASSERT_EQ(host->ParamsSetup().err, PF_Err_NONE);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int32_t y = 0; y < 24; ++y) {
            for (int32_t x = 0; x < 33; ++x) {
                source.set(x, y, {1.0f, unit(rng), unit(rng), unit(rng)});
                vectors.set(x, y, {1.0f, unit(rng), unit(rng), 0.0f});
                depth.set(x, y, {1.0f, unit(rng), unit(rng), unit(rng)});
            }
        }
        host->setLayer(0, &source);
        host->setLayer(1, &vectors);
        host->setLayer(2, &depth);
    }

    HostWorld source{33, 24, PF_PixelFormat_ARGB128};
    HostWorld vectors{33, 24, PF_PixelFormat_ARGB128};
    HostWorld depth{33, 24, PF_PixelFormat_ARGB128};
};

TEST_F(GpuFallback, DeviceSetupSucceedsAndRenderRequestsGiveTheCpuFrame) {
    const host::CommandResult setup = host->GpuDeviceSetup();
    EXPECT_EQ(setup.err, PF_Err_NONE);
    EXPECT_NE(setup.out.out_flags2 & PF_OutFlag2_SUPPORTS_GPU_RENDER_F32, 0);
    ASSERT_NE(host->gpuData(), nullptr);

    HostWorld cpu(33, 24, PF_PixelFormat_ARGB128);
    ASSERT_EQ(host->RenderFrame({&cpu, {}, 0, false}).err(), PF_Err_NONE);
    for (int frame = 0; frame < 3; ++frame) {
        HostWorld gpu(33, 24, PF_PixelFormat_ARGB128);
        const host::FrameResult r = host->RenderFrame({&gpu, {}, 0, true});
        EXPECT_TRUE(r.renderedOnGpu);
        EXPECT_EQ(r.err(), PF_Err_NONE);
        // With a GPU the device frame differs in the last bits; without one
        // the fall-back is the CPU frame exactly.
        if (std::getenv("TESSAROON_EXPECT_GPU") == nullptr) {
            EXPECT_EQ(gpu.storage(), cpu.storage());
        }
    }
    EXPECT_EQ(host->GpuDeviceSetdown().err, PF_Err_NONE);
    EXPECT_EQ(host->liveHandles(), 0);
}

TEST(ModuleDeviceCode, CarriesEveryArchitectureAndTheThreeKernels) {
    const char* tool = std::getenv("TESSAROON_CUOBJDUMP");
    const std::string cuobjdump = tool != nullptr ? tool : TESSAROON_CUOBJDUMP_PATH;
    if (cuobjdump.empty() || !HasProgram(cuobjdump)) {
        GTEST_SKIP() << "cuobjdump is not installed (scripts/setup-debian fetches it)";
    }
    if (!TESSAROON_MODULE_HAS_CUDA) GTEST_SKIP() << "the module was built without CUDA";
    ExpectDeviceCode(cuobjdump, TESSAROON_MODULE_PATH);
}

}  // namespace
}  // namespace tessaroon::testing

// The GPU render command end to end on the host-memory device: the shipping
// command and engine code, the kernels' per-thread code, the CPU fall-back.
#include <gtest/gtest.h>

#include <memory>

#include "common/ParamsTable.h"
#include "gpu/GpuFrames.h"
#include "gpu/GpuTestHost.h"
#include "golden/GoldenTable.h"

namespace tessaroon::testing {
namespace {

using host::Callback;

// The device form differs from the CPU form only by fused multiply-adds in the
// along projection and the blend, and by the device exponential: each moves a
// weight or a blend step by about one unit in the last place of values near 1
// (6e-8), and a pixel sums a few dozen such steps here.
constexpr float kDeviceTolerance = 1e-5f;

class GpuRender : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 37, kHeight = 29;

    void SetUp() override {
        host().GlobalSetup();
        ASSERT_EQ(host().ParamsSetup().err, PF_Err_NONE);
        ASSERT_EQ(host().GpuDeviceSetup().err, PF_Err_NONE);
        ASSERT_NE(host().gpuData(), nullptr);
        host().setInt(kParamVectorChannelMapping, 2);  // raw pixels
        host().setFloat(kParamMaxDisplacement, 16.0);
        host().setFloat(kParamBlurMultiplier, 1.0);
        host().setFloat(kParamSmearStrength, 100.0);
        host().setInt(kParamDepthChannel, 1);  // red: the same bits on both sides
        host().setFloat(kParamDepthTolerance, 2.0);
    }

    host::Host& host() { return test.host(); }

    // Layers larger than the output and placed off its origin, rows padded.
    void UseLayers(bool vectors = true, bool depth = true) {
        layers.source->setOrigin(2, -1);
        layers.vectors->setOrigin(-3, 2);
        layers.depth->setOrigin(1, 1);
        host().setLayer(0, layers.source.get());
        host().setLayer(1, vectors ? layers.vectors.get() : nullptr);
        host().setLayer(2, depth ? layers.depth.get() : nullptr);
        test.Upload(*layers.source, *layers.source);
        test.Upload(*layers.vectors, *layers.vectors);
        test.Upload(*layers.depth, *layers.depth);
    }

    std::unique_ptr<HostWorld> RenderCpu() {
        auto out = FloatWorld(kWidth, kHeight, 1);
        const host::FrameResult r = host().RenderFrame({out.get(), {}, 0, false});
        EXPECT_EQ(r.err(), PF_Err_NONE);
        return out;
    }

    // Renders with the GPU command into an output world whose device pixels
    // start at zero; `out` keeps the host pixels the fall-back would write.
    std::unique_ptr<HostWorld> RenderGpu(PF_Err* err = nullptr,
                                         std::unique_ptr<HostWorld>* hostOut = nullptr) {
        auto out = FloatWorld(kWidth, kHeight, 2);
        auto zeros = FloatWorld(kWidth, kHeight, 2);
        test.Upload(*out, *zeros);
        const host::FrameResult r = host().RenderFrame({out.get(), {}, 0, true});
        EXPECT_TRUE(r.renderedOnGpu);
        if (err != nullptr) *err = r.err();
        else EXPECT_EQ(r.err(), PF_Err_NONE);
        auto device = FloatWorld(kWidth, kHeight);
        test.Download(*out, device.get());
        test.Forget(*out);
        if (hostOut != nullptr) *hostOut = std::move(out);
        return device;
    }

    bool AllZero(const HostWorld& w) {
        for (uint8_t b : w.storage())
            if (b != 0) return false;
        return true;
    }

    GpuTestHost test;
    RandomLayers layers{7, 40, 30, 12.0f};
};

TEST_F(GpuRender, MatchesTheCpuRenderForEveryFalloff) {
    UseLayers();
    for (int curve = 1; curve <= 4; ++curve) {
        SCOPED_TRACE(curve);
        host().setInt(kParamFalloffCurve, curve);
        const auto cpu = RenderCpu();
        std::unique_ptr<HostWorld> hostOut;
        const auto gpu = RenderGpu(nullptr, &hostOut);
        EXPECT_TRUE(AllZero(*hostOut)) << "the frame fell back to the CPU";
        ExpectWorldsNear(*cpu, *gpu, kDeviceTolerance, "GPU against CPU");
        EXPECT_EQ(test.device().LiveAllocations(), 0u);
    }
    const LaunchShape& shape = test.device().LastShape();
    EXPECT_EQ(shape.blockX, 16u);
    EXPECT_EQ(shape.blockY, 16u);
    EXPECT_EQ(shape.gridX, (kWidth + 15u) / 16u);
    EXPECT_EQ(shape.gridY, (kHeight + 15u) / 16u);
}

// The device form on the emulator against the golden table. The falloffs
// here use no exponential, so the emulator's bits do not depend on the C
// library's expf.
TEST_F(GpuRender, MatchesTheGoldenFrames) {
    struct Case {
        const char* name;
        bool depth;
        int curve;
    };
    for (const Case& c : {Case{"gpu_emulator_linear_depth", true, 1},
                          Case{"gpu_emulator_cubic_no_depth", false, 3}}) {
        SCOPED_TRACE(c.name);
        UseLayers(true, c.depth);
        host().setInt(kParamFalloffCurve, c.curve);
        ExpectGolden(c.name, HashWorld(*RenderGpu()));
    }
}

// The Shutter model's device form does the CPU form's arithmetic in the CPU
// form's order: on the emulator the frames agree bit for bit, with depth and
// without.
TEST_F(GpuRender, TheShutterModelMatchesItsCpuFormBitForBit) {
    host().setInt(kParamBlurModel, kBlurModelShutter);
    for (const bool depth : {true, false}) {
        SCOPED_TRACE(depth ? "with depth" : "without depth");
        UseLayers(true, depth);
        const auto cpu = RenderCpu();
        std::unique_ptr<HostWorld> hostOut;
        const auto gpu = RenderGpu(nullptr, &hostOut);
        EXPECT_TRUE(AllZero(*hostOut)) << "the frame fell back to the CPU";
        ExpectWorldsNear(*cpu, *gpu, 0.0f, "Shutter on the device against the CPU");
        EXPECT_GT(test.device().Calls(DeviceCall::LaunchShutterGather), 0);
        EXPECT_EQ(test.device().LiveAllocations(), 0u);
    }
    ExpectGolden("gpu_emulator_shutter", HashWorld(*RenderGpu()));
}

TEST_F(GpuRender, WithoutDepthMatchesTheCpuRenderWithoutDepth) {
    UseLayers(true, false);
    const auto cpu = RenderCpu();
    const auto gpu = RenderGpu();
    ExpectWorldsNear(*cpu, *gpu, kDeviceTolerance, "GPU against CPU");
    EXPECT_EQ(test.device().Calls(DeviceCall::LaunchReadDepth), 0);
    EXPECT_EQ(test.device().Calls(DeviceCall::Malloc), 2 + 4);  // two planes, four uploads
}

TEST_F(GpuRender, WithoutVectorsEveryPixelKeepsItsOwnColour) {
    UseLayers(false, true);
    const auto gpu = RenderGpu();
    EXPECT_EQ(test.device().Calls(DeviceCall::LaunchExtractMV), 0);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            // Output origin (0, 0), source origin (2, -1): offset (-2, 1), edge-clamped.
            const int32_t sx = std::max(x - 2, 0), sy = std::min(y + 1, 29);
            const host::Channels e = layers.source->get(sx, sy), a = gpu->get(x, y);
            ASSERT_TRUE(e.a == a.a && e.r == a.r && e.g == a.g && e.b == a.b) << x << "," << y;
        }
    }
}

TEST_F(GpuRender, ADepthWorldWithoutDeviceAddressRendersWithoutDepth) {
    UseLayers();
    test.Forget(*layers.depth);
    RenderGpu();
    EXPECT_EQ(test.device().Calls(DeviceCall::LaunchReadDepth), 0);
    EXPECT_EQ(test.device().Calls(DeviceCall::Malloc), 2 + 4);
}

struct FailurePoint {
    DeviceCall call;
    int nth;
};

TEST_F(GpuRender, AFailureAtEveryPointLeavesNoBufferAndFallsBackToTheCpuFrame) {
    UseLayers();
    const auto cpu = RenderCpu();
    // Every failure leaves its error in the thread's state, as the runtime's
    // do; the memset's result is not examined, but its error surfaces at the
    // final check all the same.
    const FailurePoint points[] = {
        {DeviceCall::Malloc, 0},       {DeviceCall::Malloc, 1},
        {DeviceCall::Malloc, 2},       {DeviceCall::Malloc, 3},
        {DeviceCall::Malloc, 4},       {DeviceCall::Malloc, 5},
        {DeviceCall::Malloc, 6},       {DeviceCall::Memset, 0},
        {DeviceCall::CopyToHost, 0},   {DeviceCall::CopyToHost, 1},
        {DeviceCall::CopyToHost, 2},   {DeviceCall::CopyToDevice, 0},
        {DeviceCall::CopyToDevice, 3}, {DeviceCall::Synchronize, 0},
        {DeviceCall::Synchronize, 1},  {DeviceCall::LastError, 0},
        {DeviceCall::LaunchExtractMV, 0}, {DeviceCall::LaunchReadDepth, 0},
        {DeviceCall::LaunchOrderedSmear, 0},
    };
    for (const FailurePoint& p : points) {
        SCOPED_TRACE(std::string(DeviceCallName(p.call)) + " #" + std::to_string(p.nth));
        GpuTestHost fresh;
        fresh.host().GlobalSetup();
        fresh.host().ParamsSetup();
        fresh.host().GpuDeviceSetup();
        for (int i = 1; i < kParamCount; ++i) {
            const host::ParamState& from = host().params()[size_t(i)];
            fresh.host().setFloat(i, from.floatValue);
            fresh.host().setInt(i, from.intValue);
        }
        fresh.host().setLayer(0, layers.source.get());
        fresh.host().setLayer(1, layers.vectors.get());
        fresh.host().setLayer(2, layers.depth.get());
        fresh.Upload(*layers.source, *layers.source);
        fresh.Upload(*layers.vectors, *layers.vectors);
        fresh.Upload(*layers.depth, *layers.depth);
        fresh.device().FailCall(p.call, p.nth);

        auto out = FloatWorld(kWidth, kHeight, 2);
        auto zeros = FloatWorld(kWidth, kHeight, 2);
        fresh.Upload(*out, *zeros);
        const host::FrameResult r = fresh.host().RenderFrame({out.get(), {}, 0, true});
        EXPECT_EQ(r.err(), PF_Err_NONE);
        EXPECT_EQ(fresh.device().LiveAllocations(), 0u);
        // The fall-back wrote the host pixels with the CPU's own arithmetic.
        ExpectWorldsNear(*cpu, *out, 0.0f, "fall-back frame");

        // The failure stays with its frame: the next one renders on the device.
        auto next = FloatWorld(kWidth, kHeight, 2);
        fresh.Upload(*next, *zeros);
        ASSERT_EQ(fresh.host().RenderFrame({next.get(), {}, 0, true}).err(), PF_Err_NONE);
        auto device = FloatWorld(kWidth, kHeight);
        fresh.Download(*next, device.get());
        ExpectWorldsNear(*cpu, *device, kDeviceTolerance, "next frame");
        // A fall-back would have written the host pixels as well.
        ExpectWorldsNear(*zeros, *next, 0.0f, "next frame's host pixels");
        EXPECT_EQ(fresh.device().LiveAllocations(), 0u);
    }
}

TEST_F(GpuRender, ATileRowBeyondItsCapFallsBackAndReportsOutOfMemory) {
    // Every source of a 2048 x 520 frame moves 10000 px across and down, so
    // one tile row alone holds 1,064,960 sources on 128 tiles: 136 million
    // entries, past the cap of 2^27.
    constexpr int32_t w = 2048, h = 520;
    auto source = FloatWorld(w, h);
    auto vectors = FloatWorld(w, h);
    vectors->fill({1.0f, 1000.0f, -1000.0f, 0.0f});
    host().setFloat(kParamMaxDisplacement, 1000.0);
    host().setFloat(kParamBlurMultiplier, 10.0);
    host().setLayer(0, source.get());
    host().setLayer(1, vectors.get());
    host().setLayer(2, nullptr);
    test.Upload(*source, *source);
    test.Upload(*vectors, *vectors);
    auto out = FloatWorld(w, h);
    test.Upload(*out, *out);
    const host::FrameResult r = host().RenderFrame({out.get(), {}, 0, true});
    EXPECT_TRUE(r.renderedOnGpu);
    EXPECT_EQ(r.err(), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(test.device().LiveAllocations(), 0u);
    EXPECT_EQ(test.device().Calls(DeviceCall::LaunchOrderedSmear), 0);
}

TEST_F(GpuRender, DeviceOnlyWorldsFallBackThroughTheDevice) {
    UseLayers();
    const auto cpu = RenderCpu();
    // What the module is handed: worlds without host pixels.
    auto source = FloatWorld(40, 30, 3, false);
    auto vectors = FloatWorld(40, 30, 5, false);
    auto depth = FloatWorld(40, 30, 4, false);
    source->setOrigin(2, -1);
    vectors->setOrigin(-3, 2);
    depth->setOrigin(1, 1);
    test.Upload(*source, *layers.source);
    test.Upload(*vectors, *layers.vectors);
    test.Upload(*depth, *layers.depth);
    host().setLayer(0, source.get());
    host().setLayer(1, vectors.get());
    host().setLayer(2, depth.get());
    test.device().FailCall(DeviceCall::Malloc, 0);  // the device render cannot start

    auto out = FloatWorld(kWidth, kHeight, 2, false);
    auto zeros = FloatWorld(kWidth, kHeight, 2);
    test.Upload(*out, *zeros);
    const host::FrameResult r = host().RenderFrame({out.get(), {}, 0, true});
    ASSERT_EQ(r.err(), PF_Err_NONE);
    auto device = FloatWorld(kWidth, kHeight);
    test.Download(*out, device.get());
    ExpectWorldsNear(*cpu, *device, 0.0f, "fall-back through the device");
    EXPECT_EQ(test.device().LiveAllocations(), 0u);

    // When the pixels cannot travel, the frame fails loudly instead of
    // showing black; the device output stays as it was.
    test.Upload(*out, *zeros);
    test.device().FailCall(DeviceCall::Malloc, 1);
    test.device().FailCall(DeviceCall::CopyToHost, 3);  // the source, after the first frame's three
    const host::FrameResult failed = host().RenderFrame({out.get(), {}, 0, true});
    EXPECT_EQ(failed.err(), PF_Err_INTERNAL_STRUCT_DAMAGED);
    test.Download(*out, device.get());
    ExpectWorldsNear(*zeros, *device, 0.0f, "untouched device output");
}

TEST_F(GpuRender, ADiagnosticViewIsRefusedBeforeAnyCheckout) {
    UseLayers();
    for (A_long view : {2, 3}) {
        host().setInt(kParamOutputMode, view);
        auto out = FloatWorld(kWidth, kHeight);
        PF_PreRenderOutput pre{};
        ASSERT_EQ(host().PreRender({out.get(), {}, 0, true}, &pre).err, PF_Err_NONE);
        EXPECT_EQ(pre.flags & PF_RenderOutputFlag_GPU_RENDER_POSSIBLE, 0);
        host().clearCalls();
        EXPECT_EQ(host().SmartRender(out.get(), pre.pre_render_data, true).err,
                  PF_Err_UNRECOGNIZED_PARAM_TYPE);
        EXPECT_EQ(host().callCount(Callback::CheckoutLayerPixels), 0);
        host().ReleasePreRenderData(pre);
    }
}

TEST_F(GpuRender, WithoutAnEngineTheCommandRendersOnTheCpu) {
    UseLayers();
    const auto cpu = RenderCpu();
    void* engine = host().gpuData();
    host().setGpuData(nullptr);
    auto out = FloatWorld(kWidth, kHeight, 1);
    PF_PreRenderOutput pre{};
    ASSERT_EQ(host().PreRender({out.get(), {}, 0, false}, &pre).err, PF_Err_NONE);
    EXPECT_EQ(host().SmartRender(out.get(), pre.pre_render_data, true).err, PF_Err_NONE);
    host().ReleasePreRenderData(pre);
    ExpectWorldsNear(*cpu, *out, 0.0f, "CPU frame");
    EXPECT_EQ(test.device().Calls(DeviceCall::Malloc), 0);
    host().setGpuData(engine);
}

TEST_F(GpuRender, MissingDeviceSuiteOrAddressIsABadCallbackParameter) {
    UseLayers();
    host().withholdSuite(kPFGPUDeviceSuite);
    PF_Err err = PF_Err_NONE;
    RenderGpu(&err);
    EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
    host().clearFaults();

    test.Forget(*layers.source);
    RenderGpu(&err);
    EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(test.device().Calls(DeviceCall::Malloc), 0);
}

}  // namespace
}  // namespace tessaroon::testing

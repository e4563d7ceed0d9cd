// Where the render's settings come from: the pre-render record, the fallback
// copy when no record arrives, and never the hidden controls.
#include <string>
#include <vector>

#include "integration/RenderFixture.h"

namespace tessaroon::testing {
namespace {

using host::Callback;

class RenderSettingsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        FillBusy(source, vectors, depth, 17);
        Layers(&source, &vectors, &depth);
    }

    HostWorld source{40, 36, PF_PixelFormat_ARGB32};
    HostWorld vectors{40, 36, PF_PixelFormat_ARGB32};
    HostWorld depth{40, 36, PF_PixelFormat_ARGB32};
};

struct Setting {
    int index;
    double value;
};

TEST_F(RenderSettingsTest, WithoutARecordTheFrameRendersWithTheFallbackSettings) {
    // The fallback copy decodes as the default controls do on the CPU:
    // normalised vectors, luminance depth, 64 x 0.5, exponential falloff.
    HostWorld reference(40, 36, PF_PixelFormat_ARGB32);
    const std::vector<uint8_t> defaults = RenderBytes(reference);

    const struct {
        const char* what;
        std::vector<Setting> settings;
    } cases[] = {
        {"every final-render control changed",
         {{kParamVectorChannelMapping, 2},
          {kParamMaxDisplacement, 20},
          {kParamBlurMultiplier, 2},
          {kParamDepthChannel, 1},
          {kParamDepthBlackPoint, 0.2},
          {kParamDepthWhitePoint, 0.7},
          {kParamInvertDepth, 1},
          {kParamFalloffCurve, 1},
          {kParamSmearStrength, 90},
          {kParamDepthTolerance, 3},
          {kParamDepthOrderingPrecision, 1}}},
        {"a diagnostic view chosen", {{kParamOutputMode, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(host->ParamsSetup().err, PF_Err_NONE);
        Layers(&source, &vectors, &depth);
        for (const Setting& s : c.settings) Set(s.index, s.value);
        HostWorld changed(40, 36, PF_PixelFormat_ARGB32);
        ASSERT_NE(RenderBytes(changed), defaults) << "the controls make no difference";

        HostWorld noData(40, 36, PF_PixelFormat_ARGB32);
        EXPECT_EQ(host->SmartRender(&noData, nullptr).err, PF_Err_NONE);
        EXPECT_EQ(noData.storage(), defaults);

        // A record whose handle yields nothing at the render counts as none.
        host->returnNull(Callback::LockHandle, -1, 1);
        HostWorld unlocked(40, 36, PF_PixelFormat_ARGB32);
        EXPECT_EQ(RenderBytes(unlocked), defaults);
        host->clearFaults();
    }
}

// The fallback settings are the smear's: with the Shutter model chosen, a
// render without its record would be another picture reported as done, so it
// is refused, says why, and leaves the output alone.
TEST_F(RenderSettingsTest, WithoutARecordAShutterChoiceIsRefusedSayingWhy) {
    HostWorld reference(40, 36, PF_PixelFormat_ARGB32);
    const std::vector<uint8_t> untouched = reference.storage();
    const struct {
        const char* what;
        bool gpu;
        bool lockYieldsNothing;  // a record that cannot be read counts as none
        PF_Err modelCheckout;    // the host's answer to the "Blur Model" checkout
        PF_Err expect;
    } cases[] = {
        {"no record", false, false, PF_Err_NONE, PF_Err_BAD_CALLBACK_PARAM},
        {"no record, GPU command", true, false, PF_Err_NONE, PF_Err_BAD_CALLBACK_PARAM},
        {"an unreadable record", false, true, PF_Err_NONE, PF_Err_BAD_CALLBACK_PARAM},
        {"Blur Model refused", false, false, 4321, 4321},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(host->ParamsSetup().err, PF_Err_NONE);
        Layers(&source, &vectors, &depth);
        Set(kParamBlurModel, 2);
        host->clearFaults();
        if (c.modelCheckout != PF_Err_NONE) {
            host->fail(Callback::CheckoutParam, c.modelCheckout, kParamBlurModel);
        }
        HostWorld output(40, 36, PF_PixelFormat_ARGB32);
        host::CommandResult r;
        if (c.lockYieldsNothing) {
            PF_PreRenderOutput pre{};
            host::FrameRequest request;
            request.output = &output;
            ASSERT_EQ(host->PreRender(request, &pre).err, PF_Err_NONE);
            host->returnNull(Callback::LockHandle);
            r = host->SmartRender(&output, pre.pre_render_data);
            host->clearFaults();
            host->ReleasePreRenderData(pre);
        } else {
            r = host->SmartRender(&output, nullptr, c.gpu);
        }
        host->clearFaults();
        EXPECT_EQ(r.err, c.expect);
        EXPECT_EQ(output.storage(), untouched);
        if (c.expect == PF_Err_BAD_CALLBACK_PARAM) {
            EXPECT_NE(std::string(r.out.return_msg).find("Shutter"), std::string::npos);
            EXPECT_NE(r.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0);
        }
    }
    // With the smear chosen the fallback is what the user set, and renders.
    ASSERT_EQ(host->ParamsSetup().err, PF_Err_NONE);
    Layers(&source, &vectors, &depth);
    HostWorld smear(40, 36, PF_PixelFormat_ARGB32);
    EXPECT_EQ(host->SmartRender(&smear, nullptr).err, PF_Err_NONE);
}

TEST_F(RenderSettingsTest, HiddenControlsChangeNothing) {
    const struct {
        const char* what;
        std::vector<Setting> settings;
    } cases[] = {
        {"other choices",
         {{kParamLegacyOutputMode, 3},
          {kParamOversamplingPrecision, 4},
          {kParamOversamplingAmount, 0},
          {kParamMinBlurSamples, 64},
          {kParamEdgeMode, 2},
          {kParamDepthSlices, 1},
          {kParamSliceRangeMin, 0.9},
          {kParamSliceRangeMax, 0.1},
          {kParamFallbackBaseLayer, 1},
          {kParamBackgroundBleedReduction, 0},
          {kParamBleedSoftness, 1}}},
        {"values no control offers",
         {{kParamLegacyOutputMode, 0},
          {kParamOversamplingPrecision, 99},
          {kParamOversamplingAmount, -7.5},
          {kParamMinBlurSamples, -100000},
          {kParamEdgeMode, -1},
          {kParamDepthSlices, 1000000},
          {kParamSliceRangeMin, 1e30},
          {kParamSliceRangeMax, -1e30},
          {kParamFallbackBaseLayer, 77},
          {kParamBackgroundBleedReduction, -3},
          {kParamBleedSoftness, 250}}},
    };
    for (const A_long mode : {1, 2, 3}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", output mode " + std::to_string(mode));
            ASSERT_EQ(host->ParamsSetup().err, PF_Err_NONE);
            Layers(&source, &vectors, &depth);
            OutputMode(mode);
            HostWorld reference(40, 36, PF_PixelFormat_ARGB32);
            const std::vector<uint8_t> want = RenderBytes(reference);
            for (const Setting& s : c.settings) Set(s.index, s.value);
            HostWorld output(40, 36, PF_PixelFormat_ARGB32);
            EXPECT_EQ(RenderBytes(output), want);
        }
    }
}

}  // namespace
}  // namespace tessaroon::testing

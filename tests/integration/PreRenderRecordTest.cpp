// The settings record pre-render stores, read back as a render stage reads it:
// values, mappings, clamps, and refused checkouts failing the request.
#include <functional>
#include <string>

#include "integration/PreRenderFixture.h"

namespace tessaroon::testing {
namespace {

using host::Callback;

TEST_F(PreRenderTest, DefaultControlsGiveTheDefaultRecord) {
    const PreRenderRun run = Run();
    ASSERT_EQ(run.err, PF_Err_NONE);
    const auto record = Record(run.out);
    ASSERT_TRUE(record.has_value());
    ExpectSameSettings(*record, DefaultRecord());
    EXPECT_EQ(record->depthTolerance, 0.005f);
    EXPECT_EQ(record->smearStrength, 0.35f);
}

TEST_F(PreRenderTest, EachControlReachesItsField) {
    using Change = std::function<void(RenderSettings&)>;
    const struct {
        int index;
        double value;
        Change expect;
    } cases[] = {
        {3, 123.456, [](RenderSettings& s) { s.maxDisplacement = static_cast<float>(123.456); }},
        {4, 2.75, [](RenderSettings& s) { s.blurMultiplier = 2.75f; }},
        {5, 2, [](RenderSettings& s) { s.vectorMapping = 2; }},
        {5, 7, [](RenderSettings& s) { s.vectorMapping = 7; }},  // stored unclamped
        {14, 0.2, [](RenderSettings& s) { s.depthBlackPoint = static_cast<float>(0.2); }},
        {15, 0.8, [](RenderSettings& s) { s.depthWhitePoint = static_cast<float>(0.8); }},
        {16, 1, [](RenderSettings& s) { s.invertDepth = true; }},
        {13, 1, [](RenderSettings& s) { s.depthChannel = 1; }},
        {13, 9, [](RenderSettings& s) { s.depthChannel = 9; }},  // stored unclamped
        {28, 1, [](RenderSettings& s) { s.outputMode = 1; }},
        {28, 2, [](RenderSettings& s) { s.outputMode = 3; }},  // "Raw Vectors"
        {28, 3, [](RenderSettings& s) { s.outputMode = 2; }},  // "Adjusted Depth"
        {28, 0, [](RenderSettings& s) { s.outputMode = 1; }},
        {28, 4, [](RenderSettings& s) { s.outputMode = 1; }},
        {27, 0, [](RenderSettings& s) { s.orderingPrecision = 256; }},
        {27, 1, [](RenderSettings& s) { s.orderingPrecision = 256; }},
        {27, 2, [](RenderSettings& s) { s.orderingPrecision = 1024; }},
        {27, 3, [](RenderSettings& s) { s.orderingPrecision = 4096; }},
        {27, 4, [](RenderSettings& s) { s.orderingPrecision = 65536; }},
        {27, 6, [](RenderSettings& s) { s.orderingPrecision = 262144; }},
        {27, 7, [](RenderSettings& s) { s.orderingPrecision = 262144; }},
        {26, 0.5, [](RenderSettings& s) { s.depthTolerance = 0.005f; }},
        {26, 100, [](RenderSettings& s) { s.depthTolerance = 1.0f; }},
        {26, 150, [](RenderSettings& s) { s.depthTolerance = 1.0f; }},
        {26, -3, [](RenderSettings& s) { s.depthTolerance = 0.0f; }},
        {26, 7.3, [](RenderSettings& s) { s.depthTolerance = static_cast<float>(7.3) * 0.01f; }},
        {25, 0, [](RenderSettings& s) { s.falloffCurve = 1; }},
        {25, 2, [](RenderSettings& s) { s.falloffCurve = 2; }},
        {25, 9, [](RenderSettings& s) { s.falloffCurve = 4; }},
        {24, 80, [](RenderSettings& s) { s.smearStrength = 80.0f * 0.01f; }},
        {24, 101, [](RenderSettings& s) { s.smearStrength = 1.0f; }},
        {24, -1, [](RenderSettings& s) { s.smearStrength = 0.0f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("parameter " + std::to_string(c.index) + " = " + std::to_string(c.value));
        ASSERT_EQ(host->ParamsSetup().err, PF_Err_NONE);  // back to the defaults
        Set(c.index, c.value);
        const PreRenderRun run = Run();
        ASSERT_EQ(run.err, PF_Err_NONE);
        const auto record = Record(run.out);
        ASSERT_TRUE(record.has_value());
        RenderSettings want = DefaultRecord();
        c.expect(want);
        ExpectSameSettings(*record, want);
    }
}

// A default rendered in place of what the user set would be a wrong frame
// reported as done ("Blur Model" refused rendered the smear): a refused
// setting fails the request with the host's own code, out of memory included,
// hands nothing over and checks every other setting back in.
TEST_F(PreRenderTest, ARefusedSettingCheckoutFailsTheRequestWithTheHostsCode) {
    const struct {
        int index;
        PF_Err code;
    } cases[] = {{3, 1234},  {4, 1234},  {5, 1234},  {14, 1234},
                 {15, 1234}, {16, 1234}, {28, 1234}, {13, 1234},
                 {27, 1234}, {26, 1234}, {25, 1234}, {24, 1234},
                 {29, 1234}, {29, PF_Err_OUT_OF_MEMORY}};
    Set(29, 2);  // Shutter: the case that rendered the smear as success
    for (const auto& c : cases) {
        SCOPED_TRACE("refused parameter " + std::to_string(c.index));
        host->clearFaults();
        host->clearCalls();
        host->fail(Callback::CheckoutParam, c.code, c.index);
        const PreRenderRun run = Run();
        EXPECT_EQ(run.err, c.code);
        EXPECT_EQ(run.out.pre_render_data, nullptr);
        EXPECT_EQ(run.out.delete_pre_render_data_func, nullptr);
        EXPECT_FALSE(GpuOffered(run.out));
        EXPECT_EQ(host->callCount(Callback::CheckinParam, c.index), 0);
        EXPECT_EQ(host->callCount(Callback::CheckinParam), 13);  // 10 and the other twelve
        EXPECT_EQ(host->callCount(Callback::DisposeHandle), 1);
    }
}

TEST_F(PreRenderTest, HiddenControlsChangeNothing) {
    const PreRenderRun before = Run();
    ASSERT_EQ(before.err, PF_Err_NONE);
    const auto recordBefore = Record(before.out);
    ASSERT_TRUE(recordBefore.has_value());
    const struct {
        int index;
        double value;
    } hidden[] = {{6, 3}, {7, 1}, {8, 0.25}, {9, 40}, {11, 2}, {17, 3},
                  {18, 0.4}, {19, 0.6}, {20, 1}, {22, 0}, {23, 0.9}};
    for (const auto& h : hidden) Set(h.index, h.value);
    const PreRenderRun after = Run();
    ASSERT_EQ(after.err, PF_Err_NONE);
    const auto record = Record(after.out);
    ASSERT_TRUE(record.has_value());
    ExpectSameSettings(*record, *recordBefore);
    EXPECT_EQ(after.out.flags, before.out.flags);
    // They are not even read.
    for (const auto& h : hidden) EXPECT_EQ(host->callCount(Callback::CheckoutParam, h.index), 0);
}

}  // namespace
}  // namespace tessaroon::testing

// Registration, dispatch and the small commands, through the real module file.
#include <cstring>
#include <string>

#include "integration/ModuleFixture.h"

namespace tessaroon::testing {
namespace {

using host::Callback;
using host::HostWorld;

TEST_F(ModuleTest, RegistrationReportsTheIdentity) {
    host::Registration reg;
    ASSERT_EQ(host->Register(&reg), PF_Err_NONE);
    EXPECT_EQ(reg.callbackCalls, 1);
    EXPECT_EQ(reg.name, "Tessaroon");
    EXPECT_EQ(reg.matchName, "KORVEL_Tessaroon");
    EXPECT_EQ(reg.category, "Blur & Sharpen");
    EXPECT_EQ(reg.entryPoint, "EffectMain");
    EXPECT_EQ(reg.kind, A_long(0x65464B54));  // 'eFKT'
    EXPECT_EQ(reg.apiVersionMajor, 13);
    EXPECT_EQ(reg.apiVersionMinor, 29);
    EXPECT_EQ(reg.reservedInfo, 8);
    EXPECT_EQ(reg.supportUrl, "");
}

PF_Err RefusingCallback(PF_PluginDataPtr, const A_char*, const A_char*, const A_char*,
                        const A_char*, A_long, A_long, A_long, A_long, const A_char*) {
    return 77;
}

TEST_F(ModuleTest, RegistrationReturnsTheCallbacksResult) {
    EXPECT_EQ(host->module().pluginDataEntry()(nullptr, &RefusingCallback, nullptr, "h", "1"),
              77);
}

TEST_F(ModuleTest, OptimusSymbolIsAThirtyTwoBitOne) {
    ASSERT_NE(host->module().optimusSymbol(), nullptr);
    EXPECT_EQ(*host->module().optimusSymbol(), 1);
}

TEST_F(ModuleTest, AboutTextIsNameVersionReturnDescription) {
    const host::CommandResult r = host->About();
    EXPECT_EQ(r.err, PF_Err_NONE);
    EXPECT_STREQ(r.out.return_msg, "Tessaroon v1.0.0\rDepth-aware 2.5D vector motion blur");
}

TEST_F(ModuleTest, GlobalSetupStoresVersionAndFlags) {
    const host::CommandResult r = host->GlobalSetup();
    EXPECT_EQ(r.err, PF_Err_NONE);
    EXPECT_EQ(r.out.my_version, 0x8061Eu);
    EXPECT_EQ(uint32_t(r.out.out_flags), 0x06000404u);
    EXPECT_EQ(uint32_t(r.out.out_flags2), 0x0A001400u);
}

TEST_F(ModuleTest, UnlistedSelectorsReturnZeroWithoutTouchingOutData) {
    PF_OutData start;
    std::memset(&start, 0xA5, sizeof(start));
    for (PF_Cmd cmd : {2, 3, 5, 6, 7, 10, 12, 15, 20, 22, 25, 30, 34, 60, 1000, -1}) {
        host->clearCalls();
        const host::CommandResult r = host->SendCommand(cmd, nullptr, nullptr, &start);
        EXPECT_EQ(r.err, PF_Err_NONE) << "selector " << cmd;
        EXPECT_EQ(std::memcmp(&r.out, &start, sizeof(start)), 0) << "selector " << cmd;
        EXPECT_TRUE(host->calls().empty()) << "selector " << cmd;
    }
}

TEST_F(ModuleTest, UserChangedParamIgnoresEveryIndexButTheDepthLayer) {
    for (PF_ParamIndex index : {0, 1, 3, 13, 28}) {
        host->clearCalls();
        EXPECT_EQ(host->UserChangedParam(index).err, PF_Err_NONE);
        EXPECT_TRUE(host->calls().empty()) << "index " << index;
    }
}

class LegacyRenderTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                source.set(x, y, {255, float(10 * x), float(20 * y), float(x + y)});
        host->setLayer(0, &source);
    }
    HostWorld source{4, 3, PF_PixelFormat_ARGB32};
    HostWorld output{4, 3, PF_PixelFormat_ARGB32};
};

TEST_F(LegacyRenderTest, CopiesTheSourceThroughUnchanged) {
    EXPECT_EQ(host->LegacyRender(&output).err, PF_Err_NONE);
    EXPECT_EQ(output.storage(), source.storage());
    EXPECT_EQ(host->callCount(Callback::Copy), 1);
}

TEST_F(LegacyRenderTest, WithoutAnOutputWorldDoesNothing) {
    EXPECT_EQ(host->LegacyRender(nullptr).err, PF_Err_NONE);
    EXPECT_EQ(host->callCount(Callback::Copy), 0);
}

TEST_F(LegacyRenderTest, ReturnsTheCopyError) {
    host->fail(Callback::Copy, 1234);
    EXPECT_EQ(host->LegacyRender(&output).err, 1234);
}

TEST_F(LegacyRenderTest, AnExceptionBelowTheEntryPointBecomesInternalError) {
    host->throwFrom(Callback::Copy);
    EXPECT_EQ(host->LegacyRender(&output).err, PF_Err_INTERNAL_STRUCT_DAMAGED);
}

}  // namespace
}  // namespace tessaroon::testing

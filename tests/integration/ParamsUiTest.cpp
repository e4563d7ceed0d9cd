// Greying the depth controls out and in, through the real module file, with
// the panel state the host keeps.
#include <functional>
#include <string>
#include <vector>

#include "common/ParamsTable.h"
#include "integration/ModuleFixture.h"

namespace tessaroon::testing {
namespace {

using host::Callback;
using host::CallRecord;

constexpr int kDepthControls[] = {13, 14, 15, 16};

bool IsDepthControl(size_t index) { return index >= 13 && index <= 16; }
// The controls only the smear uses, greyed under the shutter model.
bool IsSmearControl(size_t index) { return index == 24 || index == 25 || index == 27; }

class ParamsUiTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_EQ(host->ParamsSetup().err, PF_Err_NONE);
        declared = host->panelUiFlags();
        host->clearCalls();
    }

    void TearDown() override {
        EXPECT_EQ(host->outstandingParamCheckouts(), 0);
        EXPECT_EQ(host->unmatchedParamCheckins(), 0);
        EXPECT_EQ(host->outstandingSuites(), 0);
    }

    // The panel as declared, with the given depth controls greyed out.
    std::vector<PF_ParamUIFlags> PanelWithDisabled(std::initializer_list<int> disabled) const {
        std::vector<PF_ParamUIFlags> panel = declared;
        for (int i : disabled) panel[size_t(i)] |= PF_PUI_DISABLED;
        return panel;
    }

    host::HostWorld depthLayer{8, 8, PF_PixelFormat_ARGB32};
    std::vector<PF_ParamUIFlags> declared;
};

// Both commands that refresh the depth controls.
const struct {
    const char* name;
    std::function<host::CommandResult(host::Host&)> send;
} kRefreshes[] = {
    {"update params UI", [](host::Host& h) { return h.UpdateParamsUi(); }},
    {"user changed the depth layer", [](host::Host& h) { return h.UserChangedParam(2); }},
};

TEST_F(ParamsUiTest, DepthControlsFollowTheDepthLayerChoice) {
    for (const auto& refresh : kRefreshes) {
        SCOPED_TRACE(refresh.name);
        host->setLayer(2, nullptr);
        host::CommandResult r = refresh.send(*host);
        EXPECT_EQ(r.err, PF_Err_NONE);
        EXPECT_EQ(r.out.out_flags, 0);  // no request to refresh the whole panel
        EXPECT_EQ(host->panelUiFlags(), PanelWithDisabled({13, 14, 15, 16}));

        host->setLayer(2, &depthLayer);
        EXPECT_EQ(refresh.send(*host).err, PF_Err_NONE);
        EXPECT_EQ(host->panelUiFlags(), declared);

        host->setLayer(2, nullptr);
        EXPECT_EQ(refresh.send(*host).err, PF_Err_NONE);
        EXPECT_EQ(host->panelUiFlags(), PanelWithDisabled({13, 14, 15, 16}));
    }
}

TEST_F(ParamsUiTest, OtherUiFlagsOfTheControlsAreKept) {
    constexpr PF_ParamUIFlags kOther = (1 << 3) | (1 << 12);
    for (int i : kDepthControls) host->setUiFlags(i, kOther);
    host->setUiFlags(15, kOther | PF_PUI_DISABLED);  // greyed before a layer was chosen

    ASSERT_EQ(host->UpdateParamsUi().err, PF_Err_NONE);
    for (int i : kDepthControls) {
        EXPECT_EQ(host->panelUiFlags()[size_t(i)], kOther | PF_PUI_DISABLED) << i;
    }

    host->setLayer(2, &depthLayer);
    ASSERT_EQ(host->UpdateParamsUi().err, PF_Err_NONE);
    for (int i : kDepthControls) EXPECT_EQ(host->panelUiFlags()[size_t(i)], kOther) << i;
}

TEST_F(ParamsUiTest, OnlyTheDepthAndSmearControlsAreTouchedAndInOrder) {
    ASSERT_EQ(host->UpdateParamsUi().err, PF_Err_NONE);
    const std::vector<CallRecord> want = {
        {Callback::AcquireSuite, -1},  {Callback::CheckoutParam, 2},
        {Callback::CheckinParam, 2},   {Callback::CheckoutParam, 13},
        {Callback::UpdateParamUI, 13}, {Callback::CheckinParam, 13},
        {Callback::CheckoutParam, 14}, {Callback::UpdateParamUI, 14},
        {Callback::CheckinParam, 14},  {Callback::CheckoutParam, 15},
        {Callback::UpdateParamUI, 15}, {Callback::CheckinParam, 15},
        {Callback::CheckoutParam, 16}, {Callback::UpdateParamUI, 16},
        {Callback::CheckinParam, 16},  {Callback::CheckoutParam, 29},
        {Callback::CheckinParam, 29},  {Callback::CheckoutParam, 24},
        {Callback::UpdateParamUI, 24}, {Callback::CheckinParam, 24},
        {Callback::CheckoutParam, 25}, {Callback::UpdateParamUI, 25},
        {Callback::CheckinParam, 25},  {Callback::CheckoutParam, 27},
        {Callback::UpdateParamUI, 27}, {Callback::CheckinParam, 27},
        {Callback::ReleaseSuite, -1},
    };
    EXPECT_EQ(Describe(host->calls()), Describe(want));
    // The group, the hidden controls and everything else stay as declared;
    // under the smear its own controls stay enabled.
    const std::vector<PF_ParamUIFlags> panel = host->panelUiFlags();
    for (size_t i = 0; i < panel.size(); ++i) {
        if (!IsDepthControl(i)) {
            EXPECT_EQ(panel[i], declared[i]) << "parameter " << i;
        }
    }
    EXPECT_EQ(panel[12] & PF_PUI_DISABLED, 0);
    EXPECT_NE(host->params()[12].def.flags & PF_ParamFlag_START_COLLAPSED, 0);
}

TEST_F(ParamsUiTest, TheShutterModelGreysTheSmearControlsAndTheSmearEnablesThem) {
    for (const A_long model : {2, 1}) {
        SCOPED_TRACE(model == 2 ? "Shutter" : "Smear");
        host->setInt(kParamBlurModel, model);
        ASSERT_EQ(host->UserChangedParam(kParamBlurModel).err, PF_Err_NONE);
        const std::vector<PF_ParamUIFlags> panel = host->panelUiFlags();
        for (size_t i = 0; i < panel.size(); ++i) {
            if (IsSmearControl(i)) {
                EXPECT_EQ((panel[i] & PF_PUI_DISABLED) != 0, model == 2) << "parameter " << i;
            } else if (!IsDepthControl(i)) {
                EXPECT_EQ(panel[i], declared[i]) << "parameter " << i;
            }
        }
    }
}

TEST_F(ParamsUiTest, ChangesToOtherControlsLeaveThePanelAlone) {
    ASSERT_EQ(host->UpdateParamsUi().err, PF_Err_NONE);
    const std::vector<PF_ParamUIFlags> greyed = host->panelUiFlags();
    host->setLayer(2, &depthLayer);  // chosen, but reported under another index
    host->clearCalls();
    for (PF_ParamIndex index : {0, 1, 3, 13, 16, 28}) {
        EXPECT_EQ(host->UserChangedParam(index).err, PF_Err_NONE) << index;
        EXPECT_EQ(host->panelUiFlags(), greyed) << index;
    }
    EXPECT_TRUE(host->calls().empty());
}

TEST_F(ParamsUiTest, WithoutTheSuiteThePanelStaysAsItIs) {
    const struct {
        const char* what;
        std::function<void(host::Host&)> arrange;
        PF_Err err;
    } cases[] = {
        {"no basic suite", [](host::Host& h) { h.withoutBasicSuite(true); }, PF_Err_NONE},
        {"suite yields nothing", [](host::Host& h) { h.suiteYieldsNull(kPFParamUtilsSuite); },
         PF_Err_NONE},
        {"acquisition refused", [](host::Host& h) { h.withholdSuite(kPFParamUtilsSuite, 1234); },
         1234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host->clearFaults();
        host->withoutBasicSuite(false);
        host->clearCalls();
        c.arrange(*host);
        const host::CommandResult r = host->UpdateParamsUi();
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out.out_flags, 0);  // quietly: no message for the user
        EXPECT_EQ(r.out.return_msg[0], '\0');
        EXPECT_EQ(host->panelUiFlags(), declared);
        EXPECT_EQ(host->callCount(Callback::CheckoutParam), 0);
        EXPECT_EQ(host->callCount(Callback::ReleaseSuite), 0);
    }
}

TEST_F(ParamsUiTest, ARefusalStopsTheRefreshWithItsError) {
    const struct {
        const char* what;
        Callback callback;
        int index;
        std::initializer_list<int> greyed;  // controls updated before the refusal
    } cases[] = {
        {"depth layer checkout", Callback::CheckoutParam, 2, {}},
        {"Depth Channel checkout", Callback::CheckoutParam, 13, {}},
        {"Depth White Point checkout", Callback::CheckoutParam, 15, {13, 14}},
        {"Invert Depth checkout", Callback::CheckoutParam, 16, {13, 14, 15}},
        {"Depth Channel update", Callback::UpdateParamUI, 13, {}},
        {"Depth Black Point update", Callback::UpdateParamUI, 14, {13}},
        {"Invert Depth update", Callback::UpdateParamUI, 16, {13, 14, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(host->ParamsSetup().err, PF_Err_NONE);  // a fresh panel
        host->clearFaults();
        host->clearCalls();
        host->fail(c.callback, 987, c.index);
        EXPECT_EQ(host->UpdateParamsUi().err, 987);
        EXPECT_EQ(host->panelUiFlags(), PanelWithDisabled(c.greyed));
        // A refused checkout is not checked in; a refused update is.
        const bool refusedCheckout = c.callback == Callback::CheckoutParam;
        EXPECT_EQ(host->callCount(Callback::CheckinParam, c.index), refusedCheckout ? 0 : 1);
        EXPECT_EQ(host->callCount(Callback::CheckoutParam), 1 + int(c.greyed.size()) +
                                                                (c.index == 2 ? 0 : 1));
        EXPECT_EQ(host->callCount(Callback::ReleaseSuite), 1);
    }
}

TEST_F(ParamsUiTest, AnExceptionReleasesTheSuiteAndChecksEverythingIn) {
    const struct {
        Callback callback;
        int index;
    } cases[] = {
        {Callback::CheckoutParam, 2},
        {Callback::CheckoutParam, 15},
        {Callback::UpdateParamUI, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(host::CallbackName(c.callback)) + " " +
                     std::to_string(c.index));
        host->clearFaults();
        host->throwFrom(c.callback, c.index);
        EXPECT_EQ(host->UpdateParamsUi().err, PF_Err_INTERNAL_STRUCT_DAMAGED);
        EXPECT_EQ(host->outstandingParamCheckouts(), 0);
        EXPECT_EQ(host->unmatchedParamCheckins(), 0);
        EXPECT_EQ(host->outstandingSuites(), 0);
    }
}

}  // namespace
}  // namespace tessaroon::testing

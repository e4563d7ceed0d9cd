#include "frame/ParamsUi.h"

#include "frame/ParamGuard.h"
#include "common/ParamsTable.h"
#include "hostapi/Suites.h"

namespace tessaroon {

namespace {

// Taken straight from the basic suite rather than through ScopedSuite: a panel
// refresh reports nothing to the user, and a host without the suite simply
// keeps its panel as it is.
class ParamUtilsSuite {
public:
    explicit ParamUtilsSuite(const PF_InData* inData) {
        basic_ = inData != nullptr ? inData->pica_basicP : nullptr;
        if (basic_ == nullptr) return;
        const void* suite = nullptr;
        error_ = basic_->AcquireSuite(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion3, &suite);
        if (error_ == PF_Err_NONE) suite_ = static_cast<const PF_ParamUtilsSuite3*>(suite);
    }
    ~ParamUtilsSuite() {
        // A null suite counts as never acquired: there is nothing to give back.
        if (suite_ != nullptr) basic_->ReleaseSuite(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion3);
    }
    ParamUtilsSuite(const ParamUtilsSuite&) = delete;
    ParamUtilsSuite& operator=(const ParamUtilsSuite&) = delete;

    PF_Err error() const { return error_; }
    // Null when the host has no basic suite or handed back no suite.
    const PF_ParamUtilsSuite3* get() const { return suite_; }

private:
    const SPBasicSuite* basic_ = nullptr;
    const PF_ParamUtilsSuite3* suite_ = nullptr;
    PF_Err error_ = PF_Err_NONE;
};

PF_Err UpdateControl(const PF_InData* inData, const PF_ParamUtilsSuite3* suite,
                     PF_ParamIndex index, bool enabled) {
    ParamGuard control(inData, index);
    if (!control.checkedOut()) return control.error();
    PF_ParamDef& def = control.def();
    if (enabled) {
        def.ui_flags &= ~PF_PUI_DISABLED;
    } else {
        def.ui_flags |= PF_PUI_DISABLED;
    }
    return suite->PF_UpdateParamUI(inData->effect_ref, index, &def);
}

}  // namespace

PF_Err UpdateParameterUi(PF_InData* inData) {
    const ParamUtilsSuite suite(inData);
    if (suite.error() != PF_Err_NONE) return suite.error();
    if (suite.get() == nullptr || suite.get()->PF_UpdateParamUI == nullptr) return PF_Err_NONE;

    bool hasDepthLayer = false;
    {
        const ParamGuard depthLayer(inData, kParamDepthMapLayer);
        if (!depthLayer.checkedOut()) return depthLayer.error();
        hasDepthLayer = depthLayer.layerHasPixels();
    }
    // A refusal stops here: later controls keep their state until the next refresh.
    for (PF_ParamIndex index : kDepthControls) {
        const PF_Err err = UpdateControl(inData, suite.get(), index, hasDepthLayer);
        if (err != PF_Err_NONE) return err;
    }
    bool smear = true;
    {
        const ParamGuard model(inData, kParamBlurModel);
        if (!model.checkedOut()) return model.error();
        smear = BlurModelFromPopup(model.def().u.pd.value) == kBlurModelSmear;
    }
    for (PF_ParamIndex index : kSmearControls) {
        const PF_Err err = UpdateControl(inData, suite.get(), index, smear);
        if (err != PF_Err_NONE) return err;
    }
    return PF_Err_NONE;
}

}  // namespace tessaroon

// One parameter checked out at the in-data's current time for the length of a
// scope. The definition goes back to the host when the scope ends, however it
// ends, and only if the host handed it out. Guards made in checkout order end
// in reverse order, as locals and members do.
#pragma once

#include <cstdint>

#include "hostapi/EffectApi.h"

namespace tessaroon {

class ParamGuard {
public:
    ParamGuard(const PF_InData* inData, PF_ParamIndex index) : inData_(inData), index_(index) {
        if (inData_ == nullptr || inData_->inter.checkout_param == nullptr) {
            error_ = PF_Err_BAD_CALLBACK_PARAM;
            return;
        }
        error_ = inData_->inter.checkout_param(inData_->effect_ref, index_, inData_->current_time,
                                               inData_->time_step, inData_->time_scale, &def_);
        checkedOut_ = error_ == PF_Err_NONE;
    }

    // A check-in is the last use of a definition: its failure, coded or
    // thrown, changes nothing already read, and must not end the program while
    // another exception unwinds the guards.
    ~ParamGuard() {
        if (!checkedOut_ || inData_->inter.checkin_param == nullptr) return;
        try {
            inData_->inter.checkin_param(inData_->effect_ref, &def_);
        } catch (...) {
        }
    }

    ParamGuard(const ParamGuard&) = delete;
    ParamGuard& operator=(const ParamGuard&) = delete;

    bool checkedOut() const { return checkedOut_; }
    PF_Err error() const { return error_; }
    PF_ParamIndex index() const { return index_; }
    PF_ParamDef& def() { return def_; }
    const PF_ParamDef& def() const { return def_; }

    // Values as rendering wants them, read only from a checked-out
    // definition (a refused one is all zeros). Slider values arrive as doubles.
    float floatValue() const { return checkedOut_ ? static_cast<float>(def_.u.fs_d.value) : 0.0f; }
    int32_t popupValue() const { return checkedOut_ ? def_.u.pd.value : 0; }
    bool ticked() const { return checkedOut_ && def_.u.bd.value != 0; }
    bool layerHasPixels() const { return checkedOut_ && def_.u.ld.world.data != nullptr; }

private:
    const PF_InData* inData_;
    PF_ParamIndex index_;
    PF_ParamDef def_{};
    PF_Err error_ = PF_Err_NONE;
    bool checkedOut_ = false;
};

}  // namespace tessaroon

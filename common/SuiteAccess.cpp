#include "common/SuiteAccess.h"

#include <cstring>

#include "common/HostMessage.h"

namespace tessaroon {

void ReportSuiteFailure(PF_OutData* outData) { ShowHostMessage(outData, kSuiteFailureMessage); }

ScopedSuiteBase::ScopedSuiteBase(const PF_InData* inData, PF_OutData* outData,
                                 const char* name, A_long version)
    : name_(name), version_(version) {
    const SPBasicSuite* basic = inData != nullptr ? inData->pica_basicP : nullptr;
    const void* suite = nullptr;
    if (basic != nullptr && basic->AcquireSuite(name, version, &suite) == 0 &&
        suite != nullptr) {
        basic_ = basic;
        suite_ = suite;
        return;
    }
    ReportSuiteFailure(outData);
}

ScopedSuiteBase::~ScopedSuiteBase() {
    if (basic_ != nullptr) basic_->ReleaseSuite(name_, version_);
}

}  // namespace tessaroon

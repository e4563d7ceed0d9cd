// The host's suites the effect uses, fetched once when the host sets itself
// up and read by every action.
#pragma once

#include "ofxCore.h"
#include "ofxImageEffect.h"
#include "ofxMessage.h"
#include "ofxParam.h"
#include "ofxProperty.h"

namespace tessaroon::ofx {

struct Suites {
    OfxHost* host = nullptr;
    const OfxPropertySuiteV1* props = nullptr;
    const OfxImageEffectSuiteV1* effects = nullptr;
    const OfxParameterSuiteV1* params = nullptr;
    const OfxMessageSuiteV1* messages = nullptr;  // may be missing: errors then go unsaid
};

const Suites& TheSuites();
// False when a suite the effect cannot work without is missing.
bool FetchSuites(OfxHost* host);

// A failed call as an exception, so that actions read as straight lines; the
// entry point's barrier turns it back into the status.
struct OfxFailure {
    OfxStatus status;
};
inline void Check(OfxStatus status) {
    if (status != kOfxStatOK) throw OfxFailure{status};
}

}  // namespace tessaroon::ofx

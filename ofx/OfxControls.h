// The effect's controls as OpenFX parameters: the same names, ranges,
// defaults and choices as the module's table, shown controls only (hidden
// ones exist for stored projects of the other host), and the same greying.
#pragma once

#include <string>

#include "common/RenderSettings.h"
#include "ofxCore.h"
#include "ofxImageEffect.h"
#include "ofxParam.h"

namespace tessaroon::ofx {

// The parameter's script name: the shown name's letters and digits
// ("Smear Strength (%)" is SmearStrength).
std::string ScriptName(const char* shownName);

void DescribeControls(OfxParamSetHandle params);

// The controls' values at `time`, as the host stores them (popups 1-based).
ControlValues ReadControls(OfxParamSetHandle params, OfxTime time);

// Greys the depth controls without a depth clip and the Smear's controls
// under the Shutter model.
void UpdateGreying(OfxImageEffectHandle effect);

}  // namespace tessaroon::ofx

// Parameter values given on the command line: parsed, checked against the
// module's own declaration and handed to the host.
#pragma once

#include <string>
#include <vector>

#include "cli/params/ParamCatalog.h"
#include "host/Host.h"

namespace tessaroon::cli {

struct ParamSetting {
    int index = 0;
    ParamKind kind = ParamKind::Other;
    double floatValue = 0.0;  // float sliders
    A_long intValue = 0;      // integer sliders, popups (1-based), checkboxes
    std::string layerPath;    // layers: an image file or frame pattern
};

// VALUE for one parameter: a number within the valid range for sliders, a
// choice's text or number for popups, on/off for checkboxes, an image for
// layers. Throws ToolError (usage) naming the parameter and what it takes.
ParamSetting ParseValue(const ParamInfo& param, const std::string& value);

// "NAME=VALUE", where NAME is a displayed name or an index.
ParamSetting ParseSetting(const std::vector<ParamInfo>& params, const std::string& assignment);

// Sets a slider, popup or checkbox value in the host; layers are the
// caller's, as they need worlds.
// The shown "Output Mode" control set to `choice`, for the tool's own views;
// a hidden control of that name is left alone. Throws ToolError (module).
ParamSetting OutputModeSetting(const std::vector<ParamInfo>& params, const std::string& choice);

void ApplySetting(host::Host& host, const ParamSetting& setting);

}  // namespace tessaroon::cli

// The effect's parameters as the module declared them to the host: what the
// tool lists, looks names up in and checks values against.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "host/Host.h"

namespace tessaroon::cli {

enum class ParamKind { Layer, FloatSlider, IntSlider, Checkbox, Popup, GroupStart, GroupEnd, Other };

struct ParamInfo {
    int index = 0;
    std::string name;
    ParamKind kind = ParamKind::Other;
    bool hidden = false;
    double validMin = 0.0;
    double validMax = 0.0;
    double sliderMin = 0.0;
    double sliderMax = 0.0;
    double defaultValue = 0.0;
    int precision = 0;                 // float sliders: decimals shown
    std::vector<std::string> choices;  // popups: choice 1 first
};

std::vector<ParamInfo> DescribeParams(const std::deque<host::ParamState>& params);

// By index ("4") or displayed name: exact first, then ignoring case. Throws
// ToolError (usage) for unknown keys, suggesting the nearest name, and for a
// name more than one parameter has (hidden ones too), listing them.
const ParamInfo& FindParam(const std::vector<ParamInfo>& params, const std::string& key);
// Every parameter the key names (one for an index); throws ToolError (usage)
// when none.
std::vector<const ParamInfo*> MatchParams(const std::vector<ParamInfo>& params, const std::string& key);
// The message that refuses a name several parameters share.
std::string SharedNameError(const std::vector<const ParamInfo*>& found, const std::string& key);

const char* KindName(ParamKind kind);
// A value as the parameter shows it: decimals of a float slider, a popup's
// choice text, on/off.
std::string ValueText(const ParamInfo& param, double value);
// "0 to 10", "0 to 0.5": at most `precision` decimals, no trailing zeros.
std::string RangeText(double low, double high, int precision);
// 1 "Linear", 2 "Quadratic", ...
std::string ChoiceList(const ParamInfo& param);

}  // namespace tessaroon::cli

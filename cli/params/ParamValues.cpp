#include "cli/params/ParamValues.h"

#include <charconv>
#include <cmath>

#include "cli/common/Text.h"
#include "cli/common/ToolError.h"

namespace tessaroon::cli {

namespace {

std::string Quoted(const ParamInfo& p) { return "\"" + p.name + "\""; }

template <typename T>
bool ParseNumber(const std::string& text, T* value) {
    if (text.empty()) return false;
    // from_chars takes no '+'; one is skipped, but not in front of a '-'.
    const bool plus = text[0] == '+';
    if (plus && text.size() > 1 && text[1] == '-') return false;
    const char* first = text.data() + (plus ? 1 : 0);
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, *value);
    return ec == std::errc() && end == last;
}

// The host keeps bounds in single precision: compare there, so "0.1" passes a
// bound of 0.1f.
void CheckRange(const ParamInfo& p, double v, const std::string& text) {
    if (float(v) < float(p.validMin) || float(v) > float(p.validMax)) {
        throw ToolError(kExitUsage, Quoted(p) + " takes values from " +
                                        RangeText(p.validMin, p.validMax, p.precision) + "; " +
                                        text + " is out of range");
    }
}

ParamSetting Popup(const ParamInfo& p, const std::string& value, ParamSetting s) {
    // Choice text first: some choices read like numbers ("256").
    for (bool ignoreCase : {false, true}) {
        for (size_t i = 0; i < p.choices.size(); ++i) {
            const std::string& c = p.choices[i];
            if (ignoreCase ? Lower(c) == Lower(value) : c == value) {
                s.intValue = A_long(i + 1);
                return s;
            }
        }
    }
    long n = 0;
    if (ParseNumber(value, &n) && n >= 1 && size_t(n) <= p.choices.size()) {
        s.intValue = A_long(n);
        return s;
    }
    throw ToolError(kExitUsage, Quoted(p) + " has no choice \"" + value + "\"; its choices are " +
                                    ChoiceList(p) + " (by text or number)");
}

}  // namespace

ParamSetting ParseValue(const ParamInfo& p, const std::string& value) {
    ParamSetting s;
    s.index = p.index;
    s.kind = p.kind;
    switch (p.kind) {
        case ParamKind::FloatSlider: {
            double v = 0.0;
            if (!ParseNumber(value, &v) || !std::isfinite(v)) {
                throw ToolError(kExitUsage, Quoted(p) + " takes a number from " +
                                                RangeText(p.validMin, p.validMax, p.precision) +
                                                ", not \"" + value + "\"");
            }
            CheckRange(p, v, value);
            s.floatValue = v;
            return s;
        }
        case ParamKind::IntSlider: {
            long v = 0;
            if (!ParseNumber(value, &v)) {
                throw ToolError(kExitUsage, Quoted(p) + " takes a whole number from " +
                                                RangeText(p.validMin, p.validMax, 0) + ", not \"" +
                                                value + "\"");
            }
            CheckRange(p, double(v), value);
            s.intValue = A_long(v);
            return s;
        }
        case ParamKind::Checkbox: {
            const std::string v = Lower(value);
            if (v == "on" || v == "true" || v == "yes" || v == "1") {
                s.intValue = 1;
            } else if (v == "off" || v == "false" || v == "no" || v == "0") {
                s.intValue = 0;
            } else {
                throw ToolError(kExitUsage, Quoted(p) + " is a checkbox: give on or off, not \"" +
                                                value + "\"");
            }
            return s;
        }
        case ParamKind::Popup: return Popup(p, value, s);
        case ParamKind::Layer:
            if (value.empty()) throw ToolError(kExitUsage, Quoted(p) + " needs an image file");
            s.layerPath = value;
            return s;
        case ParamKind::GroupStart:
        case ParamKind::GroupEnd:
            throw ToolError(kExitUsage, "parameter " + std::to_string(p.index) + " " + Quoted(p) +
                                            " is a group heading and holds no value");
        case ParamKind::Other: break;
    }
    throw ToolError(kExitUsage, "parameter " + std::to_string(p.index) + " " + Quoted(p) +
                                    " is of a type the tool cannot set");
}

ParamSetting ParseSetting(const std::vector<ParamInfo>& params, const std::string& assignment) {
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        throw ToolError(kExitUsage, "--set takes NAME=VALUE, not \"" + assignment + "\"");
    }
    const std::string key = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    const std::vector<const ParamInfo*> found = MatchParams(params, key);
    if (found.size() == 1) return ParseValue(*found.front(), value);
    // A shared name is settled by the value when only one of them takes it
    // ("Output Mode=Raw Vectors"); when several do it names none of them, and
    // when none does the shown one's refusal says what it takes.
    std::vector<ParamSetting> taken;
    for (const ParamInfo* p : found) {
        try {
            taken.push_back(ParseValue(*p, value));
        } catch (const ToolError&) {
        }
    }
    if (taken.size() == 1) return taken.front();
    if (taken.empty()) {
        for (const ParamInfo* p : found) {
            if (!p->hidden) return ParseValue(*p, value);
        }
    }
    throw ToolError(kExitUsage, SharedNameError(found, key));
}

ParamSetting OutputModeSetting(const std::vector<ParamInfo>& params, const std::string& choice) {
    for (const ParamInfo* p : MatchParams(params, "Output Mode")) {
        if (!p->hidden) return ParseValue(*p, choice);
    }
    throw ToolError(kExitModule, "the module shows no \"Output Mode\" control");
}

void ApplySetting(host::Host& host, const ParamSetting& s) {
    switch (s.kind) {
        case ParamKind::FloatSlider: host.setFloat(s.index, s.floatValue); break;
        case ParamKind::IntSlider:
        case ParamKind::Popup:
        case ParamKind::Checkbox: host.setInt(s.index, s.intValue); break;
        default: break;
    }
}

}  // namespace tessaroon::cli

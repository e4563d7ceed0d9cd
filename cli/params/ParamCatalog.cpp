#include "cli/params/ParamCatalog.h"

#include <algorithm>
#include <cstdio>

#include "cli/common/Text.h"
#include "cli/common/ToolError.h"

namespace tessaroon::cli {

namespace {

// Float and integer sliders declare their ranges alike.
template <typename SliderDef>
void TakeRange(const SliderDef& d, ParamInfo* p) {
    p->validMin = double(d.valid_min);
    p->validMax = double(d.valid_max);
    p->sliderMin = double(d.slider_min);
    p->sliderMax = double(d.slider_max);
    p->defaultValue = double(d.dephault);
}

size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

std::string Suggestion(const std::vector<ParamInfo>& params, const std::string& key) {
    const ParamInfo* best = nullptr;
    size_t bestDistance = key.size() / 3 + 2;
    for (const ParamInfo& p : params) {
        const size_t d = EditDistance(Lower(key), Lower(p.name));
        if (!p.name.empty() && d < bestDistance) {
            best = &p;
            bestDistance = d;
        }
    }
    return best != nullptr ? "; did you mean \"" + best->name + "\"?" : "";
}

// A name two parameters share is no name: taking one of them silently would
// set what the user may not have meant.
const ParamInfo* OnlyOne(const std::vector<const ParamInfo*>& found, const std::string& key) {
    if (found.size() == 1) return found[0];
    std::string list;
    for (const ParamInfo* p : found) {
        list += (list.empty() ? "" : ", ") + std::to_string(p->index) + (p->hidden ? " (hidden)" : "");
    }
    throw ToolError(kExitUsage, "more than one parameter is named \"" + key +
                                    "\": " + list + "; give the index instead ('tessaroon params' lists them)");
}

}  // namespace

std::vector<ParamInfo> DescribeParams(const std::deque<host::ParamState>& params) {
    std::vector<ParamInfo> out;
    for (size_t i = 0; i < params.size(); ++i) {
        const PF_ParamDef& d = params[i].def;
        ParamInfo p;
        p.index = int(i);
        p.name = d.name;
        p.hidden = (d.ui_flags & PF_PUI_INVISIBLE) != 0;
        switch (d.param_type) {
            case PF_Param_LAYER: p.kind = ParamKind::Layer; break;
            case PF_Param_FLOAT_SLIDER:
                p.kind = ParamKind::FloatSlider;
                TakeRange(d.u.fs_d, &p);
                p.precision = d.u.fs_d.precision;
                break;
            case PF_Param_SLIDER:
                p.kind = ParamKind::IntSlider;
                TakeRange(d.u.sd, &p);
                break;
            case PF_Param_CHECKBOX:
                p.kind = ParamKind::Checkbox;
                p.defaultValue = d.u.bd.dephault;
                break;
            case PF_Param_POPUP:
                p.kind = ParamKind::Popup;
                p.defaultValue = d.u.pd.dephault;
                p.choices = Split(params[i].choices, '|');
                p.choices.resize(size_t(std::max<int>(d.u.pd.num_choices, 0)));
                break;
            case PF_Param_GROUP_START: p.kind = ParamKind::GroupStart; break;
            case PF_Param_GROUP_END: p.kind = ParamKind::GroupEnd; break;
            default: p.kind = ParamKind::Other; break;
        }
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<const ParamInfo*> MatchParams(const std::vector<ParamInfo>& params, const std::string& key) {
    if (IsIndexText(key)) {
        const int index = std::stoi(key);
        if (index >= 1 && size_t(index) < params.size()) return {&params[size_t(index)]};
        if (index == 0) {
            throw ToolError(kExitUsage, "parameter 0 is the source layer: give it as SOURCE");
        }
        throw ToolError(kExitUsage, "there is no parameter " + key + " (the effect has 1 to " +
                                        std::to_string(int(params.size()) - 1) + ")");
    }
    for (bool ignoreCase : {false, true}) {
        std::vector<const ParamInfo*> found;
        for (const ParamInfo& p : params) {
            if (p.index == 0) continue;  // the host's own entry for the source
            if (ignoreCase ? Lower(p.name) == Lower(key) : p.name == key) found.push_back(&p);
        }
        if (!found.empty()) return found;
    }
    throw ToolError(kExitUsage, "the effect has no parameter \"" + key + "\"" +
                                    Suggestion(params, key) + " ('tessaroon params' lists them)");
}

const ParamInfo& FindParam(const std::vector<ParamInfo>& params, const std::string& key) {
    return *OnlyOne(MatchParams(params, key), key);
}

std::string SharedNameError(const std::vector<const ParamInfo*>& found, const std::string& key) {
    try {
        OnlyOne(found, key);
    } catch (const ToolError& e) {
        return e.what();
    }
    return "";
}

const char* KindName(ParamKind kind) {
    switch (kind) {
        case ParamKind::Layer: return "layer";
        case ParamKind::FloatSlider: return "float";
        case ParamKind::IntSlider: return "integer";
        case ParamKind::Checkbox: return "checkbox";
        case ParamKind::Popup: return "popup";
        case ParamKind::GroupStart: return "group";
        case ParamKind::GroupEnd: return "group end";
        case ParamKind::Other: break;
    }
    return "other";
}

std::string RangeText(double low, double high, int precision) {
    char buffer[64];
    auto shortest = [&](double v) {
        std::snprintf(buffer, sizeof(buffer), "%.*f", precision, v);
        std::string s = buffer;
        if (s.find('.') != std::string::npos) {
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.') s.pop_back();
        }
        return s;
    };
    return shortest(low) + " to " + shortest(high);
}

std::string ValueText(const ParamInfo& param, double value) {
    char buffer[64];
    switch (param.kind) {
        case ParamKind::FloatSlider:
            std::snprintf(buffer, sizeof(buffer), "%.*f", param.precision, value);
            return buffer;
        case ParamKind::Checkbox: return value != 0.0 ? "on" : "off";
        case ParamKind::Popup: {
            const auto n = long(value);
            std::string text = std::to_string(n);
            if (n >= 1 && size_t(n) <= param.choices.size()) {
                text += " \"" + param.choices[size_t(n - 1)] + "\"";
            }
            return text;
        }
        default:
            std::snprintf(buffer, sizeof(buffer), "%.0f", value);
            return buffer;
    }
}

std::string ChoiceList(const ParamInfo& param) {
    std::string out;
    for (size_t i = 0; i < param.choices.size(); ++i) {
        out += (i > 0 ? ", " : "") + std::to_string(i + 1) + " \"" + param.choices[i] + "\"";
    }
    return out;
}

}  // namespace tessaroon::cli

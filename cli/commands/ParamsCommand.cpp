// tessaroon params: the effect's parameters straight from the module's own
// parameter set-up, with ranges, defaults and choices.
#include <cstdio>

#include "cli/commands/Commands.h"
#include "cli/common/ToolError.h"
#include "cli/params/ParamCatalog.h"
#include "cli/session/ModuleSession.h"

namespace tessaroon::cli {

namespace {

std::string RangeColumn(const ParamInfo& p) {
    switch (p.kind) {
        case ParamKind::FloatSlider: return RangeText(p.validMin, p.validMax, p.precision);
        case ParamKind::IntSlider: return RangeText(p.validMin, p.validMax, 0);
        case ParamKind::Popup: return std::to_string(p.choices.size()) + " choices";
        case ParamKind::Checkbox: return "on/off";
        case ParamKind::Layer: return "image";
        default: return "";
    }
}

std::string DefaultColumn(const ParamInfo& p) {
    switch (p.kind) {
        case ParamKind::Layer: return "none";
        case ParamKind::GroupStart:
        case ParamKind::GroupEnd:
        case ParamKind::Other: return "";
        default: return ValueText(p, p.defaultValue);
    }
}

std::string Notes(const ParamInfo& p) {
    std::string notes;
    const bool sliderDiffers = p.sliderMin != p.validMin || p.sliderMax != p.validMax;
    if ((p.kind == ParamKind::FloatSlider || p.kind == ParamKind::IntSlider) && sliderDiffers) {
        notes += "slider " + RangeText(p.sliderMin, p.sliderMax, p.precision);
    }
    if (p.hidden) notes += notes.empty() ? "hidden" : ", hidden";
    return notes;
}

}  // namespace

int RunParams(const Options& options) {
    if (!options.args.empty()) return FailWith(kExitUsage, "params takes no arguments");
    ModuleSession session(options.modulePath);
    const std::vector<ParamInfo> params = DescribeParams(session.host().params());
    std::printf("%s parameters, as its parameter set-up declares them (%zu):\n",
                session.registration().name.c_str(), params.size() > 0 ? params.size() - 1 : 0);
    std::printf("%4s  %-32s %-9s %-16s %s\n", "#", "name", "type", "range", "default");
    for (const ParamInfo& p : params) {
        if (p.index == 0) continue;  // the source layer, which the host adds itself
        std::printf("%4d  %-32s %-9s %-16s %s", p.index, p.name.empty() ? "(no name)" : p.name.c_str(),
                    KindName(p.kind), RangeColumn(p).c_str(), DefaultColumn(p).c_str());
        const std::string notes = Notes(p);
        std::printf("%s%s\n", notes.empty() ? "" : "   ; ", notes.c_str());
        if (p.kind == ParamKind::Popup) std::printf("%6s  choices: %s\n", "", ChoiceList(p).c_str());
    }
    std::printf("\nSet them with --set NAME=VALUE or --set INDEX=VALUE: numbers within the range,\n"
                "popups by choice text or number, checkboxes on/off; layers take images\n"
                "(--vectors, --depth). A name two parameters share takes the index.\n"
                "Hidden: declared for projects saved with it, never shown by a host and\n"
                "ignored when rendering.\n");
    return 0;
}

}  // namespace tessaroon::cli

#include "cli/plan/FrameRecord.h"

#include <algorithm>

#include "cli/image/ChannelSelect.h"
#include "cli/image/ColourSpaces.h"
#include "cli/image/ImageLayers.h"

namespace tessaroon::cli {

namespace {

const ParamSetting* GivenFor(const RenderPlan& plan, int index) {
    const ParamSetting* found = nullptr;
    for (const ParamSetting& s : plan.settings) {
        if (s.index == index) found = &s;  // the last given wins, as the host sees it
    }
    return found;
}

}  // namespace

std::string SettingsText(const RenderPlan& plan, const std::vector<ParamInfo>& params) {
    std::string text;
    for (const ParamInfo& p : params) {
        const ParamSetting* s = GivenFor(plan, p.index);
        if (s == nullptr) continue;
        const double value = p.kind == ParamKind::FloatSlider ? s->floatValue : double(s->intValue);
        if (value == p.defaultValue) continue;
        text += (text.empty() ? "" : "; ") + p.name + "=" + ValueText(p, value);
    }
    return text;
}

std::string ModelText(const RenderPlan& plan, const std::vector<ParamInfo>& params) {
    for (const ParamInfo& p : params) {
        if (p.name != "Blur Model" || p.hidden) continue;
        const ParamSetting* s = GivenFor(plan, p.index);
        const size_t choice = size_t(s != nullptr ? double(s->intValue) : p.defaultValue) - 1;
        return choice < p.choices.size() ? p.choices[choice] : "?";
    }
    return "Smear";
}

void RecordFrame(ImageHeader& header, const ImageHeader& source, const RenderPlan& plan,
                 const std::string& settings, const std::string& model, int frame) {
    header.carried = source.carried;
    header.text = source.text;
    std::string inputs;
    for (const LayerInput& l : plan.layers) {
        const std::string path = l.pattern.path(frame);
        inputs += (inputs.empty() ? "" : "; ") + l.label + "=" + (l.layer.empty() ? path : path + ":" + l.layer);
    }
    for (const auto& [name, value] : {std::pair<std::string, std::string>{kVersionAttribute, TESSAROON_VERSION},
                                      {kModelAttribute, model},
                                      {kSettingsAttribute, settings},
                                      {kInputsAttribute, inputs}}) {
        // A structured binding cannot be captured before C++20's clang 16.
        const std::string& key = name;
        std::erase_if(header.text, [&](const auto& t) { return t.first == key; });
        header.text.emplace_back(name, value);
    }
}

std::string OtherSettings(const ImageHeader& finished, const std::string& settings) {
    const std::string* made = finished.Text(kSettingsAttribute);
    if (made == nullptr || *made == settings) return "";
    return "it was rendered with other settings (" + (made->empty() ? std::string("the defaults") : *made) + ")";
}

PixelImage WithOtherLayers(ImageCodec& codec, PixelImage image, const std::string& sourcePath,
                           const std::string& sourceLayer) {
    const std::vector<ImagePart> parts = codec.ReadParts(sourcePath);
    ToFloatSamples(image);
    const std::string prefix = sourceLayer.empty() ? "" : sourceLayer + ".";
    for (std::string& name : image.header.channelNames) name = prefix + name;
    std::vector<PixelImage> all{std::move(image)};
    for (const FileLayer& l : ListLayers(parts)) {
        const std::string name = !l.name.empty() ? l.name : (parts.size() > 1 ? parts[size_t(l.part)].name : "");
        if (name == sourceLayer) continue;
        PixelImage other = ReadLayer(codec, sourcePath, name);
        ToFloatSamples(other);
        if (other.header.width != all.front().header.width || other.header.height != all.front().header.height) {
            continue;  // a layer of another size cannot share the output's channels
        }
        const std::string layerPrefix = name.empty() ? "" : name + ".";
        for (std::string& channel : other.header.channelNames) channel = layerPrefix + channel;
        other.header.alphaChannel = -1;
        all.push_back(std::move(other));
    }
    PixelImage joined = JoinChannels(all);
    joined.header.originX = all.front().header.originX;
    joined.header.originY = all.front().header.originY;
    joined.header.text = all.front().header.text;
    joined.header.carried = all.front().header.carried;
    return joined;
}

}  // namespace tessaroon::cli

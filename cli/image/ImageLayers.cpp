#include "cli/image/ImageLayers.h"

#include <algorithm>
#include <map>
#include <new>
#include <tuple>

#include "cli/common/Text.h"
#include "cli/common/ToolError.h"
#include "cli/image/ChannelSelect.h"

namespace tessaroon::cli {

namespace {

// Colour first, then vector components, then the rest by name: the same
// order whichever codec listed the channels.
int Rank(const std::string& name) {
    static const char* const kOrder[] = {"R", "G", "B", "A", "X", "Y", "Z", "W"};
    for (int i = 0; i < 8; ++i) {
        if (name == kOrder[i]) return i;
    }
    return 8;
}

std::string LayerOf(const std::string& channel) {
    const size_t dot = channel.rfind('.');
    return dot == std::string::npos ? "" : channel.substr(0, dot);
}

void SortChannels(FileLayer& layer) {
    std::vector<size_t> order(layer.channels.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::make_tuple(Rank(layer.shortNames[a]), layer.shortNames[a]) <
               std::make_tuple(Rank(layer.shortNames[b]), layer.shortNames[b]);
    });
    FileLayer sorted{layer.part, layer.name, {}, {}};
    for (size_t i : order) {
        sorted.channels.push_back(layer.channels[i]);
        sorted.shortNames.push_back(layer.shortNames[i]);
    }
    layer = std::move(sorted);
}

std::string Describe(const FileLayer& l) {
    std::string names;
    for (const std::string& n : l.shortNames) names += (names.empty() ? "" : ", ") + n;
    return (l.name.empty() ? "(no prefix)" : l.name) + " (" + names + ")";
}

// A layer's alpha is its channel A.
void NameChannels(ImageHeader& h, const std::vector<std::string>& names) {
    h.channelNames = names;
    const auto alpha = std::find(names.begin(), names.end(), "A");
    h.alphaChannel = alpha == names.end() ? -1 : int(alpha - names.begin());
}

}  // namespace

LayerSpec SplitLayerSpec(const std::string& text) {
    const std::string lower = Lower(text);
    for (size_t at = lower.rfind(".exr:"); at != std::string::npos;
         at = at == 0 ? std::string::npos : lower.rfind(".exr:", at - 1)) {
        const std::string layer = text.substr(at + 5);
        if (!layer.empty() && layer.find_first_of("/\\") == std::string::npos) {
            return {text.substr(0, at + 4), layer};
        }
    }
    return {text, ""};
}

std::vector<FileLayer> ListLayers(const std::vector<ImagePart>& parts) {
    std::vector<FileLayer> layers;
    for (size_t p = 0; p < parts.size(); ++p) {
        if (!parts[p].problem.empty()) continue;
        std::map<std::string, FileLayer> byName;
        const std::vector<std::string>& names = parts[p].header.channelNames;
        for (size_t c = 0; c < names.size(); ++c) {
            const std::string layer = LayerOf(names[c]);
            FileLayer& l = byName[layer];
            l.part = int(p);
            l.name = layer;
            l.channels.push_back(int(c));
            l.shortNames.push_back(layer.empty() ? names[c] : names[c].substr(layer.size() + 1));
        }
        for (auto& [name, l] : byName) {
            SortChannels(l);
            layers.push_back(std::move(l));
        }
    }
    return layers;
}

std::string LayerListText(const std::vector<ImagePart>& parts) {
    std::string text;
    for (const FileLayer& l : ListLayers(parts)) text += (text.empty() ? "" : ", ") + Describe(l);
    std::string partNames;
    for (const ImagePart& p : parts) {
        if (!p.name.empty()) partNames += (partNames.empty() ? "" : ", ") + p.name;
    }
    if (parts.size() > 1 && !partNames.empty()) text += "; its parts: " + partNames;
    return text.empty() ? "none readable" : Printable(text);
}

FileLayer ChooseLayer(const std::vector<ImagePart>& parts, const std::string& layer,
                      const std::string& path) {
    std::vector<FileLayer> found;
    for (FileLayer& l : ListLayers(parts)) {
        if (l.name == layer) found.push_back(std::move(l));
    }
    if (found.size() > 1) {
        throw ToolError(kExitInput, path + " has a layer " + layer + " in " +
                                        std::to_string(found.size()) +
                                        " parts; the tool reads a layer from one part only");
    }
    if (found.size() == 1) return found.front();
    for (size_t p = 0; p < parts.size(); ++p) {
        if (parts[p].name != layer) continue;
        if (!parts[p].problem.empty()) {
            throw ToolError(kExitInput, "cannot read the part " + layer + " of " + path + ": " +
                                            parts[p].problem);
        }
        FileLayer whole{int(p), layer, {}, {}};
        const std::vector<std::string>& names = parts[p].header.channelNames;
        for (size_t c = 0; c < names.size(); ++c) {
            const bool prefixed = names[c].rfind(layer + ".", 0) == 0;
            whole.channels.push_back(int(c));
            whole.shortNames.push_back(prefixed ? names[c].substr(layer.size() + 1) : names[c]);
        }
        SortChannels(whole);
        return whole;
    }
    throw ToolError(kExitInput, path + " has no layer or part named '" + layer + "'; its layers: " +
                                    LayerListText(parts));
}

static ImageHeader ReadLayerHeaderOf(ImageCodec& codec, const std::string& path, const std::string& layer) {
    if (layer.empty()) return codec.ReadHeader(path);
    const std::vector<ImagePart> parts = codec.ReadParts(path);
    const FileLayer chosen = ChooseLayer(parts, layer, path);
    ImageHeader h = parts[size_t(chosen.part)].header;
    NameChannels(h, chosen.shortNames);
    return h;
}

static PixelImage ReadLayerOf(ImageCodec& codec, const std::string& path, const std::string& layer) {
    if (layer.empty()) return codec.Read(path);
    const std::vector<ImagePart> parts = codec.ReadParts(path);
    const FileLayer chosen = ChooseLayer(parts, layer, path);
    // One read per run of neighbouring channels: renderers write a layer's
    // channels side by side, and a span that encloses other layers' channels
    // would read all of them.
    std::vector<int> sorted = chosen.channels;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<PixelImage> runs;
    std::map<int, int> at;  // file channel -> its place in the runs read
    for (size_t k = 0; k < sorted.size();) {
        size_t end = k + 1;
        while (end < sorted.size() && sorted[end] == sorted[end - 1] + 1) ++end;
        runs.push_back(codec.ReadPartChannels(path, chosen.part, sorted[k], int(end - k)));
        for (size_t j = k; j < end; ++j) at[sorted[j]] = int(j);
        k = end;
    }
    const PixelImage read = runs.size() == 1 ? std::move(runs.front()) : JoinChannels(runs);
    std::vector<int> channels;
    for (int c : chosen.channels) channels.push_back(at.at(c));
    PixelImage image = SelectChannels(read, channels);
    NameChannels(image.header, chosen.shortNames);
    return image;
}

namespace {

// A file whose claims pass the checks can still need more memory than there
// is: that is a problem of the input, said as such, not a failure of the tool.
template <typename Read>
auto WithinMemory(const std::string& path, Read read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw ToolError(kExitInput, "cannot read " + path + ": it needs more memory than there is");
    }
}

}  // namespace

ImageHeader ReadLayerHeader(ImageCodec& codec, const std::string& path, const std::string& layer) {
    return WithinMemory(path, [&] { return ReadLayerHeaderOf(codec, path, layer); });
}

PixelImage ReadLayer(ImageCodec& codec, const std::string& path, const std::string& layer) {
    return WithinMemory(path, [&] { return ReadLayerOf(codec, path, layer); });
}

}  // namespace tessaroon::cli

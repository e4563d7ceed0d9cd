// Some of an image's channels as an image of their own.
#pragma once

#include <string>
#include <vector>

#include "cli/common/ToolError.h"
#include "cli/image/PixelImage.h"

namespace tessaroon::cli {

// Channels `channels` of `image` (indices, in the order wanted), samples of
// the same kind, names kept; alpha where the alpha channel lands, if picked.
// Indices must lie within the image's channels.
inline PixelImage SelectChannels(const PixelImage& image, const std::vector<int>& channels) {
    const ImageHeader& h = image.header;
    PixelImage out;
    out.header = h;
    out.header.channelNames.clear();
    out.header.alphaChannel = -1;
    for (size_t k = 0; k < channels.size(); ++k) {
        out.header.channelNames.push_back(h.channelNames[size_t(channels[k])]);
        if (channels[k] == h.alphaChannel) out.header.alphaChannel = int(k);
    }
    out.allocate();
    const size_t pixels = size_t(h.width) * size_t(h.height);
    const size_t stride = size_t(h.channels());
    const size_t count = channels.size();
    auto copy = [&](const auto& from, auto& to) {
        for (size_t i = 0; i < pixels; ++i) {
            for (size_t k = 0; k < count; ++k) to[i * count + k] = from[i * stride + size_t(channels[k])];
        }
    };
    switch (h.kind) {
        case SampleKind::UInt8: copy(image.u8, out.u8); break;
        case SampleKind::UInt16: copy(image.u16, out.u16); break;
        case SampleKind::Float: copy(image.f32, out.f32); break;
    }
    return out;
}

// Channels [first, first + count) of part `part` of `path`, read whole as
// `image`; throws ToolError (input) when the part has no such channels.
// The channels of images of one size and kind side by side, in order.
inline PixelImage JoinChannels(const std::vector<PixelImage>& images) {
    PixelImage out;
    out.header = images.front().header;
    out.header.channelNames.clear();
    out.header.alphaChannel = -1;
    for (const PixelImage& image : images) {
        if (image.header.alphaChannel >= 0) {
            out.header.alphaChannel = out.header.channels() + image.header.alphaChannel;
        }
        for (const std::string& name : image.header.channelNames) out.header.channelNames.push_back(name);
    }
    out.allocate();
    const size_t pixels = size_t(out.header.width) * size_t(out.header.height);
    const size_t stride = size_t(out.header.channels());
    WithSamples(out, [&](auto& to) {
        size_t at = 0;
        for (const PixelImage& image : images) {
            const size_t count = size_t(image.header.channels());
            WithSamples(image, [&](const auto& from) {
                for (size_t i = 0; i < pixels; ++i) {
                    for (size_t k = 0; k < count; ++k) to[i * stride + at + k] = from[i * count + k];
                }
            });
            at += count;
        }
    });
    return out;
}

inline PixelImage ChannelSpan(const PixelImage& image, int first, int count, const std::string& path,
                              int part) {
    if (first < 0 || count < 1 || first + count > image.header.channels()) {
        throw ToolError(kExitInput, "cannot read " + path + ": part " + std::to_string(part) +
                                        " has no channels " + std::to_string(first) + " to " +
                                        std::to_string(first + count - 1));
    }
    std::vector<int> channels;
    for (int c = first; c < first + count; ++c) channels.push_back(c);
    return SelectChannels(image, channels);
}

}  // namespace tessaroon::cli

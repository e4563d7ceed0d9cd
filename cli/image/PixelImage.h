// Images as files hold them: native samples, channels interleaved, row 0 at
// the top. The file layer speaks only this; worlds come from it elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/image/SampleTraits.h"

namespace tessaroon::cli {

struct ImageHeader {
    int width = 0;
    int height = 0;
    // Where the pixels sit in the file's own frame (an EXR data window).
    int originX = 0;
    int originY = 0;
    SampleKind kind = SampleKind::UInt8;
    std::vector<std::string> channelNames;
    int alphaChannel = -1;  // -1: none
    // Text attributes of the file's header (OpenEXR): read from a file and
    // written to one; other kinds of attribute pass only through `carried`.
    std::vector<std::pair<std::string, std::string>> text;
    // The source's own attributes of every kind (a camera's matrices, the
    // frame), in the codec's own form, for writing into an output; may be null.
    std::shared_ptr<const void> carried;

    int channels() const { return int(channelNames.size()); }
    const std::string* Text(const std::string& name) const {
        for (const auto& [n, v] : text) {
            if (n == name) return &v;
        }
        return nullptr;
    }
};

// Exactly one sample vector is filled: the one `header.kind` names.
struct PixelImage {
    ImageHeader header;
    std::vector<uint8_t> u8;
    std::vector<uint16_t> u16;
    std::vector<float> f32;

    size_t sampleCount() const {
        return size_t(header.width) * size_t(header.height) * size_t(header.channels());
    }
    void allocate();
};

// Calls `f` with the image's filled sample vector, so code that handles
// samples is written once for every kind.
template <typename Image, typename Function>
decltype(auto) WithSamples(Image& image, Function&& f) {
    switch (image.header.kind) {
        case SampleKind::UInt8: return f(image.u8);
        case SampleKind::UInt16: return f(image.u16);
        case SampleKind::Float: break;
    }
    return f(image.f32);
}

inline void PixelImage::allocate() {
    WithSamples(*this, [n = sampleCount()](auto& samples) { samples.assign(n, 0); });
}

}  // namespace tessaroon::cli

// Images as files hold them: native samples, channels interleaved, row 0 at
// the top. The file layer speaks only this; worlds come from it elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaroon::cli {

// Files of any other sample type are read as float.
enum class SampleKind { UInt8, UInt16, Float };

struct ImageHeader {
    int width = 0;
    int height = 0;
    // Where the pixels sit in the file's own frame (an EXR data window).
    int originX = 0;
    int originY = 0;
    SampleKind kind = SampleKind::UInt8;
    std::vector<std::string> channelNames;
    int alphaChannel = -1;  // -1: none

    int channels() const { return int(channelNames.size()); }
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
    void allocate() {
        const size_t n = sampleCount();
        switch (header.kind) {
            case SampleKind::UInt8: u8.assign(n, 0); break;
            case SampleKind::UInt16: u16.assign(n, 0); break;
            case SampleKind::Float: f32.assign(n, 0.0f); break;
        }
    }
};

}  // namespace tessaroon::cli

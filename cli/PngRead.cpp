#include <stb_image.h>

#include <cstring>
#include <memory>

#include "cli/PngFile.h"
#include "cli/ImageLimits.h"
#include "cli/ToolError.h"

namespace tessaroon::cli {

namespace {

struct StbFree {
    void operator()(void* p) const { stbi_image_free(p); }
};

std::vector<std::string> ChannelNames(int channels) {
    switch (channels) {
        case 1: return {"Y"};
        case 2: return {"Y", "A"};
        case 3: return {"R", "G", "B"};
        default: return {"R", "G", "B", "A"};
    }
}

}  // namespace

ImageHeader ReadPngHeader(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    if (stbi_info(path.c_str(), &width, &height, &channels) == 0) {
        throw ToolError(kExitInput, "cannot read " + path + ": " + stbi_failure_reason());
    }
    CheckImageSize(path, width, height);
    ImageHeader h;
    h.width = width;
    h.height = height;
    h.kind = stbi_is_16_bit(path.c_str()) != 0 ? SampleKind::UInt16 : SampleKind::UInt8;
    h.channelNames = ChannelNames(channels);
    h.alphaChannel = channels == 2 || channels == 4 ? channels - 1 : -1;
    return h;
}

PixelImage ReadPng(const std::string& path) {
    PixelImage image;
    image.header = ReadPngHeader(path);
    const ImageHeader& h = image.header;
    const bool sixteen = h.kind == SampleKind::UInt16;
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<void, StbFree> pixels(
        sixteen ? static_cast<void*>(stbi_load_16(path.c_str(), &width, &height, &channels, 0))
                : static_cast<void*>(stbi_load(path.c_str(), &width, &height, &channels, 0)));
    if (!pixels) throw ToolError(kExitInput, "cannot read " + path + ": " + stbi_failure_reason());
    // The file changed under us: what was decoded is not what the header said.
    if (width != h.width || height != h.height || channels != h.channels()) {
        throw ToolError(kExitInput, "cannot read " + path + ": it changed while being read");
    }
    image.allocate();
    if (sixteen) {
        std::memcpy(image.u16.data(), pixels.get(), image.u16.size() * sizeof(uint16_t));
    } else {
        std::memcpy(image.u8.data(), pixels.get(), image.u8.size());
    }
    return image;
}

}  // namespace tessaroon::cli

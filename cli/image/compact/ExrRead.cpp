#include <tinyexr.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "cli/common/ToolError.h"
#include "cli/image/ImageLimits.h"
#include "cli/image/compact/CompactFormats.h"

namespace tessaroon::cli {

namespace {

// Owns what tinyexr allocates.
struct ExrParts {
    EXRHeader header;
    EXRImage image;
    ExrParts() {
        InitEXRHeader(&header);
        InitEXRImage(&image);
    }
    ~ExrParts() {
        FreeEXRImage(&image);
        FreeEXRHeader(&header);
    }
    ExrParts(const ExrParts&) = delete;
    ExrParts& operator=(const ExrParts&) = delete;
};

[[noreturn]] void Fail(const std::string& path, const char* err, const char* fallback) {
    std::string reason = err != nullptr ? err : fallback;
    if (err != nullptr) FreeEXRErrorMessage(err);
    throw ToolError(kExitInput, "cannot read " + path + ": " + reason);
}

int Rank(const std::string& name) {
    static const char* const kOrder[] = {"R", "G", "B", "A"};
    for (int i = 0; i < 4; ++i) {
        if (name == kOrder[i]) return i;
    }
    return 4;
}

float SampleAt(const EXRHeader& h, const EXRImage& img, int c, size_t i) {
    if (h.pixel_types[c] == TINYEXR_PIXELTYPE_UINT) {
        return float(reinterpret_cast<const unsigned int*>(img.images[c])[i]);
    }
    return reinterpret_cast<const float*>(img.images[c])[i];
}

// Parses the file's header into `exr`, refusing what this reader cannot read
// or a world cannot hold, and returns the image's header with its channels
// in `order` (file channel of each image channel).
ImageHeader ParseHeader(const std::string& path, ExrParts& exr, std::vector<int>* order) {
    EXRVersion version;
    if (ParseEXRVersionFromFile(&version, path.c_str()) != TINYEXR_SUCCESS) {
        throw ToolError(kExitInput, "cannot read " + path + ": not an OpenEXR file");
    }
    if (version.non_image) {
        throw ToolError(kExitInput, path + " holds deep data, which is not supported");
    }
    if (version.multipart) {
        throw ToolError(kExitInput, path + " is a multi-part OpenEXR file: name the part or layer to "
                                           "read as " + path + ":LAYER ('tessaroon layers' lists them)");
    }
    const char* err = nullptr;
    if (ParseEXRHeaderFromFile(&exr.header, &version, path.c_str(), &err) != TINYEXR_SUCCESS) {
        Fail(path, err, "bad header");
    }
    if (exr.header.tiled) throw ToolError(kExitInput, path + " is a tiled OpenEXR file, which is not supported");
    for (int c = 0; c < exr.header.num_channels; ++c) {
        if (exr.header.channels[c].x_sampling != 1 || exr.header.channels[c].y_sampling != 1) {
            throw ToolError(kExitInput, path + " has subsampled channels, which are not supported");
        }
    }
    const EXRBox2i& window = exr.header.data_window;
    const int64_t width = int64_t(window.max_x) - window.min_x + 1;
    const int64_t height = int64_t(window.max_y) - window.min_y + 1;
    if (width <= 0 || height <= 0 || exr.header.num_channels <= 0) {
        throw ToolError(kExitInput, path + " holds no pixels");
    }
    CheckImageSize(path, width, height);

    order->resize(size_t(exr.header.num_channels));
    for (size_t c = 0; c < order->size(); ++c) (*order)[c] = int(c);
    std::stable_sort(order->begin(), order->end(), [&](int a, int b) {
        return Rank(exr.header.channels[a].name) < Rank(exr.header.channels[b].name);
    });
    ImageHeader h;
    h.width = int(width);
    h.height = int(height);
    h.originX = window.min_x;
    h.originY = window.min_y;
    h.kind = SampleKind::Float;
    for (int c : *order) h.channelNames.emplace_back(exr.header.channels[c].name);
    const auto alpha = std::find(h.channelNames.begin(), h.channelNames.end(), "A");
    h.alphaChannel = alpha != h.channelNames.end() ? int(alpha - h.channelNames.begin()) : -1;
    // Its text attributes, so a frame's record can be read back.
    for (int a = 0; a < exr.header.num_custom_attributes; ++a) {
        const EXRAttribute& attribute = exr.header.custom_attributes[a];
        if (std::string(attribute.type) != "string" || attribute.size < 0) continue;
        h.text.emplace_back(attribute.name, std::string(reinterpret_cast<const char*>(attribute.value),
                                                        size_t(attribute.size)));
    }
    return h;
}

}  // namespace

PixelImage ReadExr(const std::string& path, ReadPart part) {
    ExrParts exr;
    std::vector<int> order;
    PixelImage image;
    image.header = ParseHeader(path, exr, &order);
    if (part == ReadPart::Header) return image;
    const ImageHeader& h = image.header;
    for (int c = 0; c < exr.header.num_channels; ++c) {
        // Half channels arrive as float: every half is exactly a float.
        if (exr.header.pixel_types[c] == TINYEXR_PIXELTYPE_HALF) {
            exr.header.requested_pixel_types[c] = TINYEXR_PIXELTYPE_FLOAT;
        }
    }
    const char* err = nullptr;
    // tinyexr frees a half-decoded image itself, channel by channel as far as
    // the image's channel count says, and that count is set only on success:
    // set it first so no channel leaks.
    exr.image.num_channels = exr.header.num_channels;
    if (LoadEXRImageFromFile(&exr.image, &exr.header, path.c_str(), &err) != TINYEXR_SUCCESS) {
        // It leaves the freed pointers behind: ours must not free them again.
        InitEXRImage(&exr.image);
        Fail(path, err, "bad pixel data");
    }
    if (exr.image.width != h.width || exr.image.height != h.height ||
        exr.image.num_channels != h.channels()) {
        throw ToolError(kExitInput, "cannot read " + path + ": its pixel data does not match its header");
    }
    image.allocate();
    const size_t pixels = size_t(h.width) * size_t(h.height);
    const size_t channels = order.size();
    for (size_t k = 0; k < channels; ++k) {
        for (size_t i = 0; i < pixels; ++i) {
            image.f32[i * channels + k] = SampleAt(exr.header, exr.image, order[k], i);
        }
    }
    return image;
}

}  // namespace tessaroon::cli

// The image file layer on OpenImageIO.
#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <filesystem>

#include "cli/ImageCodec.h"
#include "cli/ToolError.h"

namespace tessaroon::cli {

namespace {

namespace fs = std::filesystem;

// Worlds address rows with 32-bit strides of up to 16 bytes per pixel.
constexpr int64_t kMaxSide = int64_t(1) << 24;
constexpr int64_t kMaxPixels = int64_t(1) << 28;

std::string Reason(std::string error) {
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    return error.empty() ? "unknown error" : error;
}

void CheckReadable(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) throw ToolError(kExitInput, "cannot read " + path + ": no such file");
    if (fs::is_directory(st)) {
        throw ToolError(kExitInput, "cannot read " + path + ": it is a directory");
    }
}

std::unique_ptr<OIIO::ImageInput> OpenInput(const std::string& path) {
    CheckReadable(path);
    OIIO::ImageSpec config;
    // Keep stored colour as it is: OpenImageIO would premultiply PNG and TIFF.
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(path, &config);
    if (!in) throw ToolError(kExitInput, "cannot read " + path + ": " + Reason(OIIO::geterror()));
    return in;
}

ImageHeader HeaderOf(const std::string& path, const OIIO::ImageSpec& spec) {
    if (spec.deep) throw ToolError(kExitInput, path + " holds deep data, which is not supported");
    if (spec.depth > 1) throw ToolError(kExitInput, path + " is a volume image, not a frame");
    if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0) {
        throw ToolError(kExitInput, path + " holds no pixels");
    }
    if (spec.width > kMaxSide || spec.height > kMaxSide ||
        int64_t(spec.width) * spec.height > kMaxPixels) {
        throw ToolError(kExitInput, path + " is too large (" + std::to_string(spec.width) + "x" +
                                        std::to_string(spec.height) + ")");
    }
    ImageHeader h;
    h.width = spec.width;
    h.height = spec.height;
    h.originX = spec.x;
    h.originY = spec.y;
    const bool mixed = !spec.channelformats.empty();
    if (!mixed && spec.format == OIIO::TypeDesc::UINT8) {
        h.kind = SampleKind::UInt8;
    } else if (!mixed && spec.format == OIIO::TypeDesc::UINT16) {
        h.kind = SampleKind::UInt16;
    } else {
        h.kind = SampleKind::Float;
    }
    for (int c = 0; c < spec.nchannels; ++c) {
        const bool named = size_t(c) < spec.channelnames.size() && !spec.channelnames[c].empty();
        h.channelNames.push_back(named ? spec.channelnames[c] : "channel" + std::to_string(c));
    }
    h.alphaChannel = spec.alpha_channel < spec.nchannels ? spec.alpha_channel : -1;
    return h;
}

OIIO::TypeDesc TypeOf(SampleKind kind) {
    switch (kind) {
        case SampleKind::UInt8: return OIIO::TypeDesc::UINT8;
        case SampleKind::UInt16: return OIIO::TypeDesc::UINT16;
        case SampleKind::Float: break;
    }
    return OIIO::TypeDesc::FLOAT;
}

const void* SamplesOf(const PixelImage& image) {
    switch (image.header.kind) {
        case SampleKind::UInt8: return image.u8.data();
        case SampleKind::UInt16: return image.u16.data();
        case SampleKind::Float: break;
    }
    return image.f32.data();
}

class OiioCodec final : public ImageCodec {
public:
    ImageHeader ReadHeader(const std::string& path) override {
        auto in = OpenInput(path);
        return HeaderOf(path, in->spec());
    }

    PixelImage Read(const std::string& path) override {
        auto in = OpenInput(path);
        PixelImage image;
        image.header = HeaderOf(path, in->spec());
        image.allocate();
        void* data = image.header.kind == SampleKind::UInt8    ? static_cast<void*>(image.u8.data())
                     : image.header.kind == SampleKind::UInt16 ? static_cast<void*>(image.u16.data())
                                                               : static_cast<void*>(image.f32.data());
        if (!in->read_image(0, 0, 0, image.header.channels(), TypeOf(image.header.kind), data)) {
            throw ToolError(kExitInput, "cannot read " + path + ": " + Reason(in->geterror()));
        }
        return image;
    }

    std::string WriteProblem(const std::string& path) override {
        if (OIIO::ImageOutput::create(path)) return "";
        return "no image format is known for the name " + path;
    }

    void Write(const PixelImage& image, const std::string& path,
               const std::string& formatPath) override {
        auto out = OIIO::ImageOutput::create(formatPath);
        if (!out) {
            throw ToolError(kExitOutput, "cannot write " + formatPath +
                                             ": no image format is known for that name");
        }
        const ImageHeader& h = image.header;
        const bool dropAlpha = h.alphaChannel == h.channels() - 1 && !out->supports("alpha");
        const int channels = dropAlpha ? h.channels() - 1 : h.channels();
        const OIIO::TypeDesc type = TypeOf(h.kind);
        OIIO::ImageSpec spec(h.width, h.height, channels, type);
        spec.channelnames.assign(h.channelNames.begin(), h.channelNames.begin() + channels);
        spec.alpha_channel = dropAlpha ? -1 : h.alphaChannel;
        spec.x = spec.full_x = h.originX;
        spec.y = spec.full_y = h.originY;
        // The samples are unassociated: the writer must not divide them by alpha.
        spec.attribute("oiio:UnassociatedAlpha", 1);
        const auto pixelStride = OIIO::stride_t(type.size() * size_t(h.channels()));
        if (!out->open(path, spec) || !out->write_image(type, SamplesOf(image), pixelStride)) {
            const std::string reason = Reason(out->geterror());
            out->close();
            throw ToolError(kExitOutput, "cannot write " + formatPath + ": " + reason);
        }
        if (!out->close()) {
            throw ToolError(kExitOutput, "cannot write " + formatPath + ": " +
                                             Reason(out->geterror()));
        }
    }
};

}  // namespace

std::unique_ptr<ImageCodec> MakeImageCodec() { return std::make_unique<OiioCodec>(); }

}  // namespace tessaroon::cli

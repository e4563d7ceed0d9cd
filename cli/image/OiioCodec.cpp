// The image file layer on OpenImageIO.
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "cli/common/Text.h"
#include "cli/common/ToolError.h"
#include "cli/image/ImageCodec.h"
#include "cli/image/ImageLimits.h"
#include "cli/platform/SignalCancel.h"

namespace tessaroon::cli {

namespace {

// OpenImageIO's name for each SampleKind, in the order of kSampleTraits.
constexpr OIIO::TypeDesc::BASETYPE kTypes[] = {OIIO::TypeDesc::UINT8, OIIO::TypeDesc::UINT16,
                                               OIIO::TypeDesc::FLOAT};

OIIO::TypeDesc TypeOf(SampleKind kind) { return kTypes[size_t(kind)]; }

// Mixed and other sample types are read as float.
SampleKind KindOf(const OIIO::ImageSpec& layout) {
    if (layout.channelformats.empty()) {
        for (const SampleTraits& t : kSampleTraits) {
            if (layout.format == kTypes[size_t(t.kind)]) return t.kind;
        }
    }
    return SampleKind::Float;
}

std::string Reason(std::string error) {
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    return error.empty() ? "unknown error" : error;
}

// Asked between chunks of a read: true stops it, so a signal ends a long
// read of a large file at once.
bool StopReading(void*, float) { return CancelRequested(); }

// A read that was stopped is a cancel, whatever the reader made of it (it
// may report the part it read as done), never a bad file or a whole image.
void CheckRead(bool read, const std::string& path, const OIIO::ImageInput& in) {
    if (CancelRequested()) throw Cancelled();
    if (!read) throw ToolError(kExitInput, "cannot read " + path + ": " + Reason(in.geterror()));
}

// An open file and the layout of its current image (part), the first at open.
struct OpenFile {
    std::unique_ptr<OIIO::ImageInput> in;
    OIIO::ImageSpec layout;

    bool Seek(int part) { return in->seek_subimage(part, 0, layout); }
};

OpenFile OpenInput(const std::string& path) {
    CheckReadable(path);
    OIIO::ImageSpec config;
    // Keep stored colour as it is: OpenImageIO would premultiply PNG and TIFF.
    config.attribute("oiio:UnassociatedAlpha", 1);
    OpenFile file;
    file.in = OIIO::ImageInput::create(path, false, &config);
    if (!file.in || !file.in->open(path, file.layout, config)) {
        const std::string why = file.in ? file.in->geterror() : OIIO::geterror();
        throw ToolError(kExitInput, "cannot read " + path + ": " + Reason(why));
    }
    return file;
}

// What a file's header says of itself rather than of its picture: a camera,
// a frame, a renderer's notes; not how this file stores its pixels.
bool Carried(const std::string& name) {
    static const char* const kStorage[] = {"compression", "oiio:", "openexr:", "name", "type", "view",
                                           "DateTime", "planarconfig", "PixelAspectRatio",
                                           "screenWindow", "Orientation", "XResolution", "YResolution",
                                           "ResolutionUnit", "ICCProfile", "png:", "tiff:", "jpeg:",
                                           "Software", "chunkCount", "version", "lineOrder", "smpte:"};
    for (const char* s : kStorage) {
        if (name.rfind(s, 0) == 0) return false;
    }
    return true;
}

ImageHeader HeaderOf(const std::string& path, const OIIO::ImageSpec& layout) {
    if (layout.deep) throw ToolError(kExitInput, path + " holds deep data, which is not supported");
    if (layout.depth > 1) throw ToolError(kExitInput, path + " is a volume image, not a frame");
    if (layout.width <= 0 || layout.height <= 0 || layout.nchannels <= 0) {
        throw ToolError(kExitInput, path + " holds no pixels");
    }
    CheckImageSize(path, layout.width, layout.height);
    ImageHeader h;
    h.width = layout.width;
    h.height = layout.height;
    h.originX = layout.x;
    h.originY = layout.y;
    h.kind = KindOf(layout);
    for (int c = 0; c < layout.nchannels; ++c) {
        const bool named = size_t(c) < layout.channelnames.size() && !layout.channelnames[c].empty();
        h.channelNames.push_back(named ? layout.channelnames[c] : "channel" + std::to_string(c));
    }
    h.alphaChannel = layout.alpha_channel < layout.nchannels ? layout.alpha_channel : -1;
    // The file's own attributes go along, to be written into outputs made
    // from it; its text ones can be read back.
    auto attributes = std::make_shared<OIIO::ParamValueList>();
    for (const OIIO::ParamValue& p : layout.extra_attribs) {
        const std::string name = p.name().string();
        if (!Carried(name)) continue;
        attributes->push_back(p);
        if (p.type() == OIIO::TypeString) h.text.emplace_back(name, p.get_string());
    }
    h.carried = attributes;
    return h;
}

class OiioCodec final : public ImageCodec {
public:
    explicit OiioCodec(CodecSettings settings) : settings_(std::move(settings)) {}

    ImageHeader ReadHeader(const std::string& path) override {
        return HeaderOf(path, OpenInput(path).layout);
    }

    std::vector<ImagePart> ReadParts(const std::string& path) override {
        OpenFile file = OpenInput(path);
        std::vector<ImagePart> parts;
        for (int s = 0; file.Seek(s); ++s) {
            ImagePart p{file.layout.get_string_attribute("name"), {}, {}};
            try {
                p.header = HeaderOf(path, file.layout);
            } catch (const ToolError& e) {
                p.problem = e.what();
            }
            parts.push_back(std::move(p));
        }
        return parts;
    }

    PixelImage ReadPartChannels(const std::string& path, int part, int first, int count) override {
        OpenFile file = OpenInput(path);
        if (!file.Seek(part)) {
            throw ToolError(kExitInput,
                            "cannot read " + path + ": it has no part " + std::to_string(part));
        }
        const ImageHeader whole = HeaderOf(path, file.layout);
        if (first < 0 || count < 1 || first + count > whole.channels()) {
            throw ToolError(kExitInput, "cannot read " + path + ": part " + std::to_string(part) +
                                            " has no channels " + std::to_string(first) + " to " +
                                            std::to_string(first + count - 1));
        }
        PixelImage image;
        image.header = whole;
        image.header.channelNames.assign(whole.channelNames.begin() + first,
                                         whole.channelNames.begin() + first + count);
        const int alpha = whole.alphaChannel - first;
        image.header.alphaChannel = alpha >= 0 && alpha < count ? alpha : -1;
        image.allocate();
        const bool read = WithSamples(image, [&](auto& samples) {
            return file.in->read_image(part, 0, first, first + count, TypeOf(image.header.kind),
                                       samples.data(), OIIO::AutoStride, OIIO::AutoStride,
                                       OIIO::AutoStride, &StopReading);
        });
        CheckRead(read, path, *file.in);
        return image;
    }

    PixelImage Read(const std::string& path) override {
        OpenFile file = OpenInput(path);
        PixelImage image;
        image.header = HeaderOf(path, file.layout);
        image.allocate();
        const bool read = WithSamples(image, [&](auto& samples) {
            return file.in->read_image(0, 0, 0, image.header.channels(), TypeOf(image.header.kind),
                                       samples.data(), OIIO::AutoStride, OIIO::AutoStride,
                                       OIIO::AutoStride, &StopReading);
        });
        CheckRead(read, path, *file.in);
        return image;
    }

    // OpenColorIO's spaces when $OCIO names a config, else the builtin pair
    // (the same bits as every build) and OpenImageIO's own other ones.
    void ConvertColour(PixelImage& image, const std::string& from, const std::string& to) override {
        if (from.empty() || to.empty() || Lower(from) == Lower(to)) return;
        ToFloatSamples(image);
        if (std::getenv("OCIO") == nullptr && ConvertBuiltinSpaces(image, from, to)) return;
        const ImageHeader& h = image.header;
        OIIO::ImageSpec layout(h.width, h.height, h.channels(), OIIO::TypeDesc::FLOAT);
        layout.alpha_channel = h.alphaChannel;
        OIIO::ImageBuf buf(layout, image.f32.data());
        if (!OIIO::ImageBufAlgo::colorconvert(buf, buf, from, to, false)) {
            throw ToolError(kExitUsage, "cannot convert colour from \"" + from + "\" to \"" + to + "\": " +
                                            Reason(buf.geterror()));
        }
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
        CheckWriteWindow(formatPath, h.originX, h.originY, h.width, h.height);
        const bool dropAlpha = h.alphaChannel == h.channels() - 1 && !out->supports("alpha");
        const int channels = dropAlpha ? h.channels() - 1 : h.channels();
        const OIIO::TypeDesc type = TypeOf(h.kind);
        OIIO::ImageSpec layout(h.width, h.height, channels, type);
        layout.channelnames.assign(h.channelNames.begin(), h.channelNames.begin() + channels);
        layout.alpha_channel = dropAlpha ? -1 : h.alphaChannel;
        layout.x = layout.full_x = h.originX;
        layout.y = layout.full_y = h.originY;
        // The samples are unassociated: the writer must not divide them by alpha.
        layout.attribute("oiio:UnassociatedAlpha", 1);
        // No clock time in the file (OpenImageIO stamps one by default): the
        // same frame gives the same bytes whenever and wherever it is made.
        layout.attribute("DateTime", "");
        if (const auto* carried = static_cast<const OIIO::ParamValueList*>(h.carried.get())) {
            for (const OIIO::ParamValue& p : *carried) layout.attribute(p.name().string(), p.type(), p.data());
        }
        for (const auto& [name, value] : h.text) layout.attribute(name, value);
        if (!settings_.exrCompression.empty() && std::string(out->format_name()) == "openexr") {
            layout.attribute("compression", settings_.exrCompression);
        }
        const auto pixelStride = OIIO::stride_t(size_t(TraitsOf(h.kind).bytes) * size_t(h.channels()));
        const void* samples = WithSamples(image, [](const auto& s) -> const void* { return s.data(); });
        if (!out->open(path, layout) || !out->write_image(type, samples, pixelStride)) {
            const std::string reason = Reason(out->geterror());
            out->close();
            throw ToolError(kExitOutput, "cannot write " + formatPath + ": " + reason);
        }
        if (!out->close()) {
            throw ToolError(kExitOutput, "cannot write " + formatPath + ": " +
                                             Reason(out->geterror()));
        }
    }

private:
    CodecSettings settings_;
};

}  // namespace

std::unique_ptr<ImageCodec> MakeImageCodec(const CodecSettings& settings) {
    return std::make_unique<OiioCodec>(settings);
}

}  // namespace tessaroon::cli

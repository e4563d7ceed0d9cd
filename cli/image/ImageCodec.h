// The image file layer: files in, files out, as PixelImages. OpenImageIO is
// the implementation where the build has it; the Windows build puts the
// compact codec (compact/) behind the same interface, and every rule between
// files and worlds stays shared (SampleTraits, WorldConvert).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/common/Text.h"
#include "cli/image/ChannelSelect.h"
#include "cli/image/ColourSpaces.h"
#include "cli/image/PixelImage.h"

namespace tessaroon::cli {

// One image of a file: a part of a multi-part OpenEXR file, the one image of
// most others. Its channels are listed as the codec orders them.
struct ImagePart {
    std::string name;  // the part's name; often empty outside multi-part files
    ImageHeader header;
    std::string problem;  // why its pixels cannot be read (deep, tiled...); empty if they can
};

class ImageCodec {
public:
    virtual ~ImageCodec() = default;

    // Failures throw ToolError naming the file: kExitInput when reading,
    // kExitOutput when writing. Safe to call from several threads at once.
    virtual ImageHeader ReadHeader(const std::string& path) = 0;
    virtual PixelImage Read(const std::string& path) = 0;
    // Every part's header, without pixels; and channels [first, first +
    // count) of one part, in the order ReadParts lists them. By default a
    // file is one part, the image Read gives.
    virtual std::vector<ImagePart> ReadParts(const std::string& path) {
        return {{"", ReadHeader(path), ""}};
    }
    virtual PixelImage ReadPartChannels(const std::string& path, int part, int first, int count);

    // Converts red, green and blue from colour space `from` to `to` (a float
    // image stays float; others become float). Empty names or equal ones
    // change nothing. Throws ToolError (usage) naming a space it does not know.
    virtual void ConvertColour(PixelImage& image, const std::string& from, const std::string& to);

    // Empty when files named like `path` can be written, else the reason.
    virtual std::string WriteProblem(const std::string& path) = 0;
    // Writes in the format that `formatPath`'s extension names, into `path`
    // (the caller's temporary name). Alpha is stored unassociated, as given;
    // a format without alpha gets the colour channels only.
    virtual void Write(const PixelImage& image, const std::string& path,
                       const std::string& formatPath) = 0;
};

// The builtin linear and sRGB conversions, the same in every build.
inline void ImageCodec::ConvertColour(PixelImage& image, const std::string& from, const std::string& to) {
    if (from.empty() || to.empty() || Lower(from) == Lower(to)) return;
    ToFloatSamples(image);
    if (!ConvertBuiltinSpaces(image, from, to)) {
        throw ToolError(kExitUsage, "this build converts colour between \"linear\" and \"sRGB\" only, not \"" +
                                        from + "\" to \"" + to + "\"");
    }
}

inline PixelImage ImageCodec::ReadPartChannels(const std::string& path, int part, int first,
                                               int count) {
    if (part != 0) {
        throw ToolError(kExitInput, "cannot read " + path + ": it has no part " + std::to_string(part));
    }
    return ChannelSpan(Read(path), first, count, path, part);
}

// The OpenEXR compressions a render may ask for: every one lossless, so the
// choice changes file sizes and times, never a sample.
inline constexpr const char* kExrCompressions[] = {"none", "rle", "zips", "zip", "piz"};

struct CodecSettings {
    // One of kExrCompressions for OpenEXR files written; empty: the codec's
    // own default (zip with OpenImageIO; the compact codec writes none).
    std::string exrCompression;
};

// The build's codec: OpenImageIO (OiioCodec.cpp), or the compact codec where
// OpenImageIO is not part of the build (ImageCodecWin.cpp).
std::unique_ptr<ImageCodec> MakeImageCodec(const CodecSettings& settings = {});

}  // namespace tessaroon::cli

#include "cli/image/ColourSpaces.h"

#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "cli/common/Text.h"

namespace tessaroon::cli {

namespace {

// IEC 61966-2-1, in double precision so every build rounds to the same float.
float ToSrgb(float linear) {
    const double v = double(linear);
    if (!(v > 0.0031308)) return float(v * 12.92);
    return float(1.055 * std::pow(v, 1.0 / 2.4) - 0.055);
}

float FromSrgb(float encoded) {
    const double v = double(encoded);
    if (!(v > 0.04045)) return float(v / 12.92);
    return float(std::pow((v + 0.055) / 1.055, 2.4));
}

bool Is(const std::string& name, const char* space) { return Lower(name) == Lower(space); }

}  // namespace

std::string SourceSpace(const ImageHeader& header) {
    return header.kind == SampleKind::Float ? kLinearSpace : "";
}

std::string OutputSpace(const std::string& path, SampleKind kind) {
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    const bool display = extension == ".png" || extension == ".jpg" || extension == ".jpeg" ||
                         ((extension == ".tif" || extension == ".tiff") && kind == SampleKind::UInt8);
    return display ? kSrgbSpace : kLinearSpace;
}

void ToFloatSamples(PixelImage& image) {
    if (image.header.kind == SampleKind::Float) return;
    const SampleScale scale = TraitsOf(image.header.kind).file;
    std::vector<float> samples(image.sampleCount());
    WithSamples(image, [&](auto& from) {
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = Rescale(float(from[i]), scale, kFloatScale);
        from.clear();
    });
    image.header.kind = SampleKind::Float;
    image.f32 = std::move(samples);
}

bool ConvertBuiltinSpaces(PixelImage& image, const std::string& from, const std::string& to) {
    float (*convert)(float) = nullptr;
    if (Is(from, kLinearSpace) && Is(to, kSrgbSpace)) convert = &ToSrgb;
    if (Is(from, kSrgbSpace) && Is(to, kLinearSpace)) convert = &FromSrgb;
    if (convert == nullptr || image.header.kind != SampleKind::Float) return false;
    const size_t channels = size_t(image.header.channels());
    const size_t pixels = size_t(image.header.width) * size_t(image.header.height);
    for (size_t i = 0; i < pixels; ++i) {
        for (size_t c = 0; c < channels && c < 4; ++c) {
            if (int(c) == image.header.alphaChannel) continue;
            image.f32[i * channels + c] = convert(image.f32[i * channels + c]);
        }
    }
    return true;
}

}  // namespace tessaroon::cli

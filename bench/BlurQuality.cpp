// Scores a rendered frame against the true motion-blurred frame of the same
// shot (MaskedPsnr.h tells how).
//
//   tessaroon_blur_quality RENDER TRUTH SOURCE
#include <OpenImageIO/imagebuf.h>

#include "MaskedPsnr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgba {
    std::vector<float> pixels;  // RGBA, row-major
    int width = 0, height = 0;
};

bool Load(const std::string& path, Rgba* out) {
    OIIO::ImageBuf buf(path);
    if (!buf.read(0, 0, true, OIIO::TypeDesc::FLOAT)) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), buf.geterror().c_str());
        return false;
    }
    const OIIO::ROI area = buf.roi();
    const int channels = area.nchannels();
    out->width = area.width();
    out->height = area.height();
    out->pixels.assign(size_t(out->width) * size_t(out->height) * 4, 0.0f);
    std::vector<float> all(size_t(out->width) * size_t(out->height) * size_t(channels));
    buf.get_pixels(OIIO::ROI::All(), OIIO::TypeDesc::FLOAT, all.data());
    for (size_t i = 0; i < size_t(out->width) * size_t(out->height); ++i) {
        for (int c = 0; c < 4; ++c) {
            const int from = c < channels ? c : -1;
            out->pixels[i * 4 + size_t(c)] =
                from >= 0 ? all[i * size_t(channels) + size_t(from)] : (c == 3 ? 1.0f : 0.0f);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tessaroon_blur_quality RENDER TRUTH SOURCE\n");
        return 2;
    }
    Rgba render, truth, source;
    if (!Load(argv[1], &render) || !Load(argv[2], &truth) || !Load(argv[3], &source)) return 3;
    const int w = truth.width, h = truth.height;
    if (render.width != w || render.height != h || source.width != w || source.height != h) {
        std::fprintf(stderr, "the three images differ in size\n");
        return 3;
    }
    const tessaroon::quality::MaskedPsnr score =
        tessaroon::quality::ScoreAgainstTruth(render.pixels.data(), truth.pixels.data(), source.pixels.data(), w, h);
    std::printf("motion mask: %.1f %% of the frame\n", 100.0 * score.maskShare);
    std::printf("PSNR inside the mask:  %.2f dB\n", score.inside);
    std::printf("PSNR outside the mask: %.2f dB\n", score.outside);
    constexpr int kBand = 48;
    const tessaroon::quality::EdgeBands bands = tessaroon::quality::ScoreEdgeBands(
        render.pixels.data(), truth.pixels.data(), source.pixels.data(), w, h, kBand);
    std::printf("inside the mask, %d px edge bands: left %.2f, right %.2f, top %.2f, bottom %.2f; interior %.2f dB\n",
                kBand, bands.left, bands.right, bands.top, bands.bottom, bands.interior);
    return 0;
}

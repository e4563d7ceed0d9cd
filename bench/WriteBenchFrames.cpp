// Writes a benchmark scene as the files `tessaroon render` takes, so the
// whole tool can be timed on it: source.exr, vectors.exr (raw pixels over the
// shutter, +G up), depth.exr (1 nearest) and still.exr (vectors of no motion,
// for the same render without the blur's work), all float.
//
//   tessaroon_write_bench_frames FOLDER pan|objects|diagonal|layers WIDTH
//   tessaroon render FOLDER/source.exr --vectors FOLDER/vectors.exr
//       --depth FOLDER/depth.exr --set "Vector Channel Mapping=Raw Vectors (Float)"
//       --set "Blur Multiplier=1" --set "Depth Channel=Red" -o out.exr
#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchFrames.h"

namespace {

bool Write(const std::string& path, int width, int height, const std::vector<float>& rgba) {
    auto out = OIIO::ImageOutput::create(path);
    OIIO::ImageSpec layout(width, height, 4, OIIO::TypeDesc::FLOAT);
    layout.attribute("compression", "zip");
    if (!out || !out->open(path, layout) || !out->write_image(OIIO::TypeDesc::FLOAT, rgba.data())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return out->close();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessaroon::bench;
    if (argc != 4) {
        std::fprintf(stderr, "usage: tessaroon_write_bench_frames FOLDER pan|objects|diagonal|layers WIDTH\n");
        return 2;
    }
    const std::string dir = argv[1];
    const Scene scene = std::strcmp(argv[2], "objects") == 0    ? Scene::SmallObjects
                        : std::strcmp(argv[2], "diagonal") == 0 ? Scene::LongDiagonal
                        : std::strcmp(argv[2], "layers") == 0   ? Scene::LayeredPan
                                                                : Scene::LongPan;
    const int width = std::atoi(argv[3]), height = width * 9 / 16;
    const BenchFrame f = MakeSceneFrame(scene, width, height);
    // Plane units to pixels, as the benchmark settings scale them.
    const float scale = f.settings.blurMultiplier * f.settings.maxDisplacement;
    const size_t n = size_t(width) * size_t(height);
    std::vector<float> source(n * 4), vectors(n * 4), depth(n * 4), still(n * 4);
    for (size_t i = 0; i < n; ++i) {
        const tessaroon::PixelRGBA& p = f.pixels[i];
        const float s[4] = {p.red, p.green, p.blue, p.alpha};
        const float v[4] = {f.vectorX[i] * scale, -f.vectorY[i] * scale, 0.0f, 1.0f};
        const float d[4] = {f.depth[i], f.depth[i], f.depth[i], 1.0f};
        for (int c = 0; c < 4; ++c) {
            source[i * 4 + size_t(c)] = s[c];
            vectors[i * 4 + size_t(c)] = v[c];
            depth[i * 4 + size_t(c)] = d[c];
            still[i * 4 + size_t(c)] = c == 3 ? 1.0f : 0.0f;
        }
    }
    const bool ok = Write(dir + "/source.exr", width, height, source) &&
                    Write(dir + "/vectors.exr", width, height, vectors) &&
                    Write(dir + "/depth.exr", width, height, depth) &&
                    Write(dir + "/still.exr", width, height, still);
    if (!ok) return 1;
    std::printf("%s %dx%d written to %s\n", SceneName(scene), width, height, dir.c_str());
    return 0;
}

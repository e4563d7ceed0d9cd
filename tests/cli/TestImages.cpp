#include "TestImages.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "cli/image/ImageCodec.h"
#include "cli/image/ImageFiles.h"

namespace tessaroon::testing {

namespace {

uint32_t Hash(uint32_t seed, int x, int y, int c) {
    uint32_t h = seed * 2654435761u ^ uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^
                 uint32_t(c) * 83492791u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

// Uniform in [0, 1].
float Unit(uint32_t h) { return float(h % 10001u) / 10000.0f; }

float FullScale(PF_PixelFormat format) {
    return format == PF_PixelFormat_ARGB64 ? 32768.0f
           : format == PF_PixelFormat_ARGB128 ? 1.0f
                                              : 255.0f;
}

float Quantise(float normalised, PF_PixelFormat format) {
    if (format == PF_PixelFormat_ARGB128) return normalised;
    return float(int(normalised * FullScale(format) + 0.5f));
}

}  // namespace

std::unique_ptr<host::HostWorld> PatternWorld(int width, int height, PF_PixelFormat format,
                                              LayerKind kind, uint32_t seed) {
    auto world = std::make_unique<host::HostWorld>(width, height, format);
    const bool isFloat = format == PF_PixelFormat_ARGB128;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float v[4];
            for (int c = 0; c < 4; ++c) v[c] = Unit(Hash(seed, x, y, c));
            host::Channels out{};
            switch (kind) {
                case LayerKind::Colour: {
                    // Every third pixel is opaque and every fifth transparent.
                    const float alpha = (x + y) % 3 == 0 ? 1.0f : (x + y) % 5 == 0 ? 0.0f : v[3];
                    const float stretch = isFloat ? 1.25f : 1.0f;  // float may exceed 1
                    out = {Quantise(alpha, format), Quantise(v[0] * stretch, format),
                           Quantise(v[1] * stretch, format), Quantise(v[2] * stretch, format)};
                    break;
                }
                case LayerKind::Vectors:
                    if (isFloat) {
                        out = {1.0f, (v[0] - 0.5f) * 12.0f, (v[1] - 0.5f) * 12.0f, 0.0f};
                    } else {
                        out = {FullScale(format), Quantise(v[0], format), Quantise(v[1], format), 0.0f};
                    }
                    break;
                case LayerKind::Depth: {
                    const float d = Quantise(v[0], format);
                    out = {FullScale(format), d, d, d};
                    break;
                }
            }
            world->set(x, y, out);
        }
    }
    return world;
}

void WriteWorldFile(const host::HostWorld& world, const std::string& path) {
    const auto codec = cli::MakeImageCodec();
    cli::SaveWorld(*codec, world, path);
}

std::unique_ptr<host::HostWorld> ReadWorldFile(const std::string& path, PF_PixelFormat format) {
    const auto codec = cli::MakeImageCodec();
    return cli::LoadWorld(*codec, path, {}, format);
}

std::string DifferenceReport(const host::HostWorld& expected, const host::HostWorld& actual) {
    std::ostringstream s;
    if (expected.width() != actual.width() || expected.height() != actual.height() ||
        expected.format() != actual.format()) {
        s << "size or format differs: " << expected.width() << "x" << expected.height() << " "
          << host::FormatName(expected.format()) << " against " << actual.width() << "x"
          << actual.height() << " " << host::FormatName(actual.format());
        return s.str();
    }
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const host::Channels e = expected.get(x, y);
            const host::Channels a = actual.get(x, y);
            if (std::memcmp(&e, &a, sizeof(e)) == 0) continue;
            if (differing++ == 0) {
                s << "pixel (" << x << ", " << y << ") expected ARGB " << e.a << " " << e.r << " "
                  << e.g << " " << e.b << ", got " << a.a << " " << a.r << " " << a.g << " " << a.b;
            }
        }
    }
    if (differing > 0) s << "; " << differing << " pixels differ";
    return s.str();
}

void WriteClaimingExr(const std::string& path, int32_t width, int32_t height,
                      const std::vector<std::string>& channels, int32_t claimedComment) {
    std::string b("\x76\x2f\x31\x01\x02\x00\x00\x00", 8);
    const auto int32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i) b += char((uint32_t(v) >> (8 * i)) & 0xff);
    };
    const auto attribute = [&](const std::string& name, const std::string& type, const std::string& value) {
        b += name + '\0' + type + '\0';
        int32(int32_t(value.size()));
        b += value;
    };
    std::string list;
    for (const std::string& name : channels) {
        list += name + '\0';
        list += std::string("\x02\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00", 16);
    }
    list += '\0';
    attribute("channels", "chlist", list);
    attribute("compression", "compression", std::string(1, '\0'));
    std::string box;
    for (int32_t v : {0, 0, width - 1, height - 1}) {
        for (int i = 0; i < 4; ++i) box += char((uint32_t(v) >> (8 * i)) & 0xff);
    }
    attribute("dataWindow", "box2i", box);
    attribute("displayWindow", "box2i", box);
    attribute("lineOrder", "lineOrder", std::string(1, '\0'));
    attribute("pixelAspectRatio", "float", std::string("\x00\x00\x80\x3f", 4));
    attribute("screenWindowCenter", "v2f", std::string(8, '\0'));
    attribute("screenWindowWidth", "float", std::string("\x00\x00\x80\x3f", 4));
    if (claimedComment > 0) {
        b += std::string("comment") + '\0' + "string" + '\0';
        int32(claimedComment);
        b += "a short comment";
    }
    b += '\0';
    b += std::string(size_t(height) * 8, '\0');  // the offset table, one entry a scan line
    std::ofstream(path, std::ios::binary) << b;
}

}  // namespace tessaroon::testing

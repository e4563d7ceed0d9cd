#include "cli/WorldConvert.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "cli/Commands.h"
#include "cli/ToolError.h"

namespace tessaroon::cli {

namespace {

int FindNamed(const ImageHeader& h, std::initializer_list<const char*> names) {
    for (int c = 0; c < h.channels(); ++c) {
        const std::string n = Lower(h.channelNames[size_t(c)]);
        for (const char* want : names) {
            if (n == want) return c;
        }
    }
    return -1;
}

int ResolvePick(const ImageHeader& h, const std::string& pick, const std::string& path) {
    const bool digits = !pick.empty() && std::all_of(pick.begin(), pick.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (digits && pick.size() < 6 && std::stoi(pick) < h.channels()) return std::stoi(pick);
    for (int c = 0; c < h.channels(); ++c) {
        if (h.channelNames[size_t(c)] == pick) return c;
    }
    for (int c = 0; c < h.channels(); ++c) {
        if (Lower(h.channelNames[size_t(c)]) == Lower(pick)) return c;
    }
    std::string list;
    for (int c = 0; c < h.channels(); ++c) {
        list += (c > 0 ? ", " : "") + std::to_string(c) + " " + h.channelNames[size_t(c)];
    }
    throw ToolError(kExitInput, path + " has no channel '" + pick + "' (its channels: " + list + ")");
}

float FromNormalised(float v, PF_PixelFormat format) {
    if (format == PF_PixelFormat_ARGB128) return v;
    const double clamped = std::isnan(v) ? 0.0 : std::clamp(double(v), 0.0, 1.0);
    return float(std::lround(clamped * double(host::FullScale(format))));
}

// One file sample in the units of the world format.
float WorldValue(const PixelImage& image, size_t i, PF_PixelFormat format) {
    switch (image.header.kind) {
        case SampleKind::UInt8: {
            const uint32_t v = image.u8[i];
            if (format == PF_PixelFormat_ARGB64) return float((v * 65536u + 255u) / 510u);
            if (format == PF_PixelFormat_ARGB128) return float(v) / 255.0f;
            return float(v);
        }
        case SampleKind::UInt16: {
            const uint32_t v = image.u16[i];
            if (format == PF_PixelFormat_ARGB64) return float(FileToWorld16(uint16_t(v)));
            if (format == PF_PixelFormat_ARGB128) return float(v) / 65535.0f;
            return float((uint64_t(v) * 510u + 65535u) / 131070u);
        }
        case SampleKind::Float: break;
    }
    return FromNormalised(image.f32[i], format);
}

}  // namespace

ChannelMap DefaultChannelMap(const ImageHeader& h) {
    ChannelMap map;
    const int named = FindNamed(h, {"a", "alpha"});
    const int alpha = h.alphaChannel >= 0 ? h.alphaChannel : named;
    const int r = FindNamed(h, {"r", "red"});
    const int g = FindNamed(h, {"g", "green"});
    const int b = FindNamed(h, {"b", "blue"});
    if (r >= 0 && g >= 0 && b >= 0) {
        map.rgba = {r, g, b, alpha};
    } else if (h.channels() == 1 || (h.channels() == 2 && alpha == 1)) {
        map.rgba = {0, 0, 0, h.channels() == 2 ? 1 : -1};
    } else if (h.channels() == 2) {
        map.rgba = {0, 1, -1, -1};
    } else {
        map.rgba = {0, 1, 2, alpha > 2 ? alpha : -1};
    }
    return map;
}

ChannelMap PickChannels(const ImageHeader& h, const std::vector<std::string>& picks,
                        const std::string& path) {
    if (picks.empty() || picks.size() > 4) {
        throw ToolError(kExitUsage, "pick one to four channels of " + path);
    }
    std::vector<int> c;
    for (const std::string& p : picks) c.push_back(ResolvePick(h, p, path));
    ChannelMap map;
    switch (c.size()) {
        case 1: map.rgba = {c[0], c[0], c[0], -1}; break;
        case 2: map.rgba = {c[0], c[1], -1, -1}; break;
        case 3: map.rgba = {c[0], c[1], c[2], -1}; break;
        default: map.rgba = {c[0], c[1], c[2], c[3]}; break;
    }
    return map;
}

uint16_t FileToWorld16(uint16_t file) {
    return uint16_t((uint64_t(file) * 65536u + 65535u) / 131070u);
}

uint16_t WorldToFile16(uint16_t world) {
    const uint64_t w = std::min<uint64_t>(world, 32768u);
    return uint16_t((w * 131070u + 32768u) / 65536u);
}

int NaturalBits(SampleKind kind) {
    switch (kind) {
        case SampleKind::UInt8: return 8;
        case SampleKind::UInt16: return 16;
        case SampleKind::Float: break;
    }
    return 32;
}

PF_PixelFormat FormatForBits(int bits) {
    switch (bits) {
        case 16: return PF_PixelFormat_ARGB64;
        case 32: return PF_PixelFormat_ARGB128;
        default: return PF_PixelFormat_ARGB32;
    }
}

std::unique_ptr<host::HostWorld> ToWorld(const PixelImage& image, const ChannelMap& map,
                                         PF_PixelFormat format) {
    const ImageHeader& h = image.header;
    auto world = std::make_unique<host::HostWorld>(h.width, h.height, format);
    const float opaque = host::FullScale(format);
    const size_t channels = size_t(h.channels());
    for (int y = 0; y < h.height; ++y) {
        for (int x = 0; x < h.width; ++x) {
            const size_t base = (size_t(y) * size_t(h.width) + size_t(x)) * channels;
            float v[4];
            for (int k = 0; k < 4; ++k) {
                const int c = map.rgba[size_t(k)];
                v[k] = c >= 0 ? WorldValue(image, base + size_t(c), format) : (k == 3 ? opaque : 0.0f);
            }
            world->set(x, y, {v[3], v[0], v[1], v[2]});
        }
    }
    return world;
}

PixelImage FromWorld(const host::HostWorld& world) {
    PixelImage image;
    ImageHeader& h = image.header;
    h.width = world.width();
    h.height = world.height();
    h.originX = world.world()->origin_x;
    h.originY = world.world()->origin_y;
    h.channelNames = {"R", "G", "B", "A"};
    h.alphaChannel = 3;
    h.kind = world.format() == PF_PixelFormat_ARGB64    ? SampleKind::UInt16
             : world.format() == PF_PixelFormat_ARGB128 ? SampleKind::Float
                                                        : SampleKind::UInt8;
    image.allocate();
    size_t i = 0;
    for (int y = 0; y < h.height; ++y) {
        for (int x = 0; x < h.width; ++x) {
            const host::Channels c = world.get(x, y);
            for (float v : {c.r, c.g, c.b, c.a}) {
                switch (h.kind) {
                    case SampleKind::UInt8: image.u8[i] = uint8_t(v); break;
                    case SampleKind::UInt16: image.u16[i] = WorldToFile16(uint16_t(v)); break;
                    case SampleKind::Float: image.f32[i] = v; break;
                }
                ++i;
            }
        }
    }
    return image;
}

}  // namespace tessaroon::cli

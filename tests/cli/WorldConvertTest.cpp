// How file samples become world values and back, for every depth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cli/ToolError.h"
#include "cli/WorldConvert.h"

namespace tessaroon::cli {
namespace {

ImageHeader Header(std::vector<std::string> names, SampleKind kind, int alpha = -1) {
    ImageHeader h;
    h.width = 2;
    h.height = 1;
    h.kind = kind;
    h.channelNames = std::move(names);
    h.alphaChannel = alpha;
    return h;
}

TEST(WorldConvert16, EveryWorldValueSurvivesAFileRoundTrip) {
    for (uint32_t w = 0; w <= 32768; ++w) {
        ASSERT_EQ(FileToWorld16(WorldToFile16(uint16_t(w))), w) << w;
    }
}

TEST(WorldConvert16, RoundsToNearestWithHalvesUp) {
    struct Case {
        uint16_t file, world;
    } const toWorld[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {32767, 16384}, {65534, 32767}, {65535, 32768}};
    for (const Case& c : toWorld) EXPECT_EQ(FileToWorld16(c.file), c.world) << c.file;
    // 16384 × 65535 / 32768 is exactly 32767.5: the half goes up.
    struct Back {
        uint16_t world, file;
    } const toFile[] = {{0, 0}, {1, 2}, {16384, 32768}, {32768, 65535}, {40000, 65535}};
    for (const Back& c : toFile) EXPECT_EQ(WorldToFile16(c.world), c.file) << c.world;
    for (uint32_t f = 0; f <= 65535; ++f) {
        const double exact = double(f) * 32768.0 / 65535.0;
        ASSERT_LE(std::fabs(FileToWorld16(uint16_t(f)) - exact), 0.5) << f;
    }
}

TEST(DefaultChannelMap, MapsChannelsAsAUserExpects) {
    struct Case {
        const char* what;
        ImageHeader header;
        std::array<int, 4> rgba;
    } const cases[] = {
        {"RGBA", Header({"R", "G", "B", "A"}, SampleKind::Float, 3), {0, 1, 2, 3}},
        {"RGB: opaque", Header({"R", "G", "B"}, SampleKind::UInt8), {0, 1, 2, -1}},
        {"grey", Header({"Y"}, SampleKind::UInt16), {0, 0, 0, -1}},
        {"grey and alpha", Header({"Y", "A"}, SampleKind::UInt8, 1), {0, 0, 0, 1}},
        {"EXR order", Header({"A", "B", "G", "R"}, SampleKind::Float, 0), {3, 2, 1, 0}},
        {"two motion channels", Header({"u", "v"}, SampleKind::Float), {0, 1, -1, -1}},
        {"unnamed four", Header({"X", "Y", "Z", "W"}, SampleKind::Float), {0, 1, 2, -1}},
        {"named alpha", Header({"red", "green", "blue", "alpha"}, SampleKind::UInt8), {0, 1, 2, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultChannelMap(c.header).rgba, c.rgba) << c.what;
}

TEST(PickChannels, PicksByNameIndexOrCaseInsensitiveName) {
    const ImageHeader h = Header({"R", "G", "B", "A", "velocity.X", "velocity.Y", "Z"}, SampleKind::Float, 3);
    struct Case {
        std::vector<std::string> picks;
        std::array<int, 4> rgba;
    } const cases[] = {
        {{"velocity.X", "velocity.Y"}, {4, 5, -1, -1}},
        {{"4", "5"}, {4, 5, -1, -1}},
        {{"VELOCITY.x", "velocity.y"}, {4, 5, -1, -1}},
        {{"Z"}, {6, 6, 6, -1}},
        {{"B", "G", "R"}, {2, 1, 0, -1}},
        {{"R", "G", "B", "A"}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(PickChannels(h, c.picks, "f.exr").rgba, c.rgba);
}

TEST(PickChannels, NamesTheFileAndItsChannelsWhenAPickIsMissing) {
    const ImageHeader h = Header({"R", "G"}, SampleKind::Float);
    for (const std::vector<std::string>& picks : std::vector<std::vector<std::string>>{{"u", "v"}, {"2"}}) {
        try {
            PickChannels(h, picks, "passes/mv.exr");
            ADD_FAILURE() << "accepted " << picks[0];
        } catch (const ToolError& e) {
            const std::string m = e.what();
            EXPECT_EQ(e.exitCode(), kExitInput);
            EXPECT_NE(m.find("passes/mv.exr has no channel '" + picks[0] + "'"), std::string::npos) << m;
            EXPECT_NE(m.find("0 R, 1 G"), std::string::npos) << m;
        }
    }
}

// A file image of one pixel with the given samples.
PixelImage OnePixel(SampleKind kind, std::vector<double> samples, std::vector<std::string> names) {
    PixelImage image;
    image.header = Header(std::move(names), kind, -1);
    image.header.width = 1;
    if (image.header.channelNames.size() == 4) image.header.alphaChannel = 3;
    image.allocate();
    for (size_t i = 0; i < samples.size(); ++i) {
        if (kind == SampleKind::UInt8) image.u8[i] = uint8_t(samples[i]);
        if (kind == SampleKind::UInt16) image.u16[i] = uint16_t(samples[i]);
        if (kind == SampleKind::Float) image.f32[i] = float(samples[i]);
    }
    return image;
}

TEST(ToWorld, ConvertsEveryDepthPairing) {
    const float kNaN = std::nanf("");
    struct Case {
        const char* what;
        PixelImage image;
        int bits;
        host::Channels expect;  // a, r, g, b in world units
    } const cases[] = {
        {"8 to 8 is the bytes", OnePixel(SampleKind::UInt8, {1, 128, 255, 77}, {"R", "G", "B", "A"}), 8, {77, 1, 128, 255}},
        {"8 to 16", OnePixel(SampleKind::UInt8, {0, 128, 255, 255}, {"R", "G", "B", "A"}), 16, {32768, 0, 16448, 32768}},
        {"8 to float", OnePixel(SampleKind::UInt8, {0, 51, 255, 255}, {"R", "G", "B", "A"}), 32, {1.0f, 0.0f, 0.2f, 1.0f}},
        {"16 to 16", OnePixel(SampleKind::UInt16, {65535, 32767, 1, 0}, {"R", "G", "B", "A"}), 16, {0, 32768, 16384, 1}},
        {"16 to 8", OnePixel(SampleKind::UInt16, {65535, 32896, 128, 65535}, {"R", "G", "B", "A"}), 8, {255, 255, 128, 0}},
        {"float to float keeps all", OnePixel(SampleKind::Float, {-2.5, 7.0, 0.25, 0.5}, {"R", "G", "B", "A"}), 32, {0.5f, -2.5f, 7.0f, 0.25f}},
        {"float to 8 clamps and rounds", OnePixel(SampleKind::Float, {-1.0, 0.5, 2.0, kNaN}, {"R", "G", "B", "A"}), 8, {0, 0, 128, 255}},
        {"float to 16", OnePixel(SampleKind::Float, {1.0, 0.5, 0.00001, 1.0}, {"R", "G", "B", "A"}), 16, {32768, 32768, 16384, 0}},
        {"RGB is opaque", OnePixel(SampleKind::UInt16, {10, 20, 30}, {"R", "G", "B"}), 16, {32768, 5, 10, 15}},
        {"grey fills R = G = B", OnePixel(SampleKind::Float, {0.75}, {"Y"}), 32, {1.0f, 0.75f, 0.75f, 0.75f}},
    };
    for (const Case& c : cases) {
        const auto world = ToWorld(c.image, DefaultChannelMap(c.image.header), FormatForBits(c.bits));
        const host::Channels got = world->get(0, 0);
        EXPECT_EQ(got.a, c.expect.a) << c.what;
        EXPECT_EQ(got.r, c.expect.r) << c.what;
        EXPECT_EQ(got.g, c.expect.g) << c.what;
        EXPECT_EQ(got.b, c.expect.b) << c.what;
    }
}

TEST(FromWorld, GivesRgbaAtTheWorldsDepthAndComesBackExactly) {
    for (int bits : {8, 16, 32}) {
        const PF_PixelFormat format = FormatForBits(bits);
        host::HostWorld world(3, 2, format);
        world.setOrigin(-4, 9);
        const float full = bits == 8 ? 255.0f : bits == 16 ? 32768.0f : 1.0f;
        world.set(0, 0, {full, 0.0f, full, full / 2});
        world.set(2, 1, {0.0f, full, bits == 32 ? -3.5f : 1.0f, bits == 32 ? 1e9f : 7.0f});
        const PixelImage image = FromWorld(world);
        EXPECT_EQ(image.header.channelNames, (std::vector<std::string>{"R", "G", "B", "A"}));
        EXPECT_EQ(image.header.alphaChannel, 3);
        EXPECT_EQ(image.header.originX, -4);
        EXPECT_EQ(image.header.originY, 9);
        EXPECT_EQ(NaturalBits(image.header.kind), bits);
        const auto back = ToWorld(image, DefaultChannelMap(image.header), format);
        EXPECT_EQ(std::memcmp(back->storage().data(), world.storage().data(), world.storage().size()), 0)
            << bits << " bits";
    }
}

}  // namespace
}  // namespace tessaroon::cli

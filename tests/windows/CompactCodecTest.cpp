// The Windows tool's image codec against OpenImageIO: files each writes, the
// other reads back with every sample and the origin unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "../cli/LayeredFiles.h"
#include "../cli/TempDir.h"
#include "cli/common/ToolError.h"
#include "cli/image/ImageLayers.h"
#include "cli/image/compact/CompactCodec.h"

namespace tessaroon::testing {
namespace {

using cli::PixelImage;
using cli::SampleKind;

PixelImage Random(SampleKind kind, int channels, int originX, int originY) {
    PixelImage image;
    image.header.width = 19;
    image.header.height = 7;
    image.header.originX = originX;
    image.header.originY = originY;
    image.header.kind = kind;
    const char* names[] = {"R", "G", "B", "A"};
    image.header.channelNames.assign(names, names + channels);
    image.header.alphaChannel = channels == 4 ? 3 : -1;
    image.allocate();
    std::mt19937 rng(uint32_t(channels) * 7 + uint32_t(kind));
    std::uniform_int_distribution<int> bits(0, 65535);
    std::uniform_real_distribution<float> value(-0.5f, 3.0f);
    for (auto& v : image.u8) v = uint8_t(bits(rng));
    for (auto& v : image.u16) v = uint16_t(bits(rng));
    for (auto& v : image.f32) v = value(rng);
    return image;
}

void ExpectSame(const PixelImage& e, const PixelImage& a, bool origin) {
    EXPECT_EQ(a.header.width, e.header.width);
    EXPECT_EQ(a.header.height, e.header.height);
    if (origin) {
        EXPECT_EQ(a.header.originX, e.header.originX);
        EXPECT_EQ(a.header.originY, e.header.originY);
    }
    EXPECT_EQ(int(a.header.kind), int(e.header.kind));
    EXPECT_EQ(a.header.channelNames, e.header.channelNames);
    EXPECT_EQ(a.header.alphaChannel, e.header.alphaChannel);
    EXPECT_EQ(a.u8, e.u8);
    EXPECT_EQ(a.u16, e.u16);
    ASSERT_EQ(a.f32.size(), e.f32.size());
    // Bits, not values: a codec that rounds through half or double must not pass.
    for (size_t i = 0; i < e.f32.size(); ++i) {
        uint32_t want = 0, got = 0;
        std::memcpy(&want, &e.f32[i], 4);
        std::memcpy(&got, &a.f32[i], 4);
        ASSERT_EQ(got, want) << "float sample " << i;
    }
}

struct Case {
    const char* file;
    SampleKind kind;
    int channels;
    bool origin;  // EXR keeps the data window, PNG its offsets chunk
};

const Case kCases[] = {
    {"rgba8.png", SampleKind::UInt8, 4, true},
    {"rgb16.png", SampleKind::UInt16, 3, false},
    {"rgba16.png", SampleKind::UInt16, 4, true},
    {"rgbaf.exr", SampleKind::Float, 4, true},
    {"rgbf.exr", SampleKind::Float, 3, true},
};

class CompactCodec : public ::testing::TestWithParam<Case> {
protected:
    std::string Path(const char* prefix) { return dir / (std::string(prefix) + GetParam().file); }
    TempDir dir;
    std::unique_ptr<cli::ImageCodec> compact = cli::MakeCompactCodec();
    std::unique_ptr<cli::ImageCodec> oiio = cli::MakeImageCodec();
};

TEST_P(CompactCodec, WritesWhatOpenImageIoReads) {
    const Case& c = GetParam();
    const PixelImage image = Random(c.kind, c.channels, c.origin ? -3 : 0, c.origin ? 5 : 0);
    const std::string path = Path("compact-");
    ASSERT_EQ(compact->WriteProblem(path), "");
    compact->Write(image, path, path);
    ExpectSame(image, oiio->Read(path), c.origin);
}

TEST_P(CompactCodec, ReadsWhatOpenImageIoWrites) {
    const Case& c = GetParam();
    const PixelImage image = Random(c.kind, c.channels, c.origin ? 4 : 0, c.origin ? -2 : 0);
    const std::string path = Path("oiio-");
    oiio->Write(image, path, path);
    ExpectSame(image, compact->Read(path), c.origin);
}

INSTANTIATE_TEST_SUITE_P(Formats, CompactCodec, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name = param.param.file;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

// PNG holds no floats: both codecs store them in 8 bits, and must agree on
// every byte, the floats beside each half step included (0.7f is one).
TEST(CompactCodecFiles, StoresFloatsInEightBitPngsAsOpenImageIoDoes) {
    std::vector<float> values = {0.0f, 1.0f, 0.7f, -0.5f, 2.0f, std::nanf(""),
                                 std::numeric_limits<float>::infinity()};
    for (int k = 0; k < 255; ++k) {
        const float half = (float(k) + 0.5f) / 255.0f;
        for (float v = std::nextafter(std::nextafter(half, 0.0f), 0.0f);
             v <= std::nextafter(std::nextafter(half, 1.0f), 1.0f); v = std::nextafter(v, 1.0f)) {
            values.push_back(v);
        }
    }
    PixelImage image;
    image.header.width = int(values.size());
    image.header.height = 1;
    image.header.kind = SampleKind::Float;
    image.header.channelNames = {"Y"};
    image.f32 = values;
    TempDir dir;
    const std::string compactPath = dir / "compact.png";
    const std::string oiioPath = dir / "oiio.png";
    cli::MakeCompactCodec()->Write(image, compactPath, compactPath);
    cli::MakeImageCodec()->Write(image, oiioPath, oiioPath);
    const PixelImage compact = cli::MakeImageCodec()->Read(compactPath);
    const PixelImage oiio = cli::MakeImageCodec()->Read(oiioPath);
    ASSERT_EQ(oiio.u8.size(), values.size());
    ASSERT_EQ(compact.u8.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(compact.u8[i], oiio.u8[i]) << "float " << values[i];
    }
}

TEST(CompactCodecFiles, OtherFormatsAreRefusedWithTheReason) {
    auto codec = cli::MakeCompactCodec();
    EXPECT_NE(codec->WriteProblem("out.tif"), "");
    TempDir dir;
    const std::string path = dir / "not-an-image.exr";
    std::ofstream(path) << "plain text";
    try {
        codec->Read(path);
        ADD_FAILURE() << "a text file was read as an image";
    } catch (const cli::ToolError& e) {
        EXPECT_EQ(e.exitCode(), cli::kExitInput);
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

void SpoilTheEnd(const std::string& path) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(-8, std::ios::end);
    file.write("\xff\xff\xff\xff\xff\xff\xff\xff", 8);
}

// Files whose headers are sound and whose compressed pixels are not: the
// readers give up on them without freeing anything twice. Zeros, so that
// the writers keep the zip streams, whose end is then spoilt: in a
// multi-part file that is the last part's, after the first decoded.
TEST(CompactCodecFiles, DamagedPixelDataIsAnInputError) {
    TempDir dir;
    const std::string path = dir / "damaged.exr";
    const std::string multi = dir / "damaged-multi.exr";
    PixelImage zeros = Random(SampleKind::Float, 4, 0, 0);
    std::fill(zeros.f32.begin(), zeros.f32.end(), 0.0f);
    cli::MakeImageCodec({"zip"})->Write(zeros, path, path);
    WriteExrParts(multi, {{"rgba", zeros}, {"more", zeros}});
    SpoilTheEnd(path);
    SpoilTheEnd(multi);
    // The file as one image, and its parts as layers are read.
    const std::unique_ptr<cli::ImageCodec> compact = cli::MakeCompactCodec();
    const std::pair<std::string, std::function<void()>> reads[] = {
        {path, [&] { compact->Read(path); }},
        {path, [&] { compact->ReadPartChannels(path, 0, 0, 4); }},
        {multi, [&] { compact->ReadPartChannels(multi, 0, 0, 4); }},
        {multi, [&] { compact->ReadPartChannels(multi, 1, 0, 4); }},
    };
    for (const auto& [file, read] : reads) {
        try {
            read();
            ADD_FAILURE() << "damaged pixel data were read from " << file;
        } catch (const cli::ToolError& e) {
            EXPECT_EQ(e.exitCode(), cli::kExitInput);
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
}

// A 20000 x 20000 grey PNG in 68 bytes: its header, one short IDAT chunk and
// the end. Decoding would first take 400 MB, and a world then 6.4 GB.
constexpr uint8_t kHugePng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x4e, 0x20, 0x00, 0x00, 0x4e, 0x20, 0x08, 0x00, 0x00, 0x00, 0x00, 0xc6,
    0x1b, 0x19, 0xe5, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60,
    0x40, 0x05, 0x00, 0x00, 0x10, 0x00, 0x01, 0x39, 0xbd, 0x8f, 0x65, 0x00, 0x00, 0x00, 0x00,
    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// A one-pixel EXR whose data window is stretched to 20000 x 20000.
std::vector<char> HugeExr(const TempDir& dir) {
    const std::string small = dir / "small.exr";
    cli::MakeCompactCodec()->Write(Random(SampleKind::Float, 4, 0, 0), small, small);
    std::ifstream in(small, std::ios::binary);
    std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    const std::string tag("dataWindow\0box2i\0", 17);
    const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    EXPECT_NE(at, bytes.end());
    if (at == bytes.end()) return {};
    const int32_t window[4] = {0, 0, 19999, 19999};
    std::memcpy(&*(at + std::ptrdiff_t(tag.size()) + 4), window, sizeof(window));
    return bytes;
}

// Renderers' files: a Blender multi-layer frame and a multi-part file with
// half and float parts. Both codecs list the same parts and layers and read
// every layer to the same bits.
TEST(CompactCodecFiles, ReadsTheLayersAndPartsOpenImageIoReads) {
    TempDir dir;
    const std::string multi = dir / "multi.exr";
    auto ramp = [](size_t p, size_t c) { return float(p) * 0.25f - float(c) * 3.5f; };
    WriteExrParts(multi, {{"rgba", FloatImage(9, 5, {"R", "G", "B", "A"}, ramp)},
                          {"depth", FloatImage(9, 5, {"depth.Z"}, ramp), true},
                          {"aovs", FloatImage(9, 5, {"motion.u", "motion.v", "N.X", "N.Y", "N.Z"}, ramp)}});
    auto compact = cli::MakeCompactCodec();
    auto oiio = cli::MakeImageCodec();
    for (const std::string& path : {std::string(TESSAROON_TEST_DATA) + "/crossing/blender_multilayer.exr", multi}) {
        SCOPED_TRACE(path);
        const std::vector<cli::ImagePart> expected = oiio->ReadParts(path);
        const std::vector<cli::ImagePart> actual = compact->ReadParts(path);
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t p = 0; p < expected.size(); ++p) {
            EXPECT_EQ(actual[p].name, expected[p].name);
            EXPECT_EQ(actual[p].header.width, expected[p].header.width);
            EXPECT_EQ(actual[p].header.height, expected[p].header.height);
        }
        const std::vector<cli::FileLayer> layers = cli::ListLayers(expected);
        ASSERT_EQ(cli::ListLayers(actual).size(), layers.size());
        for (const cli::FileLayer& l : layers) {
            const std::string name = l.name.empty() ? expected[size_t(l.part)].name : l.name;
            SCOPED_TRACE(name);
            ExpectSame(cli::ReadLayer(*oiio, path, name), cli::ReadLayer(*compact, path, name), true);
        }
    }
}

TEST(CodecLimits, FilesTooLargeForAWorldAreRefusedFromTheirHeader) {
    TempDir dir;
    const std::string png = dir / "huge.png";
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(kHugePng), sizeof(kHugePng));
    const std::string exr = dir / "huge.exr";
    const std::vector<char> exrBytes = HugeExr(dir);
    std::ofstream(exr, std::ios::binary).write(exrBytes.data(), std::streamsize(exrBytes.size()));
    const struct {
        const char* codecName;
        std::unique_ptr<cli::ImageCodec> codec;
        std::string path;
        const char* reason;
    } cases[] = {
        {"compact", cli::MakeCompactCodec(), png, " is too large (20000x20000)"},
        // Its header claims more pixels than its bytes can hold: refused before that.
        {"compact", cli::MakeCompactCodec(), exr, "its header claims 20000x20000 pixels"},
        {"OpenImageIO", cli::MakeImageCodec(), png, " is too large (20000x20000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codecName) + " " + c.path);
        for (bool header : {true, false}) {
            try {
                if (header) {
                    c.codec->ReadHeader(c.path);
                } else {
                    c.codec->Read(c.path);
                }
                ADD_FAILURE() << "read " << (header ? "its header" : "it");
            } catch (const cli::ToolError& e) {
                EXPECT_EQ(e.exitCode(), cli::kExitInput);
                EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace tessaroon::testing

// The OpenImageIO file layer: exact samples in and out, alpha never
// premultiplied, failures that name the file.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>

#include "TempDir.h"
#include "cli/common/ToolError.h"
#include "cli/image/ImageCodec.h"
#include "cli/platform/SignalCancel.h"

namespace tessaroon::cli {
namespace {

using testing::TempDir;

// ---- A PNG written by hand, so that reading is checked against bytes no
// library produced: stored (uncompressed) deflate, filter 0 on every row.

uint32_t Crc32(const std::vector<uint8_t>& bytes, size_t from) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Byte by byte: GCC 12 misjudges bounds of vector::insert into fresh vectors.
void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) out.push_back(b);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    Put32(png, uint32_t(data.size()));
    const size_t start = png.size();
    for (int i = 0; i < 4; ++i) png.push_back(uint8_t(type[i]));
    Append(png, data);
    std::vector<uint8_t> crcInput(png.begin() + long(start), png.end());
    Put32(png, Crc32(crcInput, 0));
}

// RGBA samples row by row; `bits` 8 or 16 (big-endian in the file).
std::vector<uint8_t> HandMadePng(int w, int h, int bits, const std::vector<uint16_t>& rgba) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int i = 0; i < w * 4; ++i) {
            const uint16_t v = rgba[size_t(y * w * 4 + i)];
            if (bits == 16) raw.push_back(uint8_t(v >> 8));
            raw.push_back(uint8_t(v));
        }
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    std::vector<uint8_t> z{0x78, 0x01, 0x01, uint8_t(raw.size()), uint8_t(raw.size() >> 8),
                           uint8_t(~raw.size()), uint8_t(~raw.size() >> 8)};
    Append(z, raw);
    Put32(z, (b << 16) | a);
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, uint32_t(w));
    Put32(ihdr, uint32_t(h));
    Append(ihdr, {uint8_t(bits), 6, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

TEST(ImageCodec, ReadsPngSamplesAsStoredWithoutPremultiplying) {
    TempDir dir;
    // Half-transparent and fully transparent pixels with bright colour: a
    // premultiplying reader would scale or zero these.
    const std::vector<uint16_t> eight{200, 100, 50, 128, 255, 255, 255, 0, 1, 2, 3, 255};
    const std::vector<uint16_t> sixteen{65535, 40000, 1, 32768, 12345, 54321, 7, 0, 0, 1, 2, 65535};
    struct Case {
        int bits;
        const std::vector<uint16_t>* samples;
    } const cases[] = {{8, &eight}, {16, &sixteen}};
    const auto codec = MakeImageCodec();
    for (const Case& c : cases) {
        const std::string path = dir / ("hand" + std::to_string(c.bits) + ".png");
        WriteBytes(path, HandMadePng(3, 1, c.bits, *c.samples));
        const PixelImage image = codec->Read(path);
        EXPECT_EQ(image.header.kind, c.bits == 8 ? SampleKind::UInt8 : SampleKind::UInt16);
        ASSERT_EQ(image.header.channels(), 4);
        EXPECT_EQ(image.header.alphaChannel, 3);
        for (size_t i = 0; i < c.samples->size(); ++i) {
            const uint16_t got = c.bits == 8 ? image.u8[i] : image.u16[i];
            EXPECT_EQ(got, (*c.samples)[i]) << c.bits << "-bit sample " << i;
        }
    }
}

PixelImage Sample(SampleKind kind, int w, int h) {
    PixelImage image;
    image.header.width = w;
    image.header.height = h;
    image.header.kind = kind;
    image.header.channelNames = {"R", "G", "B", "A"};
    image.header.alphaChannel = 3;
    image.allocate();
    for (size_t i = 0; i < image.sampleCount(); ++i) {
        // Alpha cycles through 0, partial and full against bright colour.
        const bool alpha = i % 4 == 3;
        const size_t pixel = i / 4;
        if (kind == SampleKind::UInt8) image.u8[i] = uint8_t(alpha ? (pixel * 85) % 256 : 255 - i % 200);
        if (kind == SampleKind::UInt16) image.u16[i] = uint16_t(alpha ? (pixel * 21845) % 65536 : 65535 - i * 997);
        if (kind == SampleKind::Float) image.f32[i] = alpha ? float(pixel % 3) * 0.5f : float(i) * 0.37f - 3.0f;
    }
    return image;
}

// The value of an OpenEXR file's "compression" header attribute, or -1.
int ExrCompression(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string attribute("compression\0compression\0\1\0\0\0", 28);
    const size_t at = bytes.find(attribute);
    return at == std::string::npos || at + 28 >= bytes.size() ? -1 : bytes[at + 28];
}

// Every compression a render may ask for keeps every float bit, and is the
// one the file holds (the format numbers them in the order listed).
TEST(ImageCodec, EveryExrCompressionIsLosslessAndRecorded) {
    TempDir dir;
    const PixelImage image = Sample(SampleKind::Float, 37, 19);
    for (int number = 0; number < int(std::size(kExrCompressions)); ++number) {
        const std::string compression = kExrCompressions[number];
        SCOPED_TRACE(compression);
        const std::string path = dir / (compression + ".exr");
        MakeImageCodec({compression})->Write(image, path, path);
        const PixelImage back = MakeImageCodec()->Read(path);
        ASSERT_EQ(back.f32.size(), image.f32.size());
        EXPECT_EQ(std::memcmp(back.f32.data(), image.f32.data(), image.f32.size() * 4), 0);
        EXPECT_EQ(ExrCompression(path), number);
    }
    const std::string fallback = dir / "default.exr";
    MakeImageCodec()->Write(image, fallback, fallback);
    EXPECT_EQ(ExrCompression(fallback), 3) << "zip stays the default";
}

// A signal while a large file decodes: the read stops and says it was
// cancelled, instead of holding the run until the last scan line (and never
// hands over part of an image as whole).
TEST(ImageCodec, ACancelStopsAReadAndIsNoImage) {
    TempDir dir;
    const PixelImage image = Sample(SampleKind::Float, 64, 600);
    const std::string path = dir / "tall.exr";
    MakeImageCodec()->Write(image, path, path);
    {
        SignalCancel run;
        RequestCancel(SIGTERM);
        EXPECT_THROW(MakeImageCodec()->Read(path), Cancelled);
        EXPECT_THROW(MakeImageCodec()->ReadPartChannels(path, 0, 1, 2), Cancelled);
    }
    // The request ends with its run.
    EXPECT_EQ(MakeImageCodec()->Read(path).f32, image.f32);
}

TEST(ImageCodec, WritesAndReadsBackEverySampleExactly) {
    TempDir dir;
    const auto codec = MakeImageCodec();
    struct Case {
        const char* name;
        SampleKind kind;
    } const cases[] = {
        {"a.png", SampleKind::UInt8},  {"b.png", SampleKind::UInt16}, {"c.tif", SampleKind::UInt8},
        {"d.tif", SampleKind::UInt16}, {"e.tif", SampleKind::Float},  {"f.exr", SampleKind::Float},
    };
    for (const Case& c : cases) {
        const PixelImage image = Sample(c.kind, 5, 3);
        codec->Write(image, dir / c.name, dir / c.name);
        const PixelImage back = codec->Read(dir / c.name);
        EXPECT_EQ(back.header.kind, c.kind) << c.name;
        EXPECT_EQ(back.header.width, 5);
        EXPECT_EQ(back.header.height, 3);
        EXPECT_EQ(back.header.alphaChannel, 3) << c.name;
        EXPECT_EQ(back.u8, image.u8) << c.name;
        EXPECT_EQ(back.u16, image.u16) << c.name;
        EXPECT_EQ(back.f32, image.f32) << c.name;
    }
}

TEST(ImageCodec, KeepsTheOriginWhereTheFormatCan) {
    TempDir dir;
    const auto codec = MakeImageCodec();
    PixelImage image = Sample(SampleKind::Float, 4, 2);
    image.header.originX = 12;
    image.header.originY = -3;
    codec->Write(image, dir / "o.exr", dir / "o.exr");
    const ImageHeader h = codec->ReadHeader(dir / "o.exr");
    EXPECT_EQ(h.originX, 12);
    EXPECT_EQ(h.originY, -3);
}

TEST(ImageCodec, FormatsWithoutAlphaGetTheColourChannels) {
    TempDir dir;
    const auto codec = MakeImageCodec();
    codec->Write(Sample(SampleKind::UInt8, 4, 4), dir / "t.tmp", dir / "t.jpg");
    const ImageHeader h = codec->ReadHeader(dir / "t.tmp");
    EXPECT_EQ(h.channels(), 3);
    EXPECT_EQ(h.alphaChannel, -1);
}

TEST(ImageCodec, ReadFailuresNameTheFile) {
    TempDir dir;
    std::ofstream(dir / "garbage.exr") << "not an image at all";
    std::ofstream(dir / "empty.png");
    std::filesystem::create_directory(dir / "folder.png");
    struct Case {
        std::string path;
        const char* message;
    } const cases[] = {
        {dir / "missing.exr", "no such file"},
        {dir / "garbage.exr", "cannot read"},
        {dir / "empty.png", "cannot read"},
        {dir / "folder.png", "it is a directory"},
    };
    const auto codec = MakeImageCodec();
    for (const Case& c : cases) {
        for (bool headerOnly : {true, false}) {
            try {
                if (headerOnly) {
                    codec->ReadHeader(c.path);
                } else {
                    codec->Read(c.path);
                }
                ADD_FAILURE() << "read " << c.path;
            } catch (const ToolError& e) {
                const std::string m = e.what();
                EXPECT_EQ(e.exitCode(), kExitInput);
                EXPECT_NE(m.find(c.path), std::string::npos) << m;
                EXPECT_NE(m.find(c.message), std::string::npos) << m;
            }
        }
    }
}

TEST(ImageCodec, UnknownOutputFormatsAreNamed) {
    TempDir dir;
    const auto codec = MakeImageCodec();
    EXPECT_EQ(codec->WriteProblem(dir / "fine.exr"), "");
    EXPECT_NE(codec->WriteProblem(dir / "out.nosuchformat"), "");
    try {
        codec->Write(Sample(SampleKind::UInt8, 2, 2), dir / "x", dir / "out.nosuchformat");
        FAIL() << "wrote an unknown format";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.exitCode(), kExitOutput);
        EXPECT_NE(std::string(e.what()).find("out.nosuchformat"), std::string::npos);
    }
}

}  // namespace
}  // namespace tessaroon::cli

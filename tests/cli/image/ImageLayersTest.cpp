// Layers of multi-layer and multi-part files: how they are named on the
// command line, listed and chosen.
#include <gtest/gtest.h>

#include "cli/common/ToolError.h"
#include "cli/image/ImageLayers.h"

#include <utility>

namespace tessaroon::cli {
namespace {

TEST(SplitLayerSpec, SplitsAfterTheExrNameOnly) {
    struct Case {
        const char* text;
        const char* file;
        const char* layer;
    } const cases[] = {
        {"shot.exr:ViewLayer.Combined", "shot.exr", "ViewLayer.Combined"},
        {"shot.%04d.EXR:depth", "shot.%04d.EXR", "depth"},
        {"C:\\shots\\a.exr:ViewLayer.Depth", "C:\\shots\\a.exr", "ViewLayer.Depth"},
        {"C:\\shots\\a.exr", "C:\\shots\\a.exr", ""},
        {"C:/shots/a.exr", "C:/shots/a.exr", ""},
        {"odd.exr:dir/b.exr:rgba", "odd.exr:dir/b.exr", "rgba"},  // a layer never holds a slash
        {"shot.exr:", "shot.exr:", ""},
        {"notes.png:layer", "notes.png:layer", ""},  // only OpenEXR files have layers
        {"a.exr:part:with:colons", "a.exr", "part:with:colons"},
    };
    for (const Case& c : cases) {
        const LayerSpec s = SplitLayerSpec(c.text);
        EXPECT_EQ(s.file, c.file) << c.text;
        EXPECT_EQ(s.layer, c.layer) << c.text;
    }
}

ImagePart Part(std::string name, std::vector<std::string> channels) {
    ImagePart p;
    p.name = std::move(name);
    p.header.width = 2;
    p.header.height = 2;
    p.header.kind = SampleKind::Float;
    p.header.channelNames = std::move(channels);
    return p;
}

// As a renderer writes them: a multi-layer first part in the file's
// alphabetical order, then a part of unprefixed channels and a part that
// cannot be read.
std::vector<ImagePart> Parts() {
    std::vector<ImagePart> parts{
        Part("main", {"VL.Combined.A", "VL.Combined.B", "VL.Combined.G", "VL.Combined.R", "VL.Depth.Z",
                      "VL.Vector.W", "VL.Vector.X", "VL.Vector.Y", "VL.Vector.Z"}),
        Part("crypto", {"A", "B", "G", "R", "id"}),
        Part("deep", {}),
    };
    parts[2].problem = "it holds deep data";
    return parts;
}

TEST(ChooseLayer, ByChannelPrefixOrPartNameWithChannelsInTheirUsualOrder) {
    const std::vector<ImagePart> parts = Parts();
    struct Case {
        const char* layer;
        int part;
        std::vector<int> channels;
        std::vector<std::string> names;
    } const cases[] = {
        {"VL.Combined", 0, {3, 2, 1, 0}, {"R", "G", "B", "A"}},
        {"VL.Vector", 0, {6, 7, 8, 5}, {"X", "Y", "Z", "W"}},
        {"VL.Depth", 0, {4}, {"Z"}},
        {"crypto", 1, {3, 2, 1, 0, 4}, {"R", "G", "B", "A", "id"}},
        // A whole part of prefixed channels keeps their names, by name.
        {"main", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8},
         {"VL.Combined.A", "VL.Combined.B", "VL.Combined.G", "VL.Combined.R", "VL.Depth.Z", "VL.Vector.W",
          "VL.Vector.X", "VL.Vector.Y", "VL.Vector.Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        const FileLayer l = ChooseLayer(parts, c.layer, "f.exr");
        EXPECT_EQ(l.part, c.part);
        EXPECT_EQ(l.channels, c.channels);
        EXPECT_EQ(l.shortNames, c.names);
    }
}

TEST(ChooseLayer, AMissingLayerNamesTheLayersThereAre) {
    try {
        ChooseLayer(Parts(), "VL.Vectors", "shot.exr");
        FAIL() << "found a layer that is not there";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.exitCode(), kExitInput);
        EXPECT_EQ(std::string(e.what()),
                  "shot.exr has no layer or part named 'VL.Vectors'; its layers: VL.Combined (R, G, B, A), "
                  "VL.Depth (Z), VL.Vector (X, Y, Z, W), (no prefix) (R, G, B, A, id); its parts: main, "
                  "crypto, deep");
    }
    try {
        ChooseLayer(Parts(), "deep", "shot.exr");
        FAIL() << "chose a part that cannot be read";
    } catch (const ToolError& e) {
        EXPECT_NE(std::string(e.what()).find("it holds deep data"), std::string::npos) << e.what();
    }
}

TEST(ChooseLayer, RefusesALayerSplitOverTwoParts) {
    const std::vector<ImagePart> parts{Part("a", {"P.R"}), Part("b", {"P.G"})};
    EXPECT_THROW(ChooseLayer(parts, "P", "f.exr"), ToolError);
}

// Reads that would decode channels the layer does not hold are what made a
// two-channel layer around a thousand others take minutes: each run of
// neighbouring channels is read alone, and the samples land where they belong.
TEST(ReadLayer, ReadsOnlyTheRunsOfTheLayersOwnChannels) {
    class CountingCodec final : public ImageCodec {
    public:
        explicit CountingCodec(ImagePart part) : part_(std::move(part)) {}
        ImageHeader ReadHeader(const std::string&) override { return part_.header; }
        PixelImage Read(const std::string&) override { return {}; }
        std::vector<ImagePart> ReadParts(const std::string&) override { return {part_}; }
        PixelImage ReadPartChannels(const std::string&, int, int first, int count) override {
            reads.emplace_back(first, count);
            PixelImage image;
            image.header = part_.header;
            image.header.channelNames.assign(part_.header.channelNames.begin() + first,
                                             part_.header.channelNames.begin() + first + count);
            image.allocate();
            for (size_t i = 0; i < image.f32.size(); ++i) image.f32[i] = float(first + int(i) % count);
            return image;
        }
        std::string WriteProblem(const std::string&) override { return ""; }
        void Write(const PixelImage&, const std::string&, const std::string&) override {}
        std::vector<std::pair<int, int>> reads;

    private:
        ImagePart part_;
    };
    std::vector<std::string> names{"P.G"};
    for (int i = 0; i < 1000; ++i) names.push_back("Q.c" + std::to_string(i));
    names.push_back("P.R");
    names.push_back("P.Z");
    CountingCodec codec(Part("", names));
    const PixelImage image = ReadLayer(codec, "f.exr", "P");
    EXPECT_EQ(codec.reads, (std::vector<std::pair<int, int>>{{0, 1}, {1001, 2}}));
    ASSERT_EQ(image.header.channelNames, (std::vector<std::string>{"R", "G", "Z"}));
    EXPECT_EQ(image.f32[0], 1001.0f);  // R
    EXPECT_EQ(image.f32[1], 0.0f);     // G
    EXPECT_EQ(image.f32[2], 1002.0f);  // Z
}

}  // namespace
}  // namespace tessaroon::cli

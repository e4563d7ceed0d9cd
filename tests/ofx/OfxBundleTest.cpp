// The OpenFX bundle through the host-support driver against the tool: the
// crossing sample, both models, 8, 16 and 32-bit, rendered whole and in
// tiles (each tile given only the inputs it asks for), equal bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/image/ImageCodec.h"
#include "cli/image/ImageFiles.h"
#include "cli/image/ImageLayers.h"
#include "cli/image/SampleTraits.h"
#include "common/ParamsTable.h"
#include "integration/RunCommand.h"

namespace tessaroon::testing {
namespace {

namespace fs = std::filesystem;
using cli::PixelImage;
using cli::SampleKind;

const std::string kSample = TESSAROON_SAMPLE_DIR;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The sample's passes at a depth: float as they are; 8 and 16-bit with the
// vectors centred on one half, a half being 128 px (the normalised mapping).
struct Passes {
    std::string source, vectors, depth;
    std::vector<std::string> settings;
};

class OfxBundleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        work_ = fs::temp_directory_path() / ("tessaroon-ofx-" + std::to_string(::getpid()));
        fs::create_directories(work_);
        codec_ = cli::MakeImageCodec({}).release();
    }
    static void TearDownTestSuite() {
        delete codec_;
        std::error_code ec;
        fs::remove_all(work_, ec);
    }

    static std::string Made(const std::string& name) { return (work_ / name).string(); }

    // `image` with every sample on the scale of `kind`, the vectors first
    // centred when asked.
    static std::string Write(const std::string& from, const std::string& name, SampleKind kind, bool centred) {
        PixelImage in = codec_->Read(kSample + "/" + from);
        PixelImage out;
        out.header = in.header;
        out.header.kind = kind;
        out.header.text.clear();
        out.allocate();
        const cli::SampleScale to = cli::TraitsOf(kind).file;
        cli::WithSamples(out, [&](auto& samples) {
            for (size_t i = 0; i < samples.size(); ++i) {
                float v = in.f32[i];
                if (centred && i % size_t(in.header.channels()) < 2) v = v / 256.0f + 0.5f;
                samples[i] = static_cast<std::decay_t<decltype(samples[i])>>(cli::Rescale(v, cli::kFloatScale, to));
            }
        });
        const std::string path = Made(name);
        cli::SaveImage(*codec_, out, path);
        return path;
    }

    static Passes PassesAt(int bits, bool raw) {
        if (bits == 32 && raw) {
            return {kSample + "/beauty.exr", kSample + "/vectors.exr", kSample + "/depth.exr",
                    {"Vector Channel Mapping=Raw Vectors (Float)", "Blur Multiplier=1"}};
        }
        const SampleKind kind = bits == 8 ? SampleKind::UInt8 : bits == 16 ? SampleKind::UInt16 : SampleKind::Float;
        const std::string ext = bits == 32 ? ".exr" : ".png", tag = std::to_string(bits);
        return {Write("beauty.exr", "beauty" + tag + ext, kind, false),
                Write("vectors.exr", "vectors" + tag + ext, kind, true),
                Write("depth.exr", "depth" + tag + ext, kind, false),
                {"Vector Max Displacement=128", "Blur Multiplier=1"}};
    }

    static PixelImage Run(const std::string& program, const std::string& args, const std::string& out) {
        int status = -1;
        const std::string said = Shell(program + " " + args + " -o " + Quoted(out) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << said;
        return codec_->Read(out);
    }

    static inline fs::path work_;
    static inline cli::ImageCodec* codec_ = nullptr;
};

void ExpectSamePixels(const PixelImage& a, const PixelImage& b) {
    ASSERT_EQ(a.header.width, b.header.width);
    ASSERT_EQ(a.header.height, b.header.height);
    ASSERT_EQ(a.header.kind, b.header.kind);
    EXPECT_TRUE(a.u8 == b.u8 && a.u16 == b.u16);
    // Bit for bit: NaNs and signed zeros too.
    ASSERT_EQ(a.f32.size(), b.f32.size());
    EXPECT_TRUE(a.f32.empty() || std::memcmp(a.f32.data(), b.f32.data(), a.f32.size() * sizeof(float)) == 0);
}

TEST_F(OfxBundleTest, FramesEqualTheToolWholeAndInTilesAtEveryDepth) {
    const struct {
        int bits;
        bool raw;  // raw vectors: the effect reads whole inputs; else only around each tile
    } depths[] = {{8, false}, {16, false}, {32, false}, {32, true}};
    for (const auto& d : depths) {
        const Passes p = PassesAt(d.bits, d.raw);
        for (const char* model : {"Smear", "Shutter"}) {
            SCOPED_TRACE(std::to_string(d.bits) + "-bit, " + (d.raw ? "raw" : "normalised") + " vectors, " + model);
            std::string sets = " --set " + Quoted(std::string("Blur Model=") + model);
            for (const std::string& s : p.settings) sets += " --set " + Quoted(s);
            const std::string inputs = Quoted(p.source) + " --vectors " + Quoted(p.vectors) + " --depth " +
                                       Quoted(p.depth) + " --bits " + std::to_string(d.bits) + sets;
            const std::string ext = d.bits == 32 ? ".exr" : ".png";
            const PixelImage tool = Run(TESSAROON_TOOL_PATH " render", inputs + " --colorspace-out linear",
                                        Made(std::string("tool") + ext));
            for (const char* tiles : {"1x1", "2x2", "3x2"}) {
                SCOPED_TRACE(std::string("tiles ") + tiles);
                const PixelImage ofx = Run(TESSAROON_OFX_DRIVER_PATH " " TESSAROON_OFX_PLUGIN_DIR,
                                           inputs + " --tiles " + tiles, Made(std::string("ofx") + ext));
                ExpectSamePixels(ofx, tool);
            }
        }
    }
}

// The controls as the module's table declares them, shown ones only, in its
// order: label, type, default (popups from 0), range, and greying by the
// same rules: depth controls without a depth input, the Smear's under the
// Shutter model.
std::string ExpectedControls(bool depth, bool smear) {
    std::string out = "Controls\tOfxParamTypePage\tenabled\n";
    for (size_t i = 0; i < std::size(kParamTable); ++i) {
        const ParamSpec& p = kParamTable[i];
        const auto index = ParamIndex(i + 1);
        if (p.type == PF_Param_LAYER || p.type == PF_Param_GROUP_END || (p.uiFlags & kParamHidden) != 0) continue;
        bool enabled = true;
        for (ParamIndex d : kDepthControls) enabled = enabled && (d != index || depth);
        for (ParamIndex m : kSmearControls) enabled = enabled && (m != index || smear);
        char values[128] = "";
        std::string type;
        switch (p.type) {
            case PF_Param_FLOAT_SLIDER:
                type = "OfxParamTypeDouble";
                std::snprintf(values, sizeof(values), "\t%.17g\t%.17g\t%.17g", p.dephault, p.validMin, p.validMax);
                break;
            case PF_Param_POPUP:
                type = "OfxParamTypeChoice";
                std::snprintf(values, sizeof(values), "\t%d", int(p.dephault) - 1);
                break;
            case PF_Param_CHECKBOX:
                type = "OfxParamTypeBoolean";
                std::snprintf(values, sizeof(values), "\t%d", int(p.dephault));
                break;
            default: type = "OfxParamTypeGroup";
        }
        out += std::string(p.name) + "\t" + type + values + "\t" + (enabled ? "enabled" : "greyed");
        if (p.type == PF_Param_POPUP) out += std::string("\t") + p.choices;
        out += "\n";
    }
    return out;
}

TEST_F(OfxBundleTest, ControlsAreTheModulesWithItsGreying) {
    const std::string source = Quoted(kSample + "/beauty.exr"), depth = " --depth " + Quoted(kSample + "/depth.exr");
    const struct {
        bool depth;
        const char* model;
    } cases[] = {{true, "Smear"}, {false, "Smear"}, {true, "Shutter"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.depth ? "a depth input, " : "no depth input, ") + c.model);
        int status = -1;
        const std::string listed = Shell(TESSAROON_OFX_DRIVER_PATH " " TESSAROON_OFX_PLUGIN_DIR " " + source +
                                             (c.depth ? depth : "") + " --set " +
                                             Quoted(std::string("Blur Model=") + c.model) + " --describe yes",
                                         &status);
        ASSERT_EQ(status, 0) << listed;
        // The listing shows the model as set; the table its default.
        std::string expected = ExpectedControls(c.depth, std::string(c.model) == "Smear");
        EXPECT_EQ(listed, expected);
    }
}

// In the Filter context the vectors may be left unconnected, as the tool may
// leave them out: the frame is the effect's tinted stand-in either way.
TEST_F(OfxBundleTest, TheFilterContextTakesASourceAlone) {
    const std::string source = Quoted(kSample + "/beauty.exr");
    const PixelImage tool = Run(TESSAROON_TOOL_PATH " render", source + " --colorspace-out linear", Made("tool-alone.exr"));
    const PixelImage ofx = Run(TESSAROON_OFX_DRIVER_PATH " " TESSAROON_OFX_PLUGIN_DIR,
                               source + " --context filter", Made("ofx-alone.exr"));
    ExpectSamePixels(ofx, tool);
}

}  // namespace
}  // namespace tessaroon::testing

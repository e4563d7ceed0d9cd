// The Windows tool and module under Wine against this build's tool: the same
// PiPL, the same demo files and the same rendered frames, byte for byte in 8
// and 16 bits and bit for bit in float, a GPU request included. One Wine
// prefix, in a temporary folder of the build tree, serves every case.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <cstring>
#include <random>
#include <sstream>

#include "../cli/LayeredFiles.h"
#include "cli/image/ImageCodec.h"
#include "golden/GoldenCases.h"
#include "golden/GoldenTable.h"
#include "windows/WindowsPaths.h"

namespace tessaroon::testing {
namespace {

namespace fs = std::filesystem;
using cli::PixelImage;

std::string gPrefix;  // empty: Wine or the cross build is missing
std::string gWhyNot;
std::string gWork;

class WineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        gWhyNot = MissingCrossBuild();
        if (gWhyNot.empty() && !HasProgram("wine")) gWhyNot = "wine is not installed";
        if (!gWhyNot.empty()) return;
        std::string dir = std::string(TESSAROON_WINE_WORK) + "/wine-XXXXXX";
        fs::create_directories(TESSAROON_WINE_WORK);
        if (mkdtemp(dir.data()) == nullptr) {
            gWhyNot = "cannot create a Wine prefix folder under " TESSAROON_WINE_WORK;
            return;
        }
        gWork = dir;
        gPrefix = dir + "/prefix";
    }
    void TearDown() override {
        if (gPrefix.empty()) return;
        Shell("WINEPREFIX='" + gPrefix + "' wineserver -k 2>/dev/null");
        std::error_code ec;
        fs::remove_all(gWork, ec);
    }
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WineEnvironment);

// Runs in `dir`, headless, quiet, without Wine's installers for .NET and HTML.
int RunWine(const std::string& dir, const std::string& args, std::string* out = nullptr,
            const std::string& program = WindowsTool()) {
    int status = -1;
    const std::string text = Shell("cd '" + dir + "' && env -u DISPLAY WINEPREFIX='" + gPrefix +
                                   "' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' wine '" +
                                   program + "' " + args + " 2>&1", &status);
    if (out != nullptr) *out = text;
    if (status != 0) ADD_FAILURE() << "wine " << program << " " << args << " exited " << status << ":\n" << text;
    return status;
}

int RunLinux(const std::string& dir, const std::string& args) {
    int status = -1;
    const std::string text = Shell("cd '" + dir + "' && '" TESSAROON_TOOL_PATH "' " + args + " 2>&1", &status);
    if (status != 0) ADD_FAILURE() << "tessaroon " << args << " exited " << status << ":\n" << text;
    return status;
}

// Both files read by OpenImageIO: same geometry, channels and sample bits.
void ExpectSameImage(const std::string& expected, const std::string& actual) {
    SCOPED_TRACE(actual);
    auto codec = cli::MakeImageCodec();
    PixelImage e, a;
    ASSERT_NO_THROW(e = codec->Read(expected));
    ASSERT_NO_THROW(a = codec->Read(actual));
    ASSERT_EQ(e.header.width, a.header.width);
    ASSERT_EQ(e.header.height, a.header.height);
    EXPECT_EQ(e.header.originX, a.header.originX);
    EXPECT_EQ(e.header.originY, a.header.originY);
    ASSERT_EQ(int(e.header.kind), int(a.header.kind));
    ASSERT_EQ(e.header.channelNames, a.header.channelNames);
    EXPECT_EQ(e.u8, a.u8);
    EXPECT_EQ(e.u16, a.u16);
    ASSERT_EQ(e.f32.size(), a.f32.size());
    size_t differing = 0, first = 0;
    for (size_t i = e.f32.size(); i-- > 0;) {
        if (std::memcmp(&e.f32[i], &a.f32[i], 4) != 0) ++differing, first = i;
    }
    EXPECT_EQ(differing, 0u) << "float samples differ; first at sample " << first << ": "
                             << (differing ? e.f32[first] : 0.0f) << " against "
                             << (differing ? a.f32[first] : 0.0f);
}

class WineRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (gPrefix.empty()) GTEST_SKIP() << gWhyNot;
    }
};

TEST_F(WineRun, InfoFindsThePiplResourceOfTheGeneratedBytes) {
    std::string out;
    ASSERT_EQ(RunWine(gWork, "info", &out), 0);
    const auto at = out.find("PiPL (294 bytes, resource PIPL 16000 of ");
    ASSERT_NE(at, std::string::npos) << out;
    std::istringstream hex(out.substr(out.find('\n', at) + 1));
    std::vector<uint8_t> bytes;
    for (std::string word; bytes.size() < 294 && hex >> word;) bytes.push_back(uint8_t(std::stoul(word, nullptr, 16)));
    EXPECT_EQ(bytes, FileBytes(TESSAROON_PIPL_PATH));
}

TEST_F(WineRun, DemoWritesTheSameFilesAsTheLinuxTool) {
    ASSERT_EQ(RunWine(gWork, "demo windows-demo"), 0);
    ASSERT_EQ(RunLinux(gWork, "demo linux-demo"), 0);
    for (const char* name : {"source.exr", "vectors.exr", "depth.exr", "result.exr",
                             "result-shutter.exr", "contact-sheet.png"}) {
        ExpectSameImage(gWork + "/linux-demo/" + name, gWork + "/windows-demo/" + name);
    }
}

// Random layers in the given depth, written by OpenImageIO: colour, motion
// (normalised around 0.5, or raw pixels in float files) and depth in grey.
void WriteInputs(const std::string& dir, int bits, const char* ext) {
    auto codec = cli::MakeImageCodec();
    std::mt19937 rng{uint32_t(bits)};
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const char* layer : {"source", "vectors", "depth"}) {
        PixelImage image;
        image.header.width = 41;
        image.header.height = 27;
        image.header.channelNames = {"R", "G", "B", "A"};
        image.header.alphaChannel = 3;
        image.header.kind = bits == 8 ? cli::SampleKind::UInt8
                            : bits == 16 ? cli::SampleKind::UInt16 : cli::SampleKind::Float;
        image.allocate();
        for (size_t i = 0; i < image.sampleCount(); ++i) {
            float v = unit(rng);
            if (std::strcmp(layer, "vectors") == 0 && bits == 32 && i % 4 < 2) v = (v - 0.5f) * 14.0f;
            if (std::strcmp(layer, "source") != 0 && i % 4 == 3) v = 1.0f;
            if (bits == 8) image.u8[i] = uint8_t(v * 255.0f + 0.5f);
            else if (bits == 16) image.u16[i] = uint16_t(v * 65535.0f + 0.5f);
            else image.f32[i] = v;
        }
        const std::string path = dir + "/" + layer + ext;
        codec->Write(image, path, path);
    }
}

struct RenderCase {
    const char* name;
    int bits;
    const char* options;
};

const RenderCase kCases[] = {
    {"8bit_depth", 8, "--set \"Vector Max Displacement=12\""},
    {"16bit_depth", 16, "--set \"Vector Max Displacement=12\" --set \"Falloff Curve=Cubic\""},
    {"float_depth_quadratic", 32, "--set \"Vector Channel Mapping=Raw Vectors (Float)\" --set \"Blur Multiplier=1\" --set \"Falloff Curve=Quadratic\""},
    {"float_depth_exponential", 32, "--set \"Vector Channel Mapping=Raw Vectors (Float)\" --set \"Blur Multiplier=1\""},
    {"float_linear", 32, "--set \"Vector Channel Mapping=Raw Vectors (Float)\" --set \"Falloff Curve=Linear\""},
    {"8bit_offsets", 8, "--origin vectors=3,-2 --origin depth=-4,1 --set \"Vector Max Displacement=9\""},
    {"float_offsets", 32, "--origin source=1,2 --origin vectors=-3,2 --origin depth=2,-1 --set \"Vector Channel Mapping=Raw Vectors (Float)\""},
    {"16bit_no_depth", 16, "--no-depth --set \"Vector Max Displacement=20\""},
};

class WineRender : public WineRun, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(WineRender, FramesMatchTheLinuxTool) {
    const RenderCase& c = GetParam();
    const std::string dir = gWork + "/" + c.name;
    fs::create_directories(dir);
    const char* ext = c.bits == 32 ? ".exr" : ".png";
    WriteInputs(dir, c.bits, ext);
    const bool depth = std::strstr(c.options, "--no-depth") == nullptr;
    std::string options = c.options;
    if (!depth) options.erase(0, std::strlen("--no-depth "));
    const std::string inputs = std::string("source") + ext + " --vectors vectors" + ext +
                               (depth ? std::string(" --depth depth") + ext : "") + " " + options;
    ASSERT_EQ(RunLinux(dir, "render " + inputs + " -o linux" + ext), 0);
    ASSERT_EQ(RunWine(dir, "render " + inputs + " -o windows" + ext), 0);
    ExpectSameImage(dir + "/linux" + ext, dir + "/windows" + ext);
}

INSTANTIATE_TEST_SUITE_P(Cases, WineRender, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The Win64 OpenFX bundle, loaded by the Windows build of the host-support
// driver, in tiles: the frames of the Linux tool, for both models at every depth.
TEST_F(WineRun, TheOpenFxBundleRendersTheLinuxToolsFrames) {
    const std::string driver = WindowsBin() + "/tessaroon_ofx_driver.exe";
    if (!fs::exists(driver)) GTEST_SKIP() << "no Windows OpenFX driver at " << driver;
    for (const int bits : {8, 16, 32}) {
        const std::string dir = gWork + "/ofx" + std::to_string(bits);
        fs::create_directories(dir);
        const char* ext = bits == 32 ? ".exr" : ".png";
        WriteInputs(dir, bits, ext);
        const std::string mapping = bits == 32 ? "Raw Vectors (Float)" : "Red/Green (Normalized)";
        for (const char* model : {"Smear", "Shutter"}) {
            SCOPED_TRACE(std::to_string(bits) + "-bit " + model);
            const std::string inputs = std::string("source") + ext + " --vectors vectors" + ext + " --depth depth" +
                                       ext + " --bits " + std::to_string(bits) + " --set \"Blur Model=" + model +
                                       "\" --set \"Vector Max Displacement=12\" --set \"Vector Channel Mapping=" +
                                       mapping + "\"";
            ASSERT_EQ(RunLinux(dir, "render " + inputs + " --colorspace-out linear -o linux" + ext), 0);
            ASSERT_EQ(RunWine(dir, "'" + WindowsBin() + "/..' " + inputs + " --tiles 2x2 -o windows" + ext, nullptr,
                              driver),
                      0);
            ExpectSameImage(dir + "/linux" + ext, dir + "/windows" + ext);
        }
    }
}

TEST_F(WineRun, AGpuRenderRequestFallsBackToTheCpuFrame) {
    const std::string dir = gWork + "/gpu";
    fs::create_directories(dir);
    WriteInputs(dir, 32, ".exr");
    const std::string inputs = "source.exr --vectors vectors.exr --depth depth.exr "
                               "--set \"Vector Channel Mapping=Raw Vectors (Float)\" -o ";
    ASSERT_EQ(RunLinux(dir, "render " + inputs + "cpu.exr"), 0);
    std::string out;
    ASSERT_EQ(RunWine(dir, "render --gpu " + inputs + "gpu.exr", &out), 0);
    EXPECT_NE(out.find("1 of 1 frames were sent to the module's GPU render"), std::string::npos)
        << "the module set up no device, so no GPU render was asked for:\n" << out;
    ExpectSameImage(dir + "/cpu.exr", dir + "/gpu.exr");
}

// Renderers' files through the compact codec: a Blender multi-layer frame
// with its preset, and layers of a multi-part file with half and float parts.
TEST_F(WineRun, RendererPassesRenderAsOnLinux) {
    const std::string dir = gWork + "/passes";
    fs::create_directories(dir);
    fs::copy_file(std::string(TESSAROON_TEST_DATA) + "/crossing/blender_multilayer.exr", dir + "/blender.exr");
    auto value = [](size_t p, size_t c) { return float((p * 13 + c * 7) % 17) / 8.0f - 0.5f; };
    WriteExrParts(dir + "/multi.exr", {{"rgba", FloatImage(41, 27, {"R", "G", "B", "A"}, value)},
                                       {"aovs", FloatImage(41, 27, {"motion.u", "motion.v", "depth.Z"}, value), true}});
    const std::string blender = "render blender.exr --from blender --contact-sheet ";
    const std::string multi = "render multi.exr:rgba --vectors multi.exr:motion --vector-channels u,v --vector-y down "
                              "--depth multi.exr:depth --depth-kind distance -o ";
    ASSERT_EQ(RunLinux(dir, blender + "linux-sheet.png -o linux.exr"), 0);
    ASSERT_EQ(RunWine(dir, blender + "windows-sheet.png -o windows.exr"), 0);
    ASSERT_EQ(RunLinux(dir, multi + "linux-multi.exr"), 0);
    ASSERT_EQ(RunWine(dir, multi + "windows-multi.exr"), 0);
    for (const char* suffix : {".exr", "-sheet.png", "-multi.exr"}) {
        ExpectSameImage(dir + "/linux" + suffix, dir + "/windows" + suffix);
    }
}

// The golden cases through the Windows tool: the CPU frame has the same bits
// on both platforms, so the Linux table holds here too.
class WineGolden : public WineRun, public ::testing::WithParamInterface<GoldenCase> {};

std::string Quoted(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args) line += " '" + a + "'";
    return line;
}

TEST_P(WineGolden, RendersTheRecordedFrame) {
    const GoldenCase& c = GetParam();
    const std::string dir = gWork + "/golden";
    fs::create_directories(dir);
    const std::string out = std::string(c.name) + "." + c.output;
    std::string said;
    ASSERT_EQ(RunWine(dir, "render" + Quoted(GoldenRenderArgs(c, dir)) + " -o " + out, &said), 0);
    // A success that wrote nothing is a fault of its own: show what the tool said.
    ASSERT_TRUE(fs::exists(dir + "/" + out)) << "exit 0 without " << out << "; the tool said:\n" << said;
    ExpectGolden(c.name, HashImage(cli::MakeImageCodec()->Read(dir + "/" + out)));
}

INSTANTIATE_TEST_SUITE_P(Cases, WineGolden, ::testing::ValuesIn(GoldenToolCases()),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tessaroon::testing

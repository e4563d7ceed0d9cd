// Every refusal of the tool: its message, its exit status, no crash, and no
// output file left behind (nor an earlier one harmed).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "TempDir.h"
#include "TestImages.h"
#include "ToolProcess.h"

namespace tessaroon::testing {
namespace {

struct ErrorCase {
    const char* what;
    std::vector<std::string> args;  // "@" starts a path inside the test folder
    int exitCode;
    std::vector<std::string> messages;  // "@" as above
};

class ToolErrors : public ::testing::Test {
protected:
    void SetUp() override {
        const auto image = PatternWorld(16, 8, PF_PixelFormat_ARGB32, LayerKind::Colour, 1);
        WriteWorldFile(*image, dir / "in.png");
        WriteWorldFile(*PatternWorld(8, 8, PF_PixelFormat_ARGB32, LayerKind::Vectors, 2), dir / "small.png");
        for (int f : {1, 2, 4}) WriteWorldFile(*image, dir / ("seq.000" + std::to_string(f) + ".png"));
        std::ofstream(dir / "garbage.exr") << "this is no image";
        std::ofstream(dir / "not-a-module.so") << "nor is this a module";
        std::filesystem::create_directory(dir / "folder.png");
        // Other spellings of the inputs: the folder through a link, a hard
        // link, and a link from one frame's name to another's file.
        std::filesystem::create_directory_symlink(".", dir / "dl");
        std::filesystem::create_hard_link(dir / "in.png", dir / "hard.0001.png");
        std::filesystem::create_symlink("seq.0002.png", dir / "alias.0001.png");
        // Pixel vectors in float, as a renderer writes them.
        WriteWorldFile(*PatternWorld(16, 8, PF_PixelFormat_ARGB128, LayerKind::Vectors, 3), dir / "raw.exr");
        // Hostile files: a device, and headers that claim what their bytes cannot hold.
        std::filesystem::create_symlink("/dev/zero", dir / "zero.exr");
        const std::vector<std::string> rgba{"A", "B", "G", "R"};
        WriteClaimingExr(dir / "claims.exr", 16384, 16384, rgba);
        WriteClaimingExr(dir / "comment.exr", 8, 8, rgba, 1800000000);
        std::vector<std::string> many;
        for (int c = 0; c < 20000; ++c) many.push_back(std::to_string(c));
        WriteClaimingExr(dir / "channels.exr", 64, 64, many);
        // Per-frame folders that are all this one.
        for (const char* frame : {"l0002", "l0003"}) std::filesystem::create_directory_symlink(".", dir / frame);
        before = Snapshot();
    }

    // Every file's bytes, by name.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (const std::string& name : dir.List()) {
            if (!std::filesystem::is_regular_file(dir / name)) continue;
            std::ifstream in(dir / name, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            files[name] = bytes.str();
        }
        return files;
    }

    std::string Expand(const std::string& s) const {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '@') {
                out += dir.path().string() + "/";
            } else {
                out += s[i];
            }
        }
        return out;
    }

    TempDir dir;
    std::map<std::string, std::string> before;
};

const ErrorCase kCases[] = {
    {"missing source", {"render", "@nope.png", "-o", "@out.png"}, 3, {"cannot read @nope.png: no such file"}},
    {"unreadable source", {"render", "@garbage.exr", "-o", "@out.png"}, 3, {"cannot read @garbage.exr"}},
    {"source is a folder", {"render", "@folder.png", "-o", "@out.png"}, 3, {"@folder.png", "directory"}},
    {"missing depth", {"render", "@in.png", "--depth", "@nodepth.exr", "-o", "@out.png"}, 3, {"cannot read @nodepth.exr"}},
    {"a device as the source", {"render", "@zero.exr", "-o", "@out.png"}, 3,
     {"cannot read @zero.exr: it is not a regular file"}},
    {"a device as a layer listed", {"layers", "@zero.exr"}, 3, {"it is not a regular file"}},
    {"a header claiming 16384x16384 float pixels in 131 KB", {"render", "@claims.exr", "-o", "@out.png"}, 3,
     {"cannot read @claims.exr: its header claims 16384x16384 pixels of 16 bytes, more than a file of"}},
    {"a header attribute claiming 1.8 GB", {"layers", "@comment.exr"}, 3,
     {"cannot read @comment.exr: its header claims 1800000000 bytes for the attribute 'comment'"}},
    {"a header of 20,000 channels", {"render", "@in.png", "--depth", "@channels.exr", "-o", "@out.png"}, 3,
     {"cannot read @channels.exr: its header claims 64x64 pixels of 80000 bytes"}},
    {"a depth range wider than a float holds",
     {"render", "@in.png", "--depth", "@seq.0001.png", "--depth-kind", "distance", "--depth-range",
      "-3e38,3e38", "-o", "@out.png"}, 2,
     {"--depth-range -3.00000001e+38,3.00000001e+38 is wider than a float holds"}},
    {"a depth range that misses every surface",
     {"render", "@in.png", "--depth", "@seq.0001.png", "--depth-kind", "distance", "--depth-range",
      "1000,2000", "-o", "@out.png"}, 2,
     {"--depth-range 1000,2000 misses the distances of @seq.0001.png (", "every surface would get one depth"}},
    {"pixel vectors read as normalised, with --strict",
     {"render", "@in.png", "--vectors", "@raw.exr", "--strict", "-o", "@out.png"}, 3,
     {"the vectors in @raw.exr run from", "--set \"Vector Channel Mapping=Raw Vectors (Float)\"", "(--strict)"}},
    {"distances read as normalised depth, with --strict",
     {"render", "@in.png", "--depth", "@raw.exr", "--strict", "-o", "@out.png"}, 3,
     {"the depth in @raw.exr runs from", "--depth-kind distance", "(--strict)"}},
    {"sizes differ", {"render", "@in.png", "--vectors", "@small.png", "-o", "@out.png"}, 3,
     {"the vectors image @small.png is 8x8 but the source @in.png is 16x8", "--origin vectors=X,Y"}},
    {"missing channel", {"render", "@in.png", "--vectors", "@in.png", "--vector-channels", "u,v", "-o", "@out.png"}, 3,
     {"@in.png has no channel 'u'"}},
    {"missing frames", {"render", "@seq.%04d.png", "-o", "@out.%04d.png", "--frames", "1-5"}, 3,
     {"sequence @seq.%04d.png is missing 2 of 5 frames: @seq.0003.png, @seq.0005.png"}},
    {"unknown parameter", {"render", "@in.png", "-o", "@out.png", "--set", "Blur Multplier=1"}, 2,
     {"no parameter \"Blur Multplier\"", "did you mean \"Blur Multiplier\""}},
    {"unknown choice", {"render", "@in.png", "-o", "@out.png", "--set", "Falloff Curve=Cubicc"}, 2,
     {"\"Falloff Curve\" has no choice \"Cubicc\"", "3 \"Cubic\""}},
    {"out of range", {"render", "@in.png", "-o", "@out.png", "--set", "Blur Multiplier=12"}, 2,
     {"\"Blur Multiplier\" takes values from 0 to 10; 12 is out of range"}},
    {"out of range by index", {"render", "@in.png", "-o", "@out.png", "--set", "9=100"}, 2,
     {"\"Min Blur Samples\" takes values from 2 to 64"}},
    {"bad checkbox", {"render", "@in.png", "-o", "@out.png", "--set", "Invert Depth=maybe"}, 2, {"give on or off"}},
    {"unknown option", {"render", "@in.png", "-o", "@out.png", "--fast"}, 2,
     {"render has no option --fast\ntessaroon: see 'tessaroon render --help'"}},
    {"no output", {"render", "@in.png"}, 2, {"-o OUT"}},
    {"pattern without frames", {"render", "@seq.%04d.png", "-o", "@out.png"}, 2, {"give the frames with --frames"}},
    {"unknown command", {"blur", "@in.png"}, 2, {"unknown command 'blur'\ntessaroon: see 'tessaroon --help'"}},
    {"no command", {"--module", "@not-a-module.so"}, 2, {"no command given"}},
    {"an output folder that is a file", {"render", "@in.png", "-o", "@in.png/sub/out.png"}, 5,
     {"cannot write @in.png/sub/out.png: @in.png is not a folder"}},
    {"unknown output format", {"render", "@in.png", "-o", "@out.nosuchformat"}, 5, {"cannot write @out.nosuchformat"}},
    {"output over its input", {"render", "@in.png", "-o", "@in.png"}, 5, {"would overwrite the source image"}},
    {"a still source as a frame of the output through a linked folder",
     {"render", "@seq.0002.png", "--frames", "1-3", "-o", "@dl/seq.%04d.png"}, 5,
     {"the output @dl/seq.0002.png (the same file as @seq.0002.png) would overwrite the source image"}},
    {"a still depth as a frame of the output",
     {"render", "@in.png", "--depth", "@seq.0004.png", "--frames", "3-5", "-o", "@seq.%04d.png"}, 5,
     {"the output @seq.0004.png would overwrite the depth image"}},
    {"an output frame hard-linked to the source",
     {"render", "@in.png", "--frames", "1-2", "-o", "@hard.%04d.png"}, 5,
     {"the output @hard.0001.png (the same file as @in.png) would overwrite the source image"}},
    {"an output frame linked to another frame of the vectors sequence",
     {"render", "@in.png", "--vectors", "@seq.%04d.png", "--frames", "1-2", "-o", "@alias.%04d.png"}, 5,
     {"the output @alias.0001.png (the same file as @seq.0002.png) would overwrite the vectors image"}},
    {"the contact sheet over the source", {"render", "@in.png", "-o", "@out.png", "--contact-sheet", "@in.png"}, 5,
     {"the contact sheet @in.png would overwrite the source image"}},
    {"the contact sheet linked to a frame of the vectors sequence",
     {"render", "@in.png", "--vectors", "@seq.%04d.png", "--frames", "1-2", "-o", "@out.%04d.png",
      "--contact-sheet", "@alias.0001.png"}, 5,
     {"the contact sheet @alias.0001.png (the same file as @seq.0002.png) would overwrite the vectors image"}},
    {"the contact sheet as a frame of the output through a linked folder",
     {"render", "@in.png", "--frames", "1-3", "-o", "@out.%04d.png", "--contact-sheet", "@dl/out.0002.png"}, 5,
     {"the contact sheet @dl/out.0002.png (the same file as @out.0002.png) is the output of frame 2 of the render"}},
    {"the contact sheet as the output", {"render", "@in.png", "-o", "@out.png", "--contact-sheet", "@out.png"}, 5,
     {"the contact sheet @out.png is the render's output"}},
    {"an output frame over the depth frame the range is read from, outside the frames",
     {"render", "@in.png", "--depth", "@seq.%04d.png", "--depth-kind", "distance", "--frames", "2",
      "-o", "@l%04d/seq.0001.png"}, 5,
     {"the output @l0002/seq.0001.png (the same file as @seq.0001.png) would overwrite the depth image"}},
    {"the contact sheet over the depth frame the range is read from",
     {"render", "@in.png", "--depth", "@seq.%04d.png", "--depth-kind", "distance", "--frames", "2",
      "-o", "@out.%04d.png", "--contact-sheet", "@seq.0001.png"}, 5,
     {"the contact sheet @seq.0001.png would overwrite the depth image"}},
    {"two output frames that are one file through per-frame folder links",
     {"render", "@in.png", "--frames", "2-3", "-o", "@l%04d/out.png"}, 5,
     {"the outputs of frames 2 and 3, @l0002/out.png and @l0003/out.png, are one file"}},
    {"frames up to the largest frame number",
     {"render", "@seq.%04d.png", "--frames", "0-2147483647", "-o", "@out.%04d.png"}, 3,
     {"is missing 2147483645 of 2147483648 frames: @seq.0000.png, @seq.0003.png, @seq.0005.png, @seq.0006.png"}},
    {"the largest frame number alone",
     {"render", "@seq.%04d.png", "--frames", "2147483647", "-o", "@out.%04d.png"}, 3,
     {"is missing 1 of 1 frames: @seq.2147483647.png"}},
    {"ten million frames, nearly all missing",
     {"render", "@seq.%04d.png", "--frames", "1-10000000", "-o", "@out.%04d.png"}, 3,
     {"is missing 9999997 of 10000000 frames: @seq.0003.png, @seq.0005.png"}},
    // OpenEXR's readers refuse windows that reach half the 32-bit range, so
    // its limit is checked before rendering, and the origins offered fit it.
    {"an OpenEXR output origin past the largest coordinate",
     {"render", "@in.png", "-o", "@out.exr", "--origin", "output=2147483000,0"}, 2,
     {"--origin output=2147483000,0 places the 16x8 output outside -1073741822 to 1073741822, the "
      "coordinates an OpenEXR file holds; it can start from -1073741822,-1073741822 to 1073741807,1073741815"}},
    {"an OpenEXR output one pixel past its limit",
     {"render", "@in.png", "-o", "@out.exr", "--origin", "output=1073741808,0"}, 2,
     {"places the 16x8 output outside -1073741822 to 1073741822"}},
    {"a source origin the OpenEXR output takes below its limit",
     {"render", "@in.png", "-o", "@out.exr", "--origin", "source=-2147483648,0"}, 2,
     {"--origin source=-2147483648,0 places the 16x8 output outside -1073741822 to 1073741822"}},
    {"a source origin the output takes past the largest coordinate",
     {"render", "@in.png", "-o", "@out.png", "--origin", "source=-5,2147483641"}, 2,
     {"--origin source=-5,2147483641 places the 16x8 output outside -2147483648 to 2147483647, the "
      "coordinates an image file holds"}},
    {"not a module", {"--module", "@not-a-module.so", "render", "@in.png", "-o", "@out.png"}, 4,
     {"cannot load the module file @not-a-module.so"}},
    {"missing module", {"--module", "@gone.so", "params"}, 4, {"cannot load the module file @gone.so"}},
    {"another effect's module", {"--module", TESSAROON_FAKE_MODULE_PATH, "render", "@in.png", "-o", "@out.png"}, 4,
     {"is not a Tessaroon module: it registers as 'Other Blur' (ACME_OtherBlur)"}},
};

TEST_F(ToolErrors, EachRefusalNamesTheProblemAndLeavesNoOutput) {
    for (const ErrorCase& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(Expand(a));
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.signal, 0);
        for (const std::string& m : c.messages) {
            EXPECT_NE(run.err.find("tessaroon: " ), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(Expand(m)), std::string::npos) << run.err;
        }
        EXPECT_EQ(run.err.find("terminate called"), std::string::npos) << run.err;
        // Sanitizer builds of the tool report here, whatever its exit status.
        EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
        for (const std::string& name : dir.List()) {
            EXPECT_EQ(name.rfind("out", 0), std::string::npos) << name << " was left behind";
            EXPECT_NE(name[0], '.') << name << " was left behind";
        }
        EXPECT_TRUE(Snapshot() == before) << "an input file was changed";
    }
}

// Help is an answer, not an error: every command has its own, with exit 0,
// and none of them does its work (demo would render into a folder "--help").
TEST_F(ToolErrors, EveryCommandAnswersHelpAndTheToolItsVersion) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--help"}, "usage: tessaroon [--module PATH] COMMAND [ARGS]"},
        {{"-h"}, "COMMAND --help tells more"},
        {{"--version"}, "tessaroon 1.0.0"},
        {{"render", "--help"}, "usage: tessaroon render SOURCE"},
        {{"render", "@in.png", "-h"}, "usage: tessaroon render SOURCE"},
        {{"info", "--help"}, "usage: tessaroon info"},
        {{"params", "-h"}, "usage: tessaroon params"},
        {{"layers", "--help"}, "usage: tessaroon layers FILE..."},
        {{"demo", "--help"}, "usage: tessaroon demo [DIR]"},
        {{"demo", "@out-demo", "-h"}, "usage: tessaroon demo [DIR]"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(Expand(a));
        SCOPED_TRACE(args.back());
        const ToolRun run = RunToolIn(dir.path().string(), args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(Snapshot() == before);
    for (const std::string& name : dir.List()) EXPECT_EQ(name.find("demo"), std::string::npos) << name;
    EXPECT_FALSE(std::filesystem::exists(dir / "--help"));
}

// Relative patterns are made absolute against the working folder; a folder
// named like a frame field must stay a folder name.
TEST_F(ToolErrors, AFolderNamedLikeAFrameFieldIsNoFrameField) {
    const std::filesystem::path shot = dir.path() / "shot%04d";
    std::filesystem::create_directory(shot);
    for (const char* f : {"seq.0001.png", "seq.0002.png"}) {
        std::filesystem::copy_file(dir / f, shot / f);
    }
    const ToolRun run = RunToolIn(shot.string(), {"render", "seq.%04d.png", "-o", "out.%04d.png",
                                                  "--frames", "1-2"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(shot / "out.0002.png"));
    const ToolRun over = RunToolIn(shot.string(), {"render", "seq.%04d.png", "-o",
                                                   "./seq.%04d.png", "--frames", "1-2"});
    EXPECT_EQ(over.exitCode, 5) << over.err;
    EXPECT_NE(over.err.find("would overwrite the source image"), std::string::npos) << over.err;
}

TEST_F(ToolErrors, AFrameFailingMidSequenceKeepsEarlierFilesWhole) {
    // Frame 3 of the sequence is unreadable; out.0003.png holds an earlier render.
    std::ofstream(dir / "seq.0003.png") << "broken";
    std::ofstream(dir / "out.0003.png") << "earlier render";
    const ToolRun run = RunTool({"render", dir / "seq.%04d.png", "-o", dir / "out.%04d.png",
                                 "--frames", "1-4", "--jobs", "1"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find("cannot read " + dir / "seq.0003.png"), std::string::npos) << run.err;
    std::ifstream kept(dir / "out.0003.png");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "earlier render");
    EXPECT_NO_THROW(ReadWorldFile(dir / "out.0001.png", PF_PixelFormat_ARGB32));
    for (const std::string& name : dir.List()) EXPECT_NE(name[0], '.') << name;
}

}  // namespace
}  // namespace tessaroon::testing

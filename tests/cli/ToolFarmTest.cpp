// A sequence as render farms run it: split into chunks over several runs it
// gives the files of one run, and --skip-existing resumes an interrupted run
// without touching the frames it finished.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "LayeredFiles.h"
#include "TempDir.h"
#include "ToolProcess.h"
#include "cli/image/DepthConvert.h"
#include "cli/image/ImageCodec.h"

namespace tessaroon::testing {
namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct FileStamp {
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const FileStamp& o) const {
        return inode == o.inode && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp Stamp(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_mtim};
}

std::string Frame(const std::string& folder, int frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "/o.%04d.exr", frame);
    return folder + name;
}

class ToolFarm : public ::testing::Test {
protected:
    void SetUp() override {
        // Each frame's surfaces lie nearer than the one before, so a depth
        // range taken per chunk would give other frames.
        for (int f = 1; f <= 5; ++f) {
            const std::string path = dir / ("shot." + std::to_string(1000 + f) + ".exr");
            cli::MakeImageCodec()->Write(BlenderFrame(24, 16, uint32_t(f), 12.0f - 2.0f * float(f)), path, path);
        }
        std::filesystem::create_directories(dir / "one");
        std::filesystem::create_directories(dir / "split");
    }
    ToolRun Render(const std::string& folder, const std::string& frames, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"render", dir / "shot.%d.exr", "--from", "blender", "-o",
                                      folder + "/o.%04d.exr", "--frames", frames};
        args.insert(args.end(), more.begin(), more.end());
        return RunTool(args);
    }
    TempDir dir;
};

TEST_F(ToolFarm, ChunksOnSeveralRunsGiveTheFilesOfOneRun) {
    const ToolRun one = Render(dir / "one", "1001-1005");
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_NE(one.err.find("from " + dir / "shot.1001.exr:ViewLayer.Depth, the first of the sequence on disk, "
                           "and held for every frame"), std::string::npos) << one.err;
    for (const char* chunk : {"1003-1004", "1001-1002", "1005"}) {
        const ToolRun run = Render(dir / "split", chunk);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    for (int f = 1001; f <= 1005; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(Bytes(Frame(dir / "split", f)), Bytes(Frame(dir / "one", f)));
    }
    // The held range matters here: the chunk's own first frame's range gives other pixels.
    const cli::PixelImage frame3 = cli::MakeImageCodec()->Read(dir / "shot.1003.exr");
    const auto own = cli::SurfaceRange(frame3, 4, {cli::DepthKind::Distance, 1e10f});
    ASSERT_TRUE(own.has_value());
    char range[64];
    std::snprintf(range, sizeof(range), "%.9g,%.9g", double(own->nearest), double(own->farthest));
    std::filesystem::create_directories(dir / "own");
    const ToolRun local = Render(dir / "own", "1003", {"--depth-range", range});
    ASSERT_EQ(local.exitCode, 0) << local.err;
    EXPECT_NE(Bytes(Frame(dir / "own", 1003)), Bytes(Frame(dir / "one", 1003)));
}

TEST_F(ToolFarm, SkipExistingResumesWithoutTouchingFinishedFrames) {
    ASSERT_EQ(Render(dir / "one", "1001-1005").exitCode, 0);
    for (int f : {1001, 1002, 1004, 1005}) {
        std::filesystem::copy_file(Frame(dir / "one", f), Frame(dir / "split", f));
    }
    // What a run killed while writing frame 1003 leaves beside it.
    std::ofstream(dir / "split/.o.1003.exr.partial-999-0") << "half a frame";
    std::vector<FileStamp> before;
    for (int f : {1001, 1002, 1004, 1005}) before.push_back(Stamp(Frame(dir / "split", f)));

    const ToolRun resumed = Render(dir / "split", "1001-1005", {"--skip-existing"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("4 of 5 frames already written, left as they are (--skip-existing)"),
              std::string::npos) << resumed.err;
    EXPECT_NE(resumed.err.find("rendering 1 frame of 24x16"), std::string::npos) << resumed.err;
    EXPECT_EQ(Bytes(Frame(dir / "split", 1003)), Bytes(Frame(dir / "one", 1003)));
    size_t i = 0;
    for (int f : {1001, 1002, 1004, 1005}) EXPECT_EQ(Stamp(Frame(dir / "split", f)), before[i++]) << f;

    const FileStamp third = Stamp(Frame(dir / "split", 1003));
    const ToolRun again = Render(dir / "split", "1001-1005", {"--skip-existing"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.err.find("every frame is already written; nothing to render"), std::string::npos) << again.err;
    EXPECT_EQ(Stamp(Frame(dir / "split", 1003)), third);

    // A zero-byte file, a damaged one and an image of another size at a
    // frame's name are no finished frames: rendered again, and said so.
    std::ofstream(Frame(dir / "split", 1002), std::ios::trunc).flush();
    std::ofstream(Frame(dir / "split", 1004), std::ios::trunc) << "not an image";
    std::filesystem::copy_file(dir / "shot.1001.exr", Frame(dir / "split", 1005),
                               std::filesystem::copy_options::overwrite_existing);
    {
        const cli::PixelImage small = BlenderFrame(8, 8, 1, 5.0f);
        cli::MakeImageCodec()->Write(small, Frame(dir / "split", 1005), Frame(dir / "split", 1005));
    }
    const ToolRun repaired = Render(dir / "split", "1001-1005", {"--skip-existing"});
    ASSERT_EQ(repaired.exitCode, 0) << repaired.err;
    for (int f : {1002, 1004, 1005}) {
        EXPECT_NE(repaired.err.find("frame " + std::to_string(f) + ": " + Frame(dir / "split", f) +
                                    " is not a finished frame ("),
                  std::string::npos) << repaired.err;
        EXPECT_EQ(Bytes(Frame(dir / "split", f)), Bytes(Frame(dir / "one", f))) << f;
    }
    EXPECT_NE(repaired.err.find("it is 8x8, not 24x16"), std::string::npos) << repaired.err;
    EXPECT_EQ(Stamp(Frame(dir / "split", 1003)), third);
}

// A finished frame says how it was made: one made with other settings is
// rendered again, and said so; one that says nothing is kept.
TEST_F(ToolFarm, SkipExistingRendersAgainWhatOtherSettingsMade) {
    ASSERT_EQ(Render(dir / "split", "1001-1002", {"--set", "Blur Multiplier=2"}).exitCode, 0);
    const cli::ImageHeader made = cli::MakeImageCodec()->ReadHeader(Frame(dir / "split", 1001));
    ASSERT_NE(made.Text("tessaroon/settings"), nullptr);
    EXPECT_NE(made.Text("tessaroon/settings")->find("Blur Multiplier=2"), std::string::npos);
    EXPECT_EQ(*made.Text("tessaroon/model"), "Shutter");
    EXPECT_NE(made.Text("tessaroon/inputs")->find("shot.1001.exr:ViewLayer.Combined"), std::string::npos);
    // A frame written by something else, without the record, is kept.
    cli::MakeImageCodec()->Write(BlenderFrame(24, 16, 9, 5.0f), Frame(dir / "split", 1003), Frame(dir / "split", 1003));
    const FileStamp kept = Stamp(Frame(dir / "split", 1003));
    const ToolRun resumed = Render(dir / "split", "1001-1003", {"--skip-existing"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("frame 1001: " + Frame(dir / "split", 1001) +
                               " is not a finished frame (it was rendered with other settings"),
              std::string::npos) << resumed.err;
    EXPECT_NE(resumed.err.find("1 of 3 frames already written"), std::string::npos) << resumed.err;
    EXPECT_EQ(Stamp(Frame(dir / "split", 1003)), kept);
}

// What a job template passes: its own output, frames and chunking, and the
// user's extra arguments, which must not override them nor end the task as
// done with nothing written.
TEST_F(ToolFarm, ExtraArgumentsCannotRedirectOrEndTheTask) {
    const std::string elsewhere = dir / "elsewhere.%04d.exr";
    for (const std::string& extra : {"-o " + elsewhere, "--contact-sheet " + dir / "sheet.png",
                                     std::string("--frames 1001-1005"), std::string("--help"),
                                     std::string("-h")}) {
        SCOPED_TRACE(extra);
        const ToolRun run = Render(dir / "split", "1001-1002", {"--skip-existing", "--extra-args", extra});
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("--extra-args cannot hold"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");  // no usage text as if asked for
        EXPECT_TRUE(std::filesystem::is_empty(dir / "split"));
        EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.1001.exr"));
        EXPECT_FALSE(std::filesystem::exists(dir / "sheet.png"));
    }
}

}  // namespace
}  // namespace tessaroon::testing

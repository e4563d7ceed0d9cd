// The CPU smart render when the host refuses or withholds, the user cancels,
// the tile index would grow too large, or there is nothing to draw: the code
// that comes back, and an output world left as the host handed it over.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "integration/RenderFixture.h"

namespace tessaroon::testing {
namespace {

using host::Callback;

class RenderFailureTest : public RenderTest {
protected:
    // A frame that takes the full render: every pixel moves a little.
    void SetUp() override {
        RenderTest::SetUp();
        source.fill({255, 90, 160, 30});
        vectors.fill({255, 150, 110, 0});
        Layers(&source, &vectors, &depth);
    }

    HostWorld source{24, 200, PF_PixelFormat_ARGB32};
    HostWorld vectors{24, 200, PF_PixelFormat_ARGB32};
    HostWorld depth{24, 200, PF_PixelFormat_ARGB32};
};

TEST_F(RenderFailureTest, RefusedOrEmptyCheckoutsReturnTheirCodeAndWriteNothing) {
    using Fault = std::function<void(host::Host&)>;
    const struct {
        const char* what;
        Fault fault;
        PF_Err code;
        int layersAsked;   // layer checkouts made
        bool outputAsked;  // the output was checked out
    } cases[] = {
        // All three layers are asked for before the source's answer counts.
        {"source refused", [](host::Host& h) { h.fail(Callback::CheckoutLayerPixels, 4242, 0); },
         4242, 3, false},
        {"source without a world",
         [](host::Host& h) { h.returnNull(Callback::CheckoutLayerPixels, 0); },
         PF_Err_BAD_CALLBACK_PARAM, 3, false},
        // A host exception stops at the module's boundary.
        {"source checkout throws",
         [](host::Host& h) { h.throwFrom(Callback::CheckoutLayerPixels, 0); },
         PF_Err_INTERNAL_STRUCT_DAMAGED, 1, false},
        {"output refused", [](host::Host& h) { h.fail(Callback::CheckoutOutput, 4343); }, 4343, 3,
         true},
        {"output without a world", [](host::Host& h) { h.returnNull(Callback::CheckoutOutput); },
         PF_Err_BAD_CALLBACK_PARAM, 3, true},
        {"output checkout throws", [](host::Host& h) { h.throwFrom(Callback::CheckoutOutput); },
         PF_Err_INTERNAL_STRUCT_DAMAGED, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host->clearFaults();
        host->clearCalls();
        c.fault(*host);
        HostWorld output(24, 200, PF_PixelFormat_ARGB32);
        output.fill(kSentinel);
        const std::vector<uint8_t> before = output.storage();
        const host::FrameResult r = Render(output);
        EXPECT_EQ(r.preRenderErr, PF_Err_NONE);
        EXPECT_EQ(r.renderErr, c.code);
        EXPECT_EQ(output.storage(), before);
        EXPECT_EQ(host->callCount(Callback::CheckoutLayerPixels), c.layersAsked);
        EXPECT_EQ(host->callCount(Callback::CheckoutOutput), c.outputAsked ? 1 : 0);
    }
}

TEST_F(RenderFailureTest, NoSourceLayerIsAMissingWorld) {
    Layers(nullptr, &vectors, &depth);
    HostWorld output(24, 200, PF_PixelFormat_ARGB32);
    EXPECT_EQ(Render(output).renderErr, PF_Err_BAD_CALLBACK_PARAM);
}

TEST_F(RenderFailureTest, CancelDuringTheSmearLeavesTheOutputUntouched) {
    // 200 rows, one band of 13 tile rows: the abort callback is polled before
    // the sources are built, before the band, before each tile row the
    // calling thread takes and once when the band is done. How many tile rows
    // the calling thread takes depends on the machine: a poll count of 0
    // below means "at least 3".
    const struct {
        const char* what;
        std::function<void(host::Host&)> arrange;
        PF_Err code;
        int polls;
    } cases[] = {
        {"cancelled before any work", [](host::Host& h) { h.cancel(); }, PF_Interrupt_CANCEL, 1},
        {"cancelled before the band", [](host::Host& h) { h.cancelAfterPolls(1); },
         PF_Interrupt_CANCEL, 2},
        {"cancelled within the band", [](host::Host& h) { h.cancelAfterPolls(2); },
         PF_Interrupt_CANCEL, 3},
        {"the abort callback fails", [](host::Host& h) { h.fail(Callback::Abort, 99); },
         PF_Interrupt_CANCEL, 1},
        {"never cancelled", [](host::Host&) {}, PF_Err_NONE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host->clearFaults();
        host->resetCancel();
        host->clearCalls();
        c.arrange(*host);
        HostWorld output(24, 200, PF_PixelFormat_ARGB32);
        output.fill(kSentinel);
        const std::vector<uint8_t> before = output.storage();
        const host::FrameResult r = Render(output);
        EXPECT_EQ(r.err(), c.code);
        if (c.polls > 0) {
            EXPECT_EQ(host->callCount(Callback::Abort), c.polls);
        } else {
            EXPECT_GE(host->callCount(Callback::Abort), 3);
        }
        if (c.code == PF_Err_NONE) {
            EXPECT_NE(output.storage(), before);
        } else {
            EXPECT_EQ(output.storage(), before);
        }
    }
}

// A host's abort callback that throws while workers run: the render must end
// its workers before the exception leaves (they hold the call's buffers),
// return an error and leave the output as it was, for both models and
// wherever in the render the throw comes.
TEST_F(RenderFailureTest, AnAbortCallbackThatThrowsEndsTheWorkersAndWritesNothing) {
    BusyFrame busy(256, 256, 5);
    Layers(&busy.source, &busy.vectors, &busy.depth);
    for (const A_long model : {1, 2}) {
        for (const int after : {0, 1, 2, 3, 6, 12}) {
            SCOPED_TRACE(std::string(model == 1 ? "Smear" : "Shutter") + ", throws at poll " +
                         std::to_string(after + 1));
            Set(kParamBlurModel, double(model));
            host->clearFaults();
            host->resetCancel();
            host->throwFrom(Callback::Abort, -1, after);
            HostWorld output(256, 256, PF_PixelFormat_ARGB32);
            output.fill(kSentinel);
            const std::vector<uint8_t> before = output.storage();
            const host::FrameResult r = Render(output);
            host->clearFaults();
            if (r.err() == PF_Err_NONE) continue;  // the render ended before that poll
            EXPECT_EQ(r.err(), PF_Err_INTERNAL_STRUCT_DAMAGED);
            EXPECT_EQ(output.storage(), before);
        }
    }
}

TEST_F(RenderTest, ATileRowBeyondTwoToTheTwentySeventhIsOutOfMemory) {
    // Every pixel of a 2048 x 520 frame moves 10000 px right and 10000 down,
    // so each box covers every tile: one tile row alone holds 1,064,960 sources
    // on 128 tiles, 136 million entries, past the cap of 2^27. Bands of tile
    // rows cannot split it further.
    constexpr int32_t kWidth = 2048, kHeight = 520;
    HostWorld source(kWidth, kHeight, PF_PixelFormat_ARGB32);
    HostWorld vectors(kWidth, kHeight, PF_PixelFormat_ARGB32);
    vectors.fill({255, 255, 0, 0});  // normalised: +1 right, +1 down
    Layers(&source, &vectors, nullptr);
    host->setFloat(kParamMaxDisplacement, 1000.0);
    host->setFloat(kParamBlurMultiplier, 10.0);
    HostWorld output(kWidth, kHeight, PF_PixelFormat_ARGB32);
    output.fill(kSentinel);
    const std::vector<uint8_t> before = output.storage();
    EXPECT_EQ(Render(output).err(), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(output.storage(), before);
}

// The Shutter model's cap on moving sources is out of memory to the host,
// and says what it is.
TEST_F(RenderTest, ShutterMotionFarBeyondTheFrameSaysWhyItFails) {
    HostWorld source(64, 48, PF_PixelFormat_ARGB32);
    HostWorld vectors(64, 48, PF_PixelFormat_ARGB32);
    vectors.fill({255, 255, 0, 0});  // normalised: +1 right, +1 down
    Layers(&source, &vectors, nullptr);
    host->setFloat(kParamMaxDisplacement, 100000.0);
    host->setFloat(kParamBlurMultiplier, 10.0);
    Set(kParamBlurModel, 2);
    HostWorld output(64, 48, PF_PixelFormat_ARGB32);
    output.fill(kSentinel);
    const std::vector<uint8_t> before = output.storage();
    const host::FrameResult r = Render(output);
    EXPECT_EQ(r.err(), PF_Err_OUT_OF_MEMORY);
    EXPECT_NE(std::string(r.out.return_msg).find("too far beyond the frame"), std::string::npos)
        << r.out.return_msg;
    EXPECT_EQ(output.storage(), before);
}

TEST_F(RenderFailureTest, PlanesThatCannotBeMadeFailWithTheirCodes) {
    // The output claims a size its pixels do not have. Both roads allocate
    // their planes before reading or writing a pixel, so only the size counts;
    // rows too short for the claimed width are refused before anything.
    const struct {
        const char* what;
        int32_t side;
        A_long rowbytes;
        PF_Err code;
    } sizes[] = {
        // 2^54 pixels of 16 bytes: more than any address space holds.
        {"memory exhausted", 1 << 27, A_long{1} << 29, PF_Err_OUT_OF_MEMORY},
        // About 2^62 pixels, in rows of one pixel's bytes.
        {"rows shorter than the width", INT32_MAX, 4, PF_Err_BAD_CALLBACK_PARAM},
    };
    for (const bool withVectors : {true, false}) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(withVectors ? "full render, " : "fallback, ") + size.what);
#if defined(__SANITIZE_ADDRESS__)
            // The sanitizer's allocator ends the program instead of failing.
            if (size.code == PF_Err_OUT_OF_MEMORY) continue;
#endif
            Layers(&source, withVectors ? &vectors : nullptr, &depth);
            HostWorld output(1, 1, PF_PixelFormat_ARGB32);
            output.fill(kSentinel);
            const A_long rowbytes = output.world()->rowbytes;
            output.world()->width = size.side;
            output.world()->height = size.side;
            output.world()->rowbytes = size.rowbytes;
            EXPECT_EQ(Render(output).err(), size.code);
            output.world()->width = 1;
            output.world()->height = 1;
            output.world()->rowbytes = rowbytes;
            EXPECT_TRUE(PixelIs(output, 0, 0, kSentinel));
        }
    }
}

// Which road a frame takes: output mode and whether a vector layer is chosen.
struct Road {
    const char* what;
    A_long outputMode;
    bool vectors;
};
constexpr Road kRoads[] = {
    {"full render", 1, true},
    {"fallback", 1, false},
    {"raw vectors view", 2, true},
    {"adjusted depth view", 3, true},
};

TEST_F(RenderFailureTest, AnEmptyOutputIsDoneWithoutWorkOnEveryRoad) {
    const struct {
        int32_t width, height;
        bool storage;  // an empty world that still points at pixel memory
    } sizes[] = {{0, 200, false}, {24, 0, false}, {0, 0, false}, {0, 200, true}, {24, 0, true}};
    for (const Road& road : kRoads) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(road.what) + ", " + std::to_string(size.width) + " x " +
                         std::to_string(size.height) + (size.storage ? " with storage" : ""));
            OutputMode(road.outputMode);
            Layers(&source, road.vectors ? &vectors : nullptr, &depth);
            host->clearCalls();
            HostWorld output(size.storage ? 24 : size.width, size.storage ? 200 : size.height,
                             PF_PixelFormat_ARGB32);
            output.fill(kSentinel);
            const std::vector<uint8_t> before = output.storage();
            output.world()->width = size.width;
            output.world()->height = size.height;
            EXPECT_EQ(Render(output).err(), PF_Err_NONE);
            EXPECT_EQ(output.storage(), before);
            // Not even the format is asked for, nor is cancellation polled.
            EXPECT_EQ(host->callCount(Callback::GetPixelFormat), 0);
            EXPECT_EQ(host->callCount(Callback::Abort), 0);
        }
    }
}

TEST_F(RenderFailureTest, AnOutputWithoutPixelsIsLeftAloneOnEveryRoad) {
    for (const FormatCase& f : kFormats) {
        HostWorld layer(24, 200, f.format);
        for (const Road& road : kRoads) {
            SCOPED_TRACE(std::string(f.name) + ", " + road.what);
            OutputMode(road.outputMode);
            Layers(&layer, road.vectors ? &layer : nullptr, &layer);
            HostWorld output(24, 200, f.format, 0, false);
            EXPECT_EQ(Render(output).err(), PF_Err_NONE);
            EXPECT_FALSE(output.hasPixels());
        }
    }
}

}  // namespace
}  // namespace tessaroon::testing

// Whole frames through the real module file: pre-render then the CPU smart
// render, with worlds the test fills in the format's own units and reads back
// exactly. The host's books are checked after every test.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/ParamsTable.h"
#include "integration/ModuleFixture.h"

namespace tessaroon::testing {

using host::Channels;
using host::HostWorld;

struct FormatCase {
    PF_PixelFormat format;
    const char* name;
    float full;  // full scale in the format's units
};

inline constexpr FormatCase kFormats[] = {
    {PF_PixelFormat_ARGB32, "8-bit", 255.0f},
    {PF_PixelFormat_ARGB64, "16-bit", 32768.0f},
    {PF_PixelFormat_ARGB128, "float", 1.0f},
};

// A fraction of full scale as the output write stores it: unchanged in float,
// truncated toward zero in 8 and 16 bits. Worked in double, so it is exact for
// the fractions the tests use, which lie clear of the integers.
inline float Stored(const FormatCase& f, double v) {
    if (f.format == PF_PixelFormat_ARGB128) return float(v);
    return float(std::floor(v * double(f.full)));
}

inline Channels StoredPixel(const FormatCase& f, double a, double r, double g, double b) {
    return {Stored(f, a), Stored(f, r), Stored(f, g), Stored(f, b)};
}

inline std::string Show(const Channels& c) {
    std::ostringstream s;
    s << "{a " << c.a << ", r " << c.r << ", g " << c.g << ", b " << c.b << "}";
    return s.str();
}

inline ::testing::AssertionResult PixelIs(const HostWorld& w, int32_t x, int32_t y,
                                          const Channels& want) {
    const Channels got = w.get(x, y);
    if (got.a == want.a && got.r == want.r && got.g == want.g && got.b == want.b) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << Show(got) << ", expected " << Show(want);
}

// Every pixel against its expected value; stops after a few mismatches so a
// wrong frame reads as a handful of lines.
inline ::testing::AssertionResult FrameIs(const HostWorld& w,
                                          const std::function<Channels(int32_t, int32_t)>& want) {
    int wrong = 0;
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (int32_t y = 0; y < w.height(); ++y) {
        for (int32_t x = 0; x < w.width(); ++x) {
            const ::testing::AssertionResult one = PixelIs(w, x, y, want(x, y));
            if (one) continue;
            if (++wrong <= 5) result << one.message() << "\n";
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return result << wrong << " pixels differ";
}

// The bytes past the last pixel of every row, which a host may use for its
// own purposes, are still as made: zero.
inline ::testing::AssertionResult PaddingIsZero(const HostWorld& w) {
    const size_t used = size_t(w.width()) * size_t(host::BytesPerPixel(w.format()));
    for (int32_t y = 0; y < w.height(); ++y) {
        const uint8_t* row = w.row(y);
        for (size_t i = used; i < size_t(w.world()->rowbytes); ++i) {
            if (row[i] != 0) {
                return ::testing::AssertionFailure()
                       << "row " << y << " padding byte " << (i - used) << " is " << int(row[i]);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline int32_t Clamp(int64_t v, int32_t size) { return v < 0 ? 0 : (v < size ? int32_t(v) : size - 1); }

// A value no road writes, so an untouched output is easy to tell.
inline constexpr Channels kSentinel = {7.0f, 11.0f, 13.0f, 17.0f};

// 8-bit layers where every setting shows: varied colours and coverage,
// normalised motion of up to about 7 px in every direction at the default
// scale of 32, and depth whose channels differ so each reading orders
// differently.
inline void FillBusy(HostWorld& source, HostWorld& vectors, HostWorld& depth, uint32_t seed) {
    std::mt19937 rng(seed);
    const auto byte = [&](uint32_t lo, uint32_t hi) { return float(lo + rng() % (hi - lo + 1)); };
    for (int32_t y = 0; y < source.height(); ++y) {
        for (int32_t x = 0; x < source.width(); ++x) {
            source.set(x, y, {byte(0, 255), byte(0, 255), byte(0, 255), byte(0, 255)});
            vectors.set(x, y, {byte(0, 255), byte(100, 156), byte(100, 156), byte(0, 255)});
            depth.set(x, y, {byte(0, 255), byte(0, 255), byte(0, 255), byte(0, 255)});
        }
    }
}

// The three 8-bit layers of a busy frame, filled as FillBusy fills them.
struct BusyFrame {
    BusyFrame(int32_t width, int32_t height, uint32_t seed)
        : source(width, height, PF_PixelFormat_ARGB32),
          vectors(width, height, PF_PixelFormat_ARGB32),
          depth(width, height, PF_PixelFormat_ARGB32) {
        FillBusy(source, vectors, depth, seed);
    }
    HostWorld source, vectors, depth;
};

// A copy of a world moved sx columns right and sy rows down inside a larger
// one, the uncovered strip filled with pad. Placed at origin (ox - sx,
// oy - sy) it shows an output at (ox, oy) what the original at (ox, oy) would.
inline std::unique_ptr<HostWorld> Shifted(const HostWorld& w, int32_t sx, int32_t sy,
                                          Channels pad) {
    auto moved = std::make_unique<HostWorld>(w.width() + sx, w.height() + sy, w.format());
    moved->fill(pad);
    for (int32_t y = 0; y < w.height(); ++y)
        for (int32_t x = 0; x < w.width(); ++x) moved->set(x + sx, y + sy, w.get(x, y));
    return moved;
}

class RenderTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_EQ(host->ParamsSetup().err, PF_Err_NONE);
    }

    // Whatever the road, nothing stays checked out, locked or acquired.
    void TearDown() override {
        host->clearFaults();
        EXPECT_EQ(host->liveHandles(), 0);
        EXPECT_EQ(host->outstandingSuites(), 0);
        EXPECT_EQ(host->outstandingParamCheckouts(), 0);
    }

    void Layers(HostWorld* source, HostWorld* vectors, HostWorld* depth) {
        host->setLayer(kParamSource, source);
        host->setLayer(kParamMotionVectorsLayer, vectors);
        host->setLayer(kParamDepthMapLayer, depth);
    }

    // "Output Mode" by popup choice: 1 Final Render, 2 Raw Vectors, 3 Adjusted Depth.
    void OutputMode(A_long choice) { host->setInt(kParamOutputMode, choice); }

    host::FrameResult Render(HostWorld& output) {
        host::FrameRequest request;
        request.output = &output;
        return host->RenderFrame(request);
    }

    // Renders and returns the output's bytes; the render must succeed.
    std::vector<uint8_t> RenderBytes(HostWorld& output) {
        const host::FrameResult r = Render(output);
        EXPECT_EQ(r.err(), PF_Err_NONE);
        return output.storage();
    }
};

}  // namespace tessaroon::testing

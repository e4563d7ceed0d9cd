// The full render of small frames whose every output value is worked out by
// hand from the smear's rules, in all three depths. Smears are 8 pixels long
// with linear falloff at strength 1, so a pixel d steps along a segment from
// its source has tau = d / 4 and weight 1 - d / 4, and one step across it the
// cross-section ramp is 0. Over a transparent background the result is the
// source colour times w with alpha w; the integer writes truncate. Other
// falloffs and strengths scale w by their rule.
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "integration/RenderFixture.h"

namespace tessaroon::testing {
namespace {

using host::Callback;

// How each depth encodes a motion of exactly 8 pixels, and no motion at all.
struct MotionEncoding {
    A_long mapping;  // 1 normalised, 2 raw
    double maxDisplacement;
    double multiplier;
    Channels still;
    Channels right;  // 8 px toward increasing column
    Channels along;  // 8 px along the column, up or down
};

MotionEncoding EncodingFor(const FormatCase& f) {
    switch (f.format) {
        case PF_PixelFormat_ARGB32:
            // Raw: red 255 reads as exactly 1, divided by the maximum 1 and
            // scaled by 1 x 8. Normalised 8-bit has no exact zero.
            return {2, 1.0, 8.0, {0, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
        case PF_PixelFormat_ARGB64:
            // Normalised: 16384 is exactly 0.5, 32768 gives +1, green 0 is +1
            // downward; scaled by 8 x 1.
            return {1, 8.0, 1.0, {0, 16384, 16384, 0}, {0, 32768, 16384, 0}, {0, 16384, 0, 0}};
        default:
            // Raw pixels: 8 / 64 x (64 x 1), every step exact.
            return {2, 64.0, 1.0, {0, 0, 0, 0}, {0, 8, 0, 0}, {0, 0, 8, 0}};
    }
}

class FullRenderTest : public RenderTest {
protected:
    void Use(const MotionEncoding& m) {
        host->setInt(kParamVectorChannelMapping, m.mapping);
        host->setFloat(kParamMaxDisplacement, m.maxDisplacement);
        host->setFloat(kParamBlurMultiplier, m.multiplier);
        host->setInt(kParamFalloffCurve, 1);  // Linear
        host->setFloat(kParamSmearStrength, 100.0);
    }
};

// Colour k weighted by w as written: float w x k; integers truncated.
float Weighted(const FormatCase& f, float k, double w) {
    if (f.format == PF_PixelFormat_ARGB128) return float(w) * k;
    return float(std::floor(w * double(k)));
}

// The falloff of Linear, Quadratic and Cubic at tau = d / 4, by the rule.
double Falloff(A_long curve, int32_t d) {
    const double rest = 1.0 - d / 4.0;
    return curve == 2 ? rest * rest : curve == 3 ? rest * rest * rest : rest;
}

TEST_F(FullRenderTest, OneMovingPixelPaintsItsFalloffAlongItsVector) {
    const struct {
        const char* what;
        int32_t width, height, x, y;
        bool horizontal;
    } geometries[] = {
        {"horizontal", 16, 8, 6, 3, true},
        {"along the column", 16, 8, 6, 4, false},
        {"cut at the left edge", 16, 8, 1, 3, true},
        {"across a tile border", 40, 8, 15, 3, true},
        // Rows 125 to 131: the 128-row chunk border, and worker bands.
        {"across the chunk border", 40, 140, 16, 128, false},
    };
    const struct {
        A_long curve;
        double strength;  // percent
    } weightings[] = {{1, 100}, {2, 100}, {3, 100}, {1, 50}, {3, 50}};
    for (const FormatCase& f : kFormats) {
        SCOPED_TRACE(f.name);
        const MotionEncoding m = EncodingFor(f);
        Use(m);
        // Odd channel values keep w x k, w being a multiple of 1/128, clear of
        // the integers. The float colour's alpha of 2 covers no more than 1
        // and stays on its own pixel.
        const Channels colour = f.format == PF_PixelFormat_ARGB32 ? Channels{255, 255, 201, 3}
                                : f.format == PF_PixelFormat_ARGB64
                                    ? Channels{32768, 32768, 20001, 3}
                                    : Channels{2.0f, 1.0f, 0.625f, 2.0f};
        const int32_t bytes = host::BytesPerPixel(f.format);
        for (const auto& g : geometries) {
            // Rows padded, some to odd lengths, as hosts may hand them over.
            HostWorld source(g.width, g.height, f.format, g.width * bytes + 3);
            source.set(g.x, g.y, colour);
            HostWorld vectors(g.width, g.height, f.format, g.width * bytes + 8);
            vectors.fill(m.still);
            vectors.set(g.x, g.y, g.horizontal ? m.right : m.along);
            Layers(&source, &vectors, nullptr);
            for (const auto& wt : weightings) {
                SCOPED_TRACE(std::string(g.what) + ", curve " + std::to_string(wt.curve) +
                             ", strength " + std::to_string(wt.strength));
                host->setInt(kParamFalloffCurve, wt.curve);
                host->setFloat(kParamSmearStrength, wt.strength);
                HostWorld output(g.width, g.height, f.format, g.width * bytes + 5);
                output.fill(kSentinel);
                ASSERT_EQ(Render(output).err(), PF_Err_NONE);
                EXPECT_TRUE(FrameIs(output, [&](int32_t x, int32_t y) {
                    if (x == g.x && y == g.y) return colour;
                    const int32_t along = std::abs(g.horizontal ? x - g.x : y - g.y);
                    const int32_t across = g.horizontal ? y - g.y : x - g.x;
                    if (across != 0 || along >= 4) return Channels{0, 0, 0, 0};
                    const double w = Falloff(wt.curve, along) * wt.strength / 100.0;
                    return Channels{Stored(f, w), Weighted(f, colour.r, w),
                                    Weighted(f, colour.g, w), Weighted(f, colour.b, w)};
                }));
                EXPECT_TRUE(PaddingIsZero(output));
            }
        }
    }
}

// Two 8-pixel smears on row 2 meeting between their sources: P red at
// column 4, Q blue at column 8, the pixel at column 6 opaque green. Columns
// 5, 6, 7 receive P at w 0.75, 0.5, 0.25 and Q at 0.25, 0.5, 0.75; the
// farther source goes first and the nearer one over it, colour = w C +
// (1 - w) A and alpha = (1 - w) A + w. The depth test (tolerance 0) drops a
// source farther than the receiving pixel.
struct Fraction {
    double a, r, g, b;
};
using Row = std::map<int32_t, Fraction>;  // columns not listed stay transparent black

const Row kShared = {
    {1, {.25, .25, 0, 0}}, {2, {.5, .5, 0, 0}},   {3, {.75, .75, 0, 0}}, {4, {1, 1, 0, 0}},
    {8, {1, 0, 0, 1}},     {9, {.75, 0, 0, .75}}, {10, {.5, 0, 0, .5}},  {11, {.25, 0, 0, .25}},
};
const Row kPFarQNear = {
    {5, {.8125, .5625, 0, .25}}, {6, {1, .25, .25, .5}}, {7, {.8125, .0625, 0, .75}}};
const Row kPNearQFar = {
    {5, {.8125, .75, 0, .0625}}, {6, {1, .5, .25, .25}}, {7, {.8125, .25, 0, .5625}}};
// Column 5 at mid depth lets only Q through; column 6, nearest of all, neither.
const Row kBlocked = {{5, {.25, 0, 0, .25}}, {6, {1, 0, 1, 0}}, {7, {.8125, .0625, 0, .75}}};

enum Depth { kBack, kFar, kMid, kNear, kNearest };

float DepthUnits(const FormatCase& f, Depth d) {
    static constexpr float kFraction[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    if (f.format == PF_PixelFormat_ARGB128) return kFraction[d];
    return std::round(kFraction[d] * f.full);
}

TEST_F(FullRenderTest, NearerSmearsCoverFartherOnesAndTheDepthTestBlocks) {
    host->setInt(kParamDepthChannel, 1);  // Red
    host->setFloat(kParamDepthTolerance, 0.0);
    const struct {
        const char* what;
        Depth p, q, column5, column6;
        bool depthAbsent;  // the depth world has no pixels
        const Row& row;
    } cases[] = {
        {"P far, Q near", kFar, kNear, kBack, kBack, false, kPFarQNear},
        {"P near, Q far", kNear, kFar, kBack, kBack, false, kPNearQFar},
        {"receivers nearer than sources", kFar, kNear, kMid, kNearest, false, kBlocked},
        // Without depth: scan order, P then Q, and no test.
        {"depth world without pixels", kNear, kFar, kMid, kNearest, true, kPFarQNear},
    };
    for (const FormatCase& f : kFormats) {
        SCOPED_TRACE(f.name);
        const MotionEncoding m = EncodingFor(f);
        Use(m);
        HostWorld source(16, 5, f.format);
        source.set(4, 2, {f.full, f.full, 0, 0});
        source.set(8, 2, {f.full, 0, 0, f.full});
        source.set(6, 2, {f.full, 0, f.full, 0});
        HostWorld vectors(16, 5, f.format);
        vectors.fill(m.still);
        vectors.set(4, 2, m.right);
        vectors.set(8, 2, m.right);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            HostWorld depth(16, 5, f.format, 0, !c.depthAbsent);
            if (!c.depthAbsent) {
                depth.set(4, 2, {0, DepthUnits(f, c.p), 0, 0});
                depth.set(8, 2, {0, DepthUnits(f, c.q), 0, 0});
                depth.set(5, 2, {0, DepthUnits(f, c.column5), 0, 0});
                depth.set(6, 2, {0, DepthUnits(f, c.column6), 0, 0});
            }
            Layers(&source, &vectors, &depth);
            HostWorld output(16, 5, f.format);
            ASSERT_EQ(Render(output).err(), PF_Err_NONE);
            EXPECT_TRUE(FrameIs(output, [&](int32_t x, int32_t y) {
                if (y != 2) return Channels{0, 0, 0, 0};
                for (const Row* row : {&kShared, &c.row}) {
                    const auto it = row->find(x);
                    if (it != row->end()) {
                        const Fraction& v = it->second;
                        return StoredPixel(f, v.a, v.r, v.g, v.b);
                    }
                }
                return Channels{0, 0, 0, 0};
            }));
        }
    }
}

TEST_F(FullRenderTest, ARefusedDepthCheckoutRendersWithoutDepth) {
    const FormatCase& f = kFormats[2];
    Use(EncodingFor(f));
    host->setInt(kParamDepthChannel, 1);
    host->setFloat(kParamDepthTolerance, 0.0);
    HostWorld source(16, 5, f.format);
    source.set(4, 2, {1, 1, 0, 0});
    source.set(8, 2, {1, 0, 0, 1});
    source.set(6, 2, {1, 0, 1, 0});
    HostWorld vectors(16, 5, f.format);
    vectors.set(4, 2, EncodingFor(f).right);
    vectors.set(8, 2, EncodingFor(f).right);
    HostWorld depth(16, 5, f.format);
    depth.set(4, 2, {0, 0.75f, 0, 0});  // P nearer: would put P on top
    depth.set(6, 2, {0, 1.0f, 0, 0});   // would block both
    Layers(&source, &vectors, &depth);
    host->fail(Callback::CheckoutLayerPixels, 4242, kParamDepthMapLayer);
    HostWorld output(16, 5, f.format);
    ASSERT_EQ(Render(output).err(), PF_Err_NONE);
    for (const auto& [x, v] : kPFarQNear) {
        EXPECT_TRUE(PixelIs(output, x, 2, StoredPixel(f, v.a, v.r, v.g, v.b)));
    }
}

// The host's progress bar: each model reports row of tiles after row, on the
// thread that called the render, and ends with every row done; a frame of one
// band reports along the way too.
TEST_F(RenderTest, ProgressIsReportedRowByRowToTheEnd) {
    BusyFrame busy(256, 256, 7);
    Layers(&busy.source, &busy.vectors, &busy.depth);
    for (const A_long model : {1, 2}) {
        SCOPED_TRACE(model == 1 ? "Smear" : "Shutter");
        Set(kParamBlurModel, double(model));
        std::vector<std::pair<A_long, A_long>> reports;
        const std::thread::id caller = std::this_thread::get_id();
        bool elsewhere = false;
        host->onProgress([&](A_long current, A_long total) {
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
            reports.emplace_back(current, total);
        });
        HostWorld output(256, 256, PF_PixelFormat_ARGB32);
        ASSERT_EQ(Render(output).err(), PF_Err_NONE);
        host->onProgress({});
        EXPECT_FALSE(elsewhere);
        ASSERT_GT(reports.size(), 4u);
        for (size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].first, A_long(i + 1));
            EXPECT_EQ(reports[i].second, A_long(reports.size()));
        }
    }
}

}  // namespace
}  // namespace tessaroon::testing

// The CPU smear on the scenes compositors meet, at 1920 x 1080 and 3840 x 2160,
// in the same run as the previous version (the smear as it stood before the
// SIMD tile kernel, worker pool and banded index) and the straightforward
// per-pixel form; threads 1 and all; the source build on its own; every
// falloff curve on the long pan. scripts/bench turns the times into ratios.
#include <benchmark/benchmark.h>

#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "BenchFrames.h"
#include "PeakHeap.h"
#include "StraightforwardSmear.h"
#include "common/WorkerPool.h"
#include "previous/OrderedSmearCpu.h"
#include "previous/SmearSources.h"
#include "smear/OrderedSmearCpu.h"
#include "smear/SmearSources.h"

namespace tessaroon::bench {
namespace {

// Argument 0 means every hardware thread.
unsigned ThreadsFor(const benchmark::State& state, int arg) {
    return state.range(arg) == 0 ? HardwareThreads() : unsigned(state.range(arg));
}

void ReportMegapixels(benchmark::State& state, const BenchFrame& f) {
    state.counters["MP/s"] = benchmark::Counter(double(f.width) * double(f.height) * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// This version's bits, the yardstick every other form must meet.
std::vector<PixelRGBA> ThisVersion(const BenchFrame& f, const RenderSettings& s) {
    std::vector<PixelRGBA> result(f.pixels.size());
    OrderedSmearCpuWith(HardwareThreads(), s, f.Input(), {result.data(), f.width, f.height}, nullptr);
    return result;
}

// A ratio only means something if both forms made the same bits.
void CheckSameBits(benchmark::State& state, const BenchFrame& f, const RenderSettings& s,
                   const std::vector<PixelRGBA>& other) {
    const std::vector<PixelRGBA> ours = ThisVersion(f, s);
    if (std::memcmp(ours.data(), other.data(), ours.size() * sizeof(PixelRGBA)) != 0) {
        state.SkipWithError("differs from this version's bits");
    }
}

enum class Form { ThisVersion, Previous };

// Width, threads and falloff curve (-1: the frame's own) from the arguments.
void SmearAs(benchmark::State& state, Form form, Scene scene) {
    const BenchFrame& f = SceneFrame(scene, int32_t(state.range(0)));
    const unsigned threads = ThreadsFor(state, 1);
    RenderSettings s = f.settings;
    if (state.range(2) >= 0) s.falloffCurve = int32_t(state.range(2));
    std::vector<PixelRGBA> result(f.pixels.size());
    ResetPeakHeap();
    for (auto _ : state) {
        int32_t code = 0;
        if (form == Form::ThisVersion) {
            code = OrderedSmearCpuWith(threads, s, f.Input(), {result.data(), f.width, f.height}, nullptr);
        } else {
            const previous::SmearInput in{f.pixels.data(), f.vectorX.data(), f.vectorY.data(),
                                          f.depth.data(),  f.width,          f.height};
            code = previous::OrderedSmearCpuWith(threads, s, in, {result.data(), f.width, f.height},
                                                 nullptr);
        }
        if (code == kSmearOutOfMemory) {
            state.SkipWithError("out of memory (the previous version's tile index passes its cap)");
            return;
        }
        if (code != kSmearDone) {
            state.SkipWithError("the smear failed");
            return;
        }
        benchmark::ClobberMemory();
    }
    ReportPeakHeap(state);
    ReportMegapixels(state, f);
    if (form == Form::Previous) CheckSameBits(state, f, s, result);
}

void BM_Smear(benchmark::State& state, Scene scene) { SmearAs(state, Form::ThisVersion, scene); }
void BM_PreviousSmear(benchmark::State& state, Scene scene) { SmearAs(state, Form::Previous, scene); }

void BM_StraightforwardSmear(benchmark::State& state, Scene scene) {
    const BenchFrame& f = SceneFrame(scene, int32_t(state.range(0)));
    const unsigned threads = ThreadsFor(state, 1);
    std::vector<PixelRGBA> result;
    ResetPeakHeap();
    for (auto _ : state) {
        try {
            result = StraightforwardSmear(threads, f.settings, f.Input());
        } catch (const std::exception&) {
            state.SkipWithError("out of memory (its whole-frame tile index passes the cap)");
            return;
        }
        benchmark::ClobberMemory();
    }
    ReportPeakHeap(state);
    ReportMegapixels(state, f);
    CheckSameBits(state, f, f.settings, result);
}

// The product's source build: sorted sources, band plan and every band's
// index, one band alive at a time as in a render.
void BM_BuildSmearSources(benchmark::State& state, Scene scene) {
    const BenchFrame& f = SceneFrame(scene, int32_t(state.range(0)));
    const RenderSettings& s = f.settings;
    WorkerPool pool(ThreadsFor(state, 1));
    size_t sources = 0;
    uint64_t entries = 0;
    size_t bands = 0;
    ResetPeakHeap();
    for (auto _ : state) {
        const SortedSources sorted =
            SortSources(pool, f.width, f.height, f.vectorX.data(), f.vectorY.data(), f.depth.data(),
                        true, s.orderingPrecision, s.blurMultiplier * s.maxDisplacement);
        const TilePlan plan = PlanTileBands(pool, sorted, kBandEntryBudget);
        entries = 0;
        for (const TileRows& rows : plan.bands) {
            const TileBand band = BuildTileBand(pool, sorted, plan, rows);
            entries += band.tileSources.size();
        }
        sources = sorted.sources.size();
        bands = plan.bands.size();
        benchmark::ClobberMemory();
    }
    ReportPeakHeap(state);
    ReportMegapixels(state, f);
    state.counters["sources"] = double(sources);
    state.counters["tileEntries"] = double(entries);
    state.counters["bands"] = double(bands);
}

void BM_PreviousBuildSmearSources(benchmark::State& state, Scene scene) {
    const BenchFrame& f = SceneFrame(scene, int32_t(state.range(0)));
    const RenderSettings& s = f.settings;
    ResetPeakHeap();
    for (auto _ : state) {
        try {
            const previous::OrderedSources os = previous::BuildSmearSources(
                f.width, f.height, f.vectorX.data(), f.vectorY.data(), f.depth.data(), true,
                s.orderingPrecision, s.blurMultiplier * s.maxDisplacement);
            benchmark::DoNotOptimize(os.tileSources.data());
        } catch (const std::exception&) {
            state.SkipWithError("out of memory (its whole-frame tile index passes the cap)");
            return;
        }
    }
    ReportPeakHeap(state);
    ReportMegapixels(state, f);
}

// {width, threads, falloff curve} for each frame size and thread count.
void SizesAndThreads(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "threads", "curve"});
    for (int64_t width : {1920, 3840})
        for (int64_t threads : {1, 0}) b->Args({width, threads, -1});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

// The long pan at 1080p on one thread, at every falloff curve.
void EveryCurve(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "threads", "curve"});
    // 1 Linear, 2 Quadratic, 3 Cubic, 4 Exponential.
    for (int64_t curve = 1; curve <= 4; ++curve) b->Args({1920, 1, curve});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

// The per-pixel form takes minutes: 1080p, every thread, once.
void StraightforwardSize(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "threads"})->Args({1920, 0});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

void SourceBuildSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "threads"});
    for (int64_t width : {1920, 3840})
        for (int64_t threads : {1, 0}) b->Args({width, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

void PreviousSourceBuildSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width"})->Arg(1920)->Arg(3840);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

#define TESSAROON_SCENE_BENCHMARKS(name, scene)                                                  \
    BENCHMARK_CAPTURE(BM_BuildSmearSources, name, scene)->Apply(SourceBuildSizes);               \
    BENCHMARK_CAPTURE(BM_PreviousBuildSmearSources, name, scene)->Apply(PreviousSourceBuildSizes); \
    BENCHMARK_CAPTURE(BM_Smear, name, scene)->Apply(SizesAndThreads);                            \
    BENCHMARK_CAPTURE(BM_PreviousSmear, name, scene)->Apply(SizesAndThreads);                    \
    BENCHMARK_CAPTURE(BM_StraightforwardSmear, name, scene)->Apply(StraightforwardSize)

TESSAROON_SCENE_BENCHMARKS(pan, Scene::LongPan);
TESSAROON_SCENE_BENCHMARKS(objects, Scene::SmallObjects);
TESSAROON_SCENE_BENCHMARKS(diagonal, Scene::LongDiagonal);
TESSAROON_SCENE_BENCHMARKS(layers, Scene::LayeredPan);

BENCHMARK_CAPTURE(BM_Smear, pan_curves, Scene::LongPan)->Apply(EveryCurve);
BENCHMARK_CAPTURE(BM_PreviousSmear, pan_curves, Scene::LongPan)->Apply(EveryCurve);

}  // namespace
}  // namespace tessaroon::bench

BENCHMARK_MAIN();

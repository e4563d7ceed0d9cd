// The two blur models side by side, in the same run, on the scenes
// compositors meet at 1920 x 1080 and 3840 x 2160: the Shutter model's time
// against the smear's on the same frame and threads, and against the Shutter
// model's first version (frozen in previous/shutter/), with the peak heap of
// each. TESSAROON_BENCH_SIMD=SSE2, AVX2 or AVX-512 holds both models to that
// instruction set, so one machine shows the ratio on each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "BenchFrames.h"
#include "PeakHeap.h"
#include "common/WorkerPool.h"
#include "previous/shutter/ShutterCpu.h"
#include "shutter/ShutterCpu.h"
#include "smear/OrderedSmearCpu.h"
#include "smear/SmearSimd.h"

namespace tessaroon::bench {
namespace {

unsigned ThreadsFor(const benchmark::State& state) {
    return state.range(1) == 0 ? HardwareThreads() : unsigned(state.range(1));
}

enum class Model { Smear, Shutter, FirstShutter };

template <Model kModel>
void BM_BlurModel(benchmark::State& state, Scene scene) {
    const BenchFrame& f = SceneFrame(scene, int32_t(state.range(0)));
    RenderSettings s = f.settings;
    s.blurModel = kModel == Model::Smear ? kBlurModelSmear : kBlurModelShutter;
    WorkerPool pool(ThreadsFor(state));
    std::vector<PixelRGBA> result(f.pixels.size());
    const SmearOutput out{result.data(), f.width, f.height};
    ResetPeakHeap();
    for (auto _ : state) {
        int32_t code = kSmearDone;
        switch (kModel) {
            case Model::Smear: code = OrderedSmearCpu(pool, s, f.Input(), out, {}); break;
            case Model::Shutter: code = ShutterCpu(pool, s, f.Input(), out, {}); break;
            case Model::FirstShutter: code = shutter_v1::ShutterCpu(pool, s, f.Input(), out, {}); break;
        }
        if (code != kSmearDone) state.SkipWithError("the render failed");
        benchmark::ClobberMemory();
    }
    ReportPeakHeap(state);
    state.counters["MP/s"] = benchmark::Counter(double(f.width) * double(f.height) * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Smear(benchmark::State& state, Scene scene) { BM_BlurModel<Model::Smear>(state, scene); }
void BM_Shutter(benchmark::State& state, Scene scene) { BM_BlurModel<Model::Shutter>(state, scene); }
void BM_FirstShutter(benchmark::State& state, Scene scene) {
    BM_BlurModel<Model::FirstShutter>(state, scene);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "threads"});
    for (int64_t width : {1920, 3840})
        for (int64_t threads : {1, 2, 0}) b->Args({width, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

BENCHMARK_CAPTURE(BM_Smear, pan, Scene::LongPan)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Shutter, pan, Scene::LongPan)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FirstShutter, pan, Scene::LongPan)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Smear, objects, Scene::SmallObjects)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Shutter, objects, Scene::SmallObjects)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FirstShutter, objects, Scene::SmallObjects)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Smear, diagonal, Scene::LongDiagonal)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Shutter, diagonal, Scene::LongDiagonal)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FirstShutter, diagonal, Scene::LongDiagonal)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Smear, layers, Scene::LayeredPan)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Shutter, layers, Scene::LayeredPan)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FirstShutter, layers, Scene::LayeredPan)->Apply(Sizes);

// The instruction set TESSAROON_BENCH_SIMD names, if this processor has it.
bool HoldToAskedSimd() {
    const char* asked = std::getenv("TESSAROON_BENCH_SIMD");
    if (asked != nullptr && *asked != '\0') {
        bool found = false;
        for (const SmearSimd path : AvailableSmearSimd()) {
            if (std::strcmp(SmearSimdName(path), asked) != 0) continue;
            ForceSmearSimdForTesting(path);
            found = true;
        }
        if (!found) {
            std::fprintf(stderr, "TESSAROON_BENCH_SIMD=%s: this processor has no such path (SSE2, AVX2, AVX-512)\n",
                         asked);
            return false;
        }
    }
    benchmark::AddCustomContext("simd", SmearSimdName(ActiveSmearSimd()));
    return true;
}

}  // namespace
}  // namespace tessaroon::bench

int main(int argc, char** argv) {
    if (!tessaroon::bench::HoldToAskedSimd()) return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The tessaroon package's binary part: arrays in and out, the render on a
// thread of its own so this one stays free for Ctrl-C and progress.
#include <nanobind/nanobind.h>
#include <nanobind/ndarray.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/pair.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/tuple.h>
#include <nanobind/stl/vector.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "cli/common/ToolError.h"
#include "python/ArrayRender.h"

namespace nb = nanobind;

namespace tessaroon::python {

namespace {

using Array = nb::ndarray<nb::numpy, nb::device::cpu, nb::ro, nb::ndim<3>>;

// The match is exact: a float64 array raises a TypeError instead of being narrowed.
cli::SampleKind KindOf(const Array& a) {
    const nb::dlpack::dtype t = a.dtype();
    if (t == nb::dtype<float>()) return cli::SampleKind::Float;
    if (t == nb::dtype<uint16_t>()) return cli::SampleKind::UInt16;
    if (t == nb::dtype<uint8_t>()) return cli::SampleKind::UInt8;
    throw nb::type_error("images are float32, uint16 or uint8");
}

// An RGBA image of the array's samples, whatever its strides.
cli::PixelImage ImageOf(const Array& a) {
    if (a.shape(2) != 4) throw nb::value_error("images are height x width x 4 (RGBA)");
    cli::PixelImage image;
    image.header.width = int(a.shape(1));
    image.header.height = int(a.shape(0));
    image.header.kind = KindOf(a);
    image.header.channelNames = {"R", "G", "B", "A"};
    image.header.alphaChannel = 3;
    // The header is filled in first, as allocate takes no arguments and has only the header to go
    // by.
    image.allocate();
    const auto* base = static_cast<const uint8_t*>(a.data());
    const size_t item = a.itemsize();
    cli::WithSamples(image, [&](auto& samples) {
        // Samples are written packed, row by row and four to a pixel, whatever gaps the array has.
        auto* out = reinterpret_cast<uint8_t*>(samples.data());
        for (size_t y = 0; y < a.shape(0); ++y) {
            for (size_t x = 0; x < a.shape(1); ++x) {
                for (size_t c = 0; c < 4; ++c) {
                    // Strides count elements, not bytes, and are negative for a flipped array,
                    // hence the signed sum. In a packed float32 array 10 wide they are 40, 4 and
                    // 1, so channel 3 of pixel x = 2, y = 1 is element 40 + 8 + 3 = 51, at byte
                    // 204.
                    const int64_t at = int64_t(y) * a.stride(0) + int64_t(x) * a.stride(1) + int64_t(c) * a.stride(2);
                    std::memcpy(out, base + at * int64_t(item), item);
                    out += item;
                }
            }
        }
    });
    return image;
}

// The image as a new array that owns its samples.
nb::object ArrayOf(cli::PixelImage image) {
    const size_t shape[3] = {size_t(image.header.height), size_t(image.header.width),
                             size_t(image.header.channels())};
    return cli::WithSamples(image, [&](auto& samples) -> nb::object {
        using Samples = std::decay_t<decltype(samples)>;
        // The samples move to the heap and the capsule deletes them when the last array using them
        // goes. The capsule exists before the array is made, so a failure there does not leak
        // them.
        auto* owned = new Samples(std::move(samples));
        nb::capsule owner(owned, [](void* p) noexcept { delete static_cast<Samples*>(p); });
        using Scalar = typename Samples::value_type;
        return nb::cast(nb::ndarray<nb::numpy, Scalar>(owned->data(), 3, shape, owner));
    });
}

// Tool failures as Python exceptions: what was asked for is wrong, a file
// cannot be read, or the module failed.
[[noreturn]] void RaiseToolError(const cli::ToolError& e) {
    // Needs the GIL, since it sets Python errors. PyErr_SetString comes before python_error, which
    // picks up the error already pending.
    switch (e.exitCode()) {
        case cli::kExitUsage: throw nb::value_error(e.what());
        case cli::kExitInput:
        case cli::kExitOutput: PyErr_SetString(PyExc_OSError, e.what()); throw nb::python_error();
        default: PyErr_SetString(PyExc_RuntimeError, e.what()); throw nb::python_error();
    }
}

// For calls made with the GIL held; exceptions other than ToolError pass through unchanged.
template <typename F>
decltype(auto) Translated(F&& f) {
    try {
        return f();
    } catch (const cli::ToolError& e) {
        RaiseToolError(e);
    }
}

// The render's thread and what it hands back. The caller waits with the GIL
// released, a short while at a time, to look for signals and progress.
struct RenderJob {
    // Guards the fields below except cancel, which is atomic so that the render can read it
    // without the lock.
    std::mutex lock;
    std::condition_variable changed;
    bool finished = false;
    long done = 0, total = 0;
    std::atomic<bool> cancel{false};
    std::optional<cli::PixelImage> result;
    std::exception_ptr failure;
};

nb::object Render(std::optional<Array> source, std::optional<Array> vectors, std::optional<Array> depth,
                  int bits, std::vector<std::pair<int, std::string>> controls, int threads,
                  nb::object progress) {
    // None is let in by the binding, so that it gets this message.
    if (!source || !vectors) throw nb::type_error("a source and vectors are needed");
    if (bits != 8 && bits != 16 && bits != 32) throw nb::value_error("bits is 8, 16 or 32");
    // Copied while the GIL is held and before the thread starts, so later changes to the caller's
    // arrays do not reach the render. The request only points at these copies.
    const cli::PixelImage sourceImage = ImageOf(*source);
    const cli::PixelImage vectorImage = ImageOf(*vectors);
    std::optional<cli::PixelImage> depthImage;
    if (depth) depthImage = ImageOf(*depth);
    ArrayRenderRequest request;
    request.source = &sourceImage;
    request.vectors = &vectorImage;
    request.depth = depthImage ? &*depthImage : nullptr;
    request.bits = bits;
    request.threads = threads;
    for (auto& [index, text] : controls) request.controls.push_back({index, std::move(text)});
    // Found before the thread starts, so a failure here has nothing to stop.
    const std::string modulePath = Translated([] { return PackagedModulePath(); });

    RenderJob job;
    // The worker touches no Python object and so never needs the GIL; progress crosses over as
    // plain numbers in the job.
    std::thread worker([&] {
        try {
            cli::PixelImage out = RenderArrays(modulePath, request, job.cancel, [&](long done, long total) {
                const std::lock_guard<std::mutex> g(job.lock);
                // A newer report overwrites one the waiting thread has not yet seen.
                job.done = done;
                job.total = total;
                job.changed.notify_all();
            });
            // This guard ends with the try block, before the mutex is locked again below; it is
            // not recursive, so the scopes must not overlap.
            const std::lock_guard<std::mutex> g(job.lock);
            job.result = std::move(out);
        } catch (...) {
            const std::lock_guard<std::mutex> g(job.lock);
            // An exception that left the thread's function would end the process, so it is carried
            // over to the waiting thread.
            job.failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> g(job.lock);
        job.finished = true;
        job.changed.notify_all();
    });
    // Whatever leaves this function, the render has stopped first: it reads
    // the images above.
    struct Joiner {
        RenderJob& job;
        std::thread& worker;
        // Declared after the job and the thread, so it runs before either is destroyed; destroying
        // a thread not yet joined would end the process. After a finished render, setting cancel
        // changes nothing.
        ~Joiner() {
            job.cancel = true;
            nb::gil_scoped_release free;
            worker.join();
        }
    } joiner{job, worker};

    // Below any real count, so a first report of 0 is still passed on.
    long reported = -1;
    for (;;) {
        bool finished = false;
        long done = 0, total = 0;
        {
            nb::gil_scoped_release free;
            // Taken after the GIL is released and dropped before it is retaken, so the worker is
            // not held up while this thread waits for the GIL.
            std::unique_lock<std::mutex> g(job.lock);
            // No condition is needed: an early wake only goes round the loop again, and a
            // notification sent before the wait began costs at most 50 ms.
            job.changed.wait_for(g, std::chrono::milliseconds(50));
            finished = job.finished;
            done = job.done;
            total = job.total;
        }
        if (PyErr_CheckSignals() != 0) throw nb::python_error();  // KeyboardInterrupt: the joiner cancels
        if (!progress.is_none() && total > 0 && done != reported) {
            reported = done;
            // Called with the GIL but not the job's lock, so a slow callback does not block the
            // worker. If it raises, the joiner cancels the render.
            progress(done, total);
        }
        // Tested after the report, so the last count is passed on before the loop ends.
        if (finished) break;
    }
    // Read without the lock: the worker stores the result or the failure before it sets finished,
    // and changes neither afterwards.
    if (job.failure) {
        try {
            std::rethrow_exception(job.failure);
        } catch (const cli::ToolError& e) {
            RaiseToolError(e);
        } catch (const cli::Cancelled&) {
            PyErr_SetNone(PyExc_KeyboardInterrupt);
            throw nb::python_error();
        } catch (const std::bad_alloc&) {
            // nanobind raises this as MemoryError.
            throw;
        }
    }
    if (!progress.is_none() && reported < 0) progress(1L, 1L);  // a frame with nothing to draw
    return ArrayOf(std::move(*job.result));
}

nb::list Parameters() {
    const std::vector<cli::ParamInfo> params = Translated([] { return ModuleParameters(PackagedModulePath()); });
    nb::list out;
    for (const cli::ParamInfo& p : params) {
        nb::dict d;
        // The number that render expects in its control pairs.
        d["index"] = p.index;
        d["name"] = p.name;
        d["kind"] = cli::KindName(p.kind);
        d["hidden"] = p.hidden;
        d["min"] = p.validMin;
        d["max"] = p.validMax;
        d["slider_min"] = p.sliderMin;
        d["slider_max"] = p.sliderMax;
        d["default"] = p.defaultValue;
        d["precision"] = p.precision;
        d["choices"] = p.choices;
        out.append(d);
    }
    return out;
}

nb::tuple Read(std::vector<std::string> args) {
    ReadLayers read;
    std::optional<cli::ToolError> failure;
    {
        // Reading large files takes a while; other threads may run meanwhile.
        nb::gil_scoped_release free;
        try {
            read = ReadAsTheToolWould(PackagedModulePath(), std::move(args));
        } catch (const cli::ToolError& e) {
            // Kept until the GIL is held again, because raising it sets a Python error.
            failure = e;
        }
    }
    if (failure) RaiseToolError(*failure);
    nb::list layers;
    for (auto& l : read.layers) {
        if (l) {
            layers.append(ArrayOf(std::move(*l)));
        } else {
            // None holds the place, so a missing depth still leaves three entries.
            layers.append(nb::none());
        }
    }
    nb::list controls;
    for (const ControlValue& c : read.controls) controls.append(nb::make_tuple(c.index, c.text));
    return nb::make_tuple(layers, read.bits, controls, read.warnings, read.notes);
}

void Write(const std::string& path, const Array& image) {
    // Copied before the GIL is released, so other threads changing the array meanwhile cannot
    // alter what is written.
    const cli::PixelImage pixels = ImageOf(image);
    std::optional<cli::ToolError> failure;
    {
        nb::gil_scoped_release free;
        try {
            WriteImage(path, pixels);
        } catch (const cli::ToolError& e) {
            failure = e;
        }
    }
    if (failure) RaiseToolError(*failure);
}

}  // namespace

NB_MODULE(_tessaroon, m) {
    m.doc() = "The binary part of the tessaroon package; use the package itself.";
    // Arguments marked none() accept None, which the others refuse before the function is entered.
    m.def("render", &Render, nb::arg("source").none(), nb::arg("vectors").none(), nb::arg("depth").none(),
          nb::arg("bits"), nb::arg("controls"), nb::arg("threads"), nb::arg("progress").none());
    m.def("parameters", &Parameters);
    m.def("read", &Read, nb::arg("args"));
    m.def("write", &Write, nb::arg("path"), nb::arg("image"));
    m.def("module_path", [] { return Translated([] { return PackagedModulePath(); }); });
}

}  // namespace tessaroon::python

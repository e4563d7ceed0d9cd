"""The package against the tool: the same inputs and settings give the same
bits, whatever the model, depth or thread; and what callers get wrong is
named."""
import os
import signal
import subprocess
import sys
import textwrap
import threading

import numpy as np
import pytest

import tessaroon


def run_tool(tool, *args):
    r = subprocess.run([tool, "render", *args, "--colorspace-out", "linear"], capture_output=True, text=True)
    assert r.returncode == 0, r.stderr


def read_back(path, bits):
    return tessaroon.read_layers(str(path), bits=bits).source


@pytest.fixture(scope="module")
def layer_files(sample, tmp_path_factory):
    """The sample's passes at each depth: float as they are, and 8 and 16-bit
    files (data to the tool) with the vectors centred on 0.5 (1 is 128 px)."""
    folder = tmp_path_factory.mktemp("layers")
    made = {32: (str(sample / "beauty.exr"), str(sample / "vectors.exr"), str(sample / "depth.exr"))}
    for bits, kind in ((8, "uint8"), (16, "uint16")):
        beauty, vectors, depth = (str(folder / f"{name}{bits}.png") for name in ("beauty", "vectors", "depth"))
        subprocess.run(["oiiotool", made[32][0], "-d", kind, "-o", beauty], check=True)
        subprocess.run(["oiiotool", made[32][1], "--mulc", "0.00390625", "--addc", "0.5", "-d", kind, "-o",
                        vectors], check=True)
        subprocess.run(["oiiotool", made[32][2], "-d", kind, "-o", depth], check=True)
        made[bits] = (beauty, vectors, depth)
    return made


@pytest.mark.parametrize("model", ["smear", "shutter"])
def test_blender_passes_equal_the_tool(tool, sample, tmp_path, model):
    passes = tessaroon.read_passes(str(sample / "blender_multilayer.exr"))
    assert passes.controls["model"] == "shutter"  # what the preset renders
    controls = {**passes.controls, "model": model}
    ours = tessaroon.render(passes.source, passes.vectors, passes.depth, **controls)
    out = tmp_path / "out.exr"
    run_tool(tool, str(sample / "blender_multilayer.exr"), "--from", "blender", "--set",
             f"Blur Model={model}", "-o", str(out))
    expected = read_back(out, 32)
    assert ours.dtype == np.float32
    assert np.array_equal(ours.view(np.uint32), expected.view(np.uint32))


@pytest.mark.parametrize("model", ["smear", "shutter"])
@pytest.mark.parametrize("bits", [8, 16, 32])
def test_files_at_every_depth_equal_the_tool(tool, layer_files, tmp_path, model, bits):
    source, vectors, depth = layer_files[bits]
    controls = {"Vector Channel Mapping": 2 if bits == 32 else 1, "Vector Max Displacement": 128.0,
                "Blur Multiplier": 1.0, "Smear Strength (%)": 60.0}
    read = tessaroon.read_layers(source, vectors=vectors, depth=depth, bits=bits)
    ours = tessaroon.render(read.source, read.vectors, read.depth, model=model, bits=bits, **controls)
    assert not np.array_equal(ours, read.source)
    out = tmp_path / ("out.exr" if bits == 32 else "out.png")
    args = [source, "--vectors", vectors, "--depth", depth, "--bits", str(bits), "-o", str(out),
            "--set", f"Blur Model={model}"]
    for name, value in controls.items():
        args += ["--set", f"{name}={value}"]
    run_tool(tool, *args)
    assert ours.dtype == {8: np.uint8, 16: np.uint16, 32: np.float32}[bits]
    assert np.array_equal(ours, read_back(out, bits))


def test_arrays_in_any_layout_give_the_same_result(sample):
    passes = tessaroon.read_passes(str(sample / "blender_multilayer.exr"))
    expected = tessaroon.render(passes.source, passes.vectors, passes.depth, **passes.controls)
    # Views: flipped rows, a wider buffer's columns, channels of a planar array.
    flipped = np.ascontiguousarray(passes.source[::-1])[::-1]
    wide = np.zeros((passes.source.shape[0], passes.source.shape[1] * 2, 4), np.float32)
    wide[:, ::2] = passes.vectors
    planar = np.ascontiguousarray(np.moveaxis(passes.depth, 2, 0))
    got = tessaroon.render(flipped, wide[:, ::2], np.moveaxis(planar, 0, 2), **passes.controls)
    assert np.array_equal(got.view(np.uint32), expected.view(np.uint32))
    # The inputs are read, never written.
    assert np.array_equal(np.moveaxis(planar, 0, 2), passes.depth)


def test_two_threads_at_once_equal_one_after_the_other(sample):
    passes = tessaroon.read_passes(str(sample / "blender_multilayer.exr"))
    jobs = [dict(passes.controls, model=m) for m in ("shutter", "smear")]
    alone = [tessaroon.render(passes.source, passes.vectors, passes.depth, **c) for c in jobs]
    together = [None, None]

    def run(i):
        together[i] = tessaroon.render(passes.source, passes.vectors, passes.depth, threads=1, **jobs[i])

    threads = [threading.Thread(target=run, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for a, b in zip(alone, together):
        assert np.array_equal(a.view(np.uint32), b.view(np.uint32))


def test_progress_reports_in_order_to_the_end(sample):
    passes = tessaroon.read_passes(str(sample / "blender_multilayer.exr"))
    reports = []
    tessaroon.render(passes.source, passes.vectors, passes.depth, progress=lambda d, t: reports.append((d, t)),
                     **passes.controls)
    assert reports, "progress was never called"
    assert reports[-1][0] == reports[-1][1]
    assert [d for d, _ in reports] == sorted(set(d for d, _ in reports))


def test_an_exception_from_progress_stops_the_render(sample):
    passes = tessaroon.read_passes(str(sample / "blender_multilayer.exr"))

    def refuse(done, total):
        raise RuntimeError("stop here")

    with pytest.raises(RuntimeError, match="stop here"):
        tessaroon.render(passes.source, passes.vectors, passes.depth, progress=refuse, **passes.controls)


def test_ctrl_c_cancels_the_render_and_raises_keyboard_interrupt():
    # A render of some seconds on one thread, interrupted soon after it
    # starts.
    script = textwrap.dedent("""
        import os, signal, sys, threading, time
        import numpy as np
        import tessaroon
        h, w = 1080, 1920
        source = np.random.default_rng(3).random((h, w, 4), dtype=np.float32)
        vectors = np.zeros((h, w, 4), np.float32)
        vectors[..., 0], vectors[..., 1] = 140.0, -60.0
        threading.Timer(0.5, lambda: os.kill(os.getpid(), signal.SIGINT)).start()
        start = time.monotonic()
        try:
            tessaroon.render(source, vectors, model="shutter", blur_multiplier=1, threads=1,
                             vector_channel_mapping="Raw Vectors (Float)", vector_max_displacement=1000)
        except KeyboardInterrupt:
            print("interrupted after %.1f s" % (time.monotonic() - start))
            sys.exit(0)
        print("finished")
        sys.exit(1)
    """)
    r = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=300)
    assert r.returncode == 0, r.stdout + r.stderr
    assert "interrupted" in r.stdout


IMAGE = np.zeros((8, 8, 4), np.float32)


@pytest.mark.parametrize("call, error, words", [
    (lambda: tessaroon.render(IMAGE.astype(np.float64), IMAGE), TypeError, "float32, uint16 or uint8"),
    (lambda: tessaroon.render(IMAGE[..., :3], IMAGE), ValueError, "height x width x 4"),
    (lambda: tessaroon.render(IMAGE, IMAGE[:4]), ValueError, "vectors is 8x4, the source 8x8"),
    (lambda: tessaroon.render(IMAGE.tolist(), IMAGE), TypeError, "numpy array"),
    (lambda: tessaroon.render(IMAGE, IMAGE, bits=12), ValueError, "8, 16 or 32"),
    (lambda: tessaroon.render(IMAGE, IMAGE, model="box"), ValueError, "'smear' or 'shutter'"),
    (lambda: tessaroon.render(IMAGE, IMAGE, threads=0), ValueError, "threads"),
    (lambda: tessaroon.render(IMAGE, IMAGE, blur_multiplyer=1), TypeError, "did you mean 'blur_multiplier'"),
    (lambda: tessaroon.render(IMAGE, IMAGE, blur_model="shutter"), TypeError, "model="),
    (lambda: tessaroon.render(IMAGE, IMAGE, blur_multiplier=1, **{"Blur Multiplier": 2}), TypeError, "twice"),
    (lambda: tessaroon.render(IMAGE, IMAGE, blur_multiplier=11), ValueError, "0 to 10"),
    (lambda: tessaroon.render(IMAGE, IMAGE, falloff_curve="Sine"), ValueError, "Exponential"),
    (lambda: tessaroon.render(IMAGE, IMAGE, invert_depth=1), TypeError, "True or False"),
    (lambda: tessaroon.read_passes("/nonexistent/shot.exr"), OSError, "/nonexistent/shot.exr"),
    (lambda: tessaroon.read_passes(__file__, shuter=0.5), TypeError, "did you mean 'shutter'"),
])
def test_mistakes_are_named(call, error, words):
    with pytest.raises(error, match=None) as caught:
        call()
    assert words in str(caught.value)


def test_controls_take_names_aliases_and_choice_numbers():
    rng = np.random.default_rng(5)
    source = rng.random((24, 32, 4), dtype=np.float32)
    vectors = np.zeros((24, 32, 4), np.float32)
    vectors[..., 0] = 5.0
    by_name = tessaroon.render(source, vectors, **{"Vector Channel Mapping": "Raw Vectors (Float)",
                                                   "Falloff Curve": "Cubic", "Blur Multiplier": 1.0})
    by_alias = tessaroon.render(source, vectors, vector_channel_mapping=2, falloff_curve=3, blur_multiplier=1)
    assert np.array_equal(by_name, by_alias)
    assert not np.array_equal(by_name, source)
    names = {p.name for p in tessaroon.parameters()}
    assert {"Blur Multiplier", "Blur Model"} <= names and "Motion Vectors Layer" not in names


def test_written_images_read_back_exactly(tmp_path):
    rng = np.random.default_rng(9)
    images = {"float.exr": rng.standard_normal((5, 7, 4)).astype(np.float32),
              "sixteen.png": rng.integers(0, 65536, (5, 7, 4), dtype=np.uint16),
              "eight.png": rng.integers(0, 256, (5, 7, 4), dtype=np.uint8)}
    for name, image in images.items():
        path = tmp_path / "made" / name
        tessaroon.write_image(str(path), image)
        bits = {np.dtype(np.float32): 32, np.dtype(np.uint8): 8}.get(image.dtype)
        if bits:  # 16-bit files read into a 16-bit world lose their lowest bit
            assert np.array_equal(tessaroon.read_layers(str(path), bits=bits).source, image), name
    with pytest.raises(OSError):
        tessaroon.write_image(str(tmp_path / "made" / "float.exr" / "x.exr"), images["float.exr"])


def test_the_stubs_name_what_the_package_exports():
    import ast
    import pathlib
    stub = pathlib.Path(tessaroon.__file__).with_suffix(".pyi")
    tree = ast.parse(stub.read_text())
    named = {n.name for n in tree.body if isinstance(n, (ast.FunctionDef, ast.ClassDef))}
    assert named == set(tessaroon.__all__)

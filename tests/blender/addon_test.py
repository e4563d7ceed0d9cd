"""The Blender add-on in Blender itself (bpy): a tiny Cycles scene renders
three frames with its Vector and Z passes, the add-on blurs each as it is
written, and every blurred frame must equal `tessaroon render --from blender`
on the same passes, bit for bit. The Render Result and sequence operators
are held to the same. Then the crossing sample is scored, the add-on's
Shutter beside Blender's own Vector Blur node, against true motion blur.

    python addon_test.py        (a Python with bpy and the tessaroon package;
                                 $TESSAROON_TOOL names the tool)
"""
import math
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import zipfile

# Blender's user folders (where extensions install) are this run's own.
_USER = tempfile.TemporaryDirectory(prefix="tessaroon-blender-user-")
os.environ["BLENDER_USER_RESOURCES"] = _USER.name

import bpy  # noqa: E402
import numpy as np  # noqa: E402

import tessaroon  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLE = ROOT / "tests" / "data" / "crossing"
TOOL = os.environ.get("TESSAROON_TOOL", str(ROOT / "build" / "release" / "bin" / "tessaroon"))
FRAMES = (1, 2, 3)
failures = []


def check(ok, what):
    print(("ok     " if ok else "FAILED ") + what)
    if not ok:
        failures.append(what)


def tool_render(passes, out, *extra):
    done = subprocess.run([TOOL, "render", passes, "--from", "blender", "-o", out, "--colorspace-out", "linear",
                           *extra], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"the tool failed on {passes}:\n{done.stderr}")


def pixels(path):
    return tessaroon.read_layers(path, bits=32).source


def same(a, b):
    return a.shape == b.shape and np.array_equal(a.view(np.uint32), b.view(np.uint32))


def build_scene(folder):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 4
    scene.cycles.use_denoising = False
    scene.render.resolution_x, scene.render.resolution_y = 160, 90
    scene.render.resolution_percentage = 100
    scene.frame_start, scene.frame_end = FRAMES[0], FRAMES[-1]
    scene.render.motion_blur_shutter = 0.5
    bpy.ops.object.camera_add(location=(0, -10, 0), rotation=(math.pi / 2, 0, 0))
    scene.camera = bpy.context.active_object
    bpy.ops.object.light_add(type="SUN", rotation=(0.6, 0.2, 0))
    bpy.ops.mesh.primitive_plane_add(size=30, location=(0, 6, 0), rotation=(math.pi / 2, 0, 0))
    # A near cube crossing right, a far sphere going left: both layers move.
    for make, start, end in ((bpy.ops.mesh.primitive_cube_add, (-2, -2, 0), (2, -2, 0)),
                             (bpy.ops.mesh.primitive_uv_sphere_add, (2, 2, 0.5), (-1, 2, 0.5))):
        make(location=start)
        thing = bpy.context.active_object
        thing.keyframe_insert("location", frame=FRAMES[0])
        thing.location = end
        thing.keyframe_insert("location", frame=FRAMES[-1])
    layer = scene.view_layers[0]
    layer.use_pass_vector = True
    layer.use_pass_z = True
    fmt = scene.render.image_settings
    fmt.media_type, fmt.file_format = "MULTI_LAYER_IMAGE", "OPEN_EXR_MULTILAYER"
    fmt.color_depth, fmt.exr_codec = "32", "ZIP"
    scene.render.filepath = os.path.join(folder, "passes", "shot_####")
    return scene


def install_addon(folder):
    """As an extension from its zip, the way a user installs it; the classic
    add-on form (bl_info) is registered from the folder if that fails."""
    source = ROOT / "blender" / "tessaroon_blur"
    package = os.path.join(folder, "tessaroon_blur.zip")
    with zipfile.ZipFile(package, "w") as z:
        for f in source.iterdir():
            if f.is_file():
                z.write(f, f"tessaroon_blur/{f.name}")
    try:
        result = bpy.ops.extensions.package_install_files(filepath=package, repo="user_default",
                                                          enable_on_install=True)
        installed = "FINISHED" in result and hasattr(bpy.types.Scene, "tessaroon")
    except Exception as e:
        print(f"installing the extension failed: {e}")
        installed = False
    check(installed, "the add-on installs and enables as a Blender extension")
    if not installed:
        sys.path.insert(0, str(source.parent))
        import tessaroon_blur
        tessaroon_blur.register()
    import importlib
    return next(importlib.import_module(m) for m in sys.modules if m.endswith("tessaroon_blur"))


def main():
    with tempfile.TemporaryDirectory() as work:
        scene = build_scene(work)
        addon = install_addon(work)
        settings = scene.tessaroon
        check(settings.model == "Shutter", "the add-on's model is the Shutter by default")
        settings.enabled = True
        settings.output = os.path.join(work, "blurred", "blur_####.exr")
        bpy.ops.render.render(animation=True)

        for frame in FRAMES:
            passes = os.path.join(work, "passes", f"shot_{frame:04d}.exr")
            ours = os.path.join(work, "blurred", f"blur_{frame:04d}.exr")
            ref = os.path.join(work, f"tool_{frame}.exr")
            if not os.path.exists(ours):
                check(False, f"frame {frame}: the add-on wrote {ours}")
                continue
            tool_render(passes, ref, "--shutter", "0.5")
            a, b = pixels(ours), pixels(ref)
            check(same(a, b), f"frame {frame}: the add-on's render-time blur equals the tool's")
            check(not same(a, pixels(passes)), f"frame {frame}: the blur changed the frame")

        # A chosen multi-layer sequence, with the Smear and a shutter of its own.
        settings.model = "Smear"
        settings.use_scene_shutter = False
        settings.shutter = 0.25
        settings.smear_strength = 50.0
        seq = os.path.join(work, "seq", "####.exr")
        bpy.ops.tessaroon.blur_sequence(passes=os.path.join(work, "passes", "shot_####.exr"), output=seq)
        for frame in FRAMES:
            ref = os.path.join(work, f"tool_smear_{frame}.exr")
            tool_render(os.path.join(work, "passes", f"shot_{frame:04d}.exr"), ref, "--shutter", "0.25",
                        "--set", "Blur Model=Smear", "--set", "Smear Strength (%)=50")
            check(same(pixels(addon.frame_file(seq, frame)), pixels(ref)),
                  f"frame {frame}: the sequence operator's Smear equals the tool's")

        # The Render Result of one frame.
        settings.model = "Shutter"
        settings.use_scene_shutter = True
        settings.enabled = False
        scene.frame_set(2)
        bpy.ops.render.render()
        result = os.path.join(work, "result.exr")
        done = bpy.ops.tessaroon.blur_render_result(output=result)
        check("FINISHED" in done and "Tessaroon Blur" in bpy.data.images,
              "the Render Result operator makes the image 'Tessaroon Blur'")
        check(os.path.exists(result) and same(pixels(result), pixels(os.path.join(work, "blurred", "blur_0002.exr"))),
              "the Render Result's blur equals the blur of the frame as written")

        score_crossing(work, addon)
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")
    print("every check passed")


def score_crossing(work, addon):
    """The figures for the closing note and the README: ours as the add-on
    makes it, and Blender's own node; only ours is asserted."""
    passes = str(SAMPLE / "blender_multilayer.exr")
    ours = os.path.join(work, "crossing_addon.exr")
    addon.blur_frame(passes, ours, {"model": "shutter"}, 0.5)
    ref = os.path.join(work, "crossing_tool.exr")
    tool_render(passes, ref)
    check(same(pixels(ours), pixels(ref)), "crossing: the add-on's Shutter equals the tool's")
    node = os.path.join(work, "crossing_node.exr")
    subprocess.run([sys.executable, str(ROOT / "bench" / "blender" / "vector_blur.py"), passes, node],
                   check=True, capture_output=True)
    source = os.path.join(work, "crossing_source.exr")
    tessaroon.write_image(source, tessaroon.read_passes(passes).source)
    quality = os.path.join(os.path.dirname(TOOL), "tessaroon_blur_quality")
    print("crossing sample, masked PSNR against gt.exr (inside the motion mask / outside):")
    for name, render in (("Tessaroon add-on (Shutter)", ours), ("Blender Vector Blur node", node)):
        out = subprocess.run([quality, render, str(SAMPLE / "gt.exr"), source], capture_output=True,
                             text=True, check=True).stdout
        inside = re.search(r"inside the mask:\s+([-\d.inf]+)", out).group(1)
        outside = re.search(r"outside the mask:\s+([-\d.inf]+)", out).group(1)
        print(f"  {name:28s} {inside} dB / {outside} dB")


if __name__ == "__main__":
    main()

"""Tessaroon Motion Blur for Blender: blurs rendered frames from their
Combined, Vector and Depth passes with the tessaroon package, the same pixels
as `tessaroon render --from blender`.

Frames are blurred as they are written (the render must write multi-layer
OpenEXR with the Vector and Z passes), or from a multi-layer EXR sequence,
or from the Render Result."""

bl_info = {
    "name": "Tessaroon Motion Blur",
    "description": "Depth-aware vector motion blur of rendered frames",
    "author": "Tessaroon",
    "version": (1, 0, 0),
    "blender": (4, 2, 0),
    "location": "Properties > Output > Tessaroon Motion Blur",
    "category": "Render",
}

import os
import re
import tempfile

import bpy
from bpy.props import BoolProperty, EnumProperty, FloatProperty, PointerProperty, StringProperty

# The controls the panel shows besides the model, as the effect names them.
MAIN_CONTROLS = ("Depth Perception (Tolerance %)", "Smear Strength (%)", "Falloff Curve")
SMEAR_ONLY = ("Smear Strength (%)", "Falloff Curve")
MODEL_CONTROL = "Blur Model"


def _package():
    try:
        import tessaroon
    except ImportError as e:
        raise RuntimeError("the tessaroon Python package is not installed in Blender's Python "
                           f"({e}); install the extension with its wheel, or pip install it") from e
    return tessaroon


def _module_parameters():
    try:
        return {p.name: p for p in _package().parameters()}
    except RuntimeError:
        return {}


def frame_file(pattern, frame):
    """The pattern's last run of '#' as the frame number, padded to its
    length; without one, the frame is added before the extension."""
    path = bpy.path.abspath(pattern)
    runs = list(re.finditer(r"#+", path))
    if not runs:
        stem, ext = os.path.splitext(path)
        return f"{stem}{frame:04d}{ext or '.exr'}"
    last = runs[-1]
    return path[:last.start()] + str(frame).zfill(len(last.group())) + path[last.end():]


def scene_shutter(scene, settings):
    """The shutter in frames: the scene's motion-blur shutter unless the
    panel gives one."""
    return scene.render.motion_blur_shutter if settings.use_scene_shutter else settings.shutter


def controls_of(settings):
    """The model and the panel's controls, as tessaroon.render takes them."""
    params = _module_parameters()
    controls = {"model": settings.model.lower()}
    for name in MAIN_CONTROLS:
        p = params.get(name)
        if p is None or (name in SMEAR_ONLY and settings.model != "Smear"):
            continue
        controls[name] = getattr(settings, p.alias)
    return controls


def blur_frame(passes_path, out_path, controls, shutter):
    """One frame: the renderer's passes read as the tool reads them, blurred
    with the given controls, written to out_path."""
    tessaroon = _package()
    passes = tessaroon.read_passes(passes_path, shutter=shutter)
    merged = dict(passes.controls)
    merged.update(controls)
    out = tessaroon.render(passes.source, passes.vectors, passes.depth, **merged)
    tessaroon.write_image(out_path, out)
    return out_path


def passes_problem(scene):
    """Why the render's own files cannot be blurred, or None."""
    settings = scene.render.image_settings
    if settings.file_format != "OPEN_EXR_MULTILAYER":
        return "the render must write multi-layer OpenEXR (Output > File Format)"
    layer = bpy.context.view_layer if bpy.context.view_layer in scene.view_layers.values() else scene.view_layers[0]
    if not (layer.use_pass_vector and layer.use_pass_z):
        return "the view layer needs the Vector and Z passes (View Layer > Passes > Data)"
    if scene.render.use_motion_blur:
        return "the renderer's own motion blur is on, and with it there is no Vector pass"
    return None


def _warn_position(scene):
    if scene.render.motion_blur_position != "CENTER":
        print("Tessaroon: the shutter is blurred centred on the frame; the scene's shutter position "
              f"({scene.render.motion_blur_position.lower()}) is not followed")


@bpy.app.handlers.persistent
def _after_frame_written(scene, *_):
    settings = scene.tessaroon
    if not settings.enabled:
        return
    problem = passes_problem(scene)
    if problem:
        print(f"Tessaroon: frame {scene.frame_current} not blurred: {problem}")
        return
    _warn_position(scene)
    passes = scene.render.frame_path(frame=scene.frame_current)
    out = frame_file(settings.output, scene.frame_current)
    try:
        blur_frame(passes, out, controls_of(settings), scene_shutter(scene, settings))
        print(f"Tessaroon: frame {scene.frame_current} blurred to {out}")
    except Exception as e:  # a handler's exception would only be printed by Blender, with less
        print(f"Tessaroon: frame {scene.frame_current} not blurred: {e}")


class TESSAROON_OT_blur_sequence(bpy.types.Operator):
    """Blur a sequence of multi-layer EXR files holding Blender's passes"""

    bl_idname = "tessaroon.blur_sequence"
    bl_label = "Blur Passes Sequence"

    passes: StringProperty(name="Passes", subtype="FILE_PATH",
                           description="Multi-layer EXR files, '#' standing for the frame number")
    output: StringProperty(name="Output", subtype="FILE_PATH", description="Where the blurred frames go")

    def execute(self, context):
        scene = context.scene
        settings = scene.tessaroon
        passes = self.passes or settings.passes
        output = self.output or settings.output
        if not passes:
            self.report({"ERROR"}, "Tessaroon: give the passes to blur")
            return {"CANCELLED"}
        _warn_position(scene)
        frames = range(scene.frame_start, scene.frame_end + 1, scene.frame_step)
        wm = context.window_manager
        wm.progress_begin(0, len(frames))
        try:
            for i, frame in enumerate(frames):
                blur_frame(frame_file(passes, frame), frame_file(output, frame), controls_of(settings),
                           scene_shutter(scene, settings))
                wm.progress_update(i + 1)
        except Exception as e:
            self.report({"ERROR"}, f"Tessaroon: frame {frame}: {e}")
            return {"CANCELLED"}
        finally:
            wm.progress_end()
        self.report({"INFO"}, f"Tessaroon: {len(frames)} frames blurred to {bpy.path.abspath(output)}")
        return {"FINISHED"}


class TESSAROON_OT_blur_render_result(bpy.types.Operator):
    """Blur the Render Result (rendered with the Vector and Z passes) into the image 'Tessaroon Blur'"""

    bl_idname = "tessaroon.blur_render_result"
    bl_label = "Blur Render Result"

    output: StringProperty(name="Output", subtype="FILE_PATH",
                           description="Also write the blurred frame here (optional)")

    def execute(self, context):
        scene = context.scene
        result = bpy.data.images.get("Render Result")
        if result is None:
            self.report({"ERROR"}, "Tessaroon: render a frame first (F12)")
            return {"CANCELLED"}
        settings = scene.tessaroon
        _warn_position(scene)
        fmt = scene.render.image_settings
        saved = (fmt.media_type, fmt.file_format, fmt.color_depth, fmt.exr_codec)
        with tempfile.TemporaryDirectory() as work:
            passes = os.path.join(work, "passes.exr")
            out = bpy.path.abspath(self.output) if self.output else os.path.join(work, "blurred.exr")
            try:
                fmt.media_type, fmt.file_format = "MULTI_LAYER_IMAGE", "OPEN_EXR_MULTILAYER"
                fmt.color_depth, fmt.exr_codec = "32", "ZIP"
                result.save_render(passes, scene=scene)
            except RuntimeError as e:
                self.report({"ERROR"}, f"Tessaroon: the Render Result cannot be saved ({e}); render a frame first")
                return {"CANCELLED"}
            finally:
                fmt.media_type, fmt.file_format, fmt.color_depth, fmt.exr_codec = saved
            try:
                blur_frame(passes, out, controls_of(settings), scene_shutter(scene, settings))
            except Exception as e:
                self.report({"ERROR"}, f"Tessaroon: {e}")
                return {"CANCELLED"}
            shown = bpy.data.images.get("Tessaroon Blur")
            if shown is not None:
                bpy.data.images.remove(shown)
            shown = bpy.data.images.load(out)
            shown.name = "Tessaroon Blur"
            shown.pack()  # the file may be a temporary one
        self.report({"INFO"}, "Tessaroon: the blurred frame is the image 'Tessaroon Blur'")
        return {"FINISHED"}


class TESSAROON_PT_panel(bpy.types.Panel):
    bl_label = "Tessaroon Motion Blur"
    bl_space_type = "PROPERTIES"
    bl_region_type = "WINDOW"
    bl_context = "output"

    def draw_header(self, context):
        self.layout.prop(context.scene.tessaroon, "enabled", text="")

    def draw(self, context):
        layout = self.layout
        scene = context.scene
        settings = scene.tessaroon
        layout.use_property_split = True
        layout.prop(settings, "model")
        row = layout.row(heading="Shutter")
        row.prop(settings, "use_scene_shutter", text="From Scene")
        sub = row.row()
        sub.active = not settings.use_scene_shutter
        sub.prop(settings, "shutter", text="")
        params = _module_parameters()
        for name in MAIN_CONTROLS:
            p = params.get(name)
            if p is not None and (name not in SMEAR_ONLY or settings.model == "Smear"):
                layout.prop(settings, p.alias)
        layout.prop(settings, "output")
        problem = passes_problem(scene) if settings.enabled else None
        if problem:
            layout.label(text=problem, icon="ERROR")
        layout.separator()
        layout.prop(settings, "passes")
        layout.operator(TESSAROON_OT_blur_sequence.bl_idname)
        layout.operator(TESSAROON_OT_blur_render_result.bl_idname)


def _settings_class():
    """The scene's settings, the controls' defaults and ranges taken from the
    effect itself."""
    params = _module_parameters()
    model = params.get(MODEL_CONTROL)
    models = model.choices if model else ("Smear",)
    annotations = {
        "enabled": BoolProperty(name="Blur Rendered Frames", default=False,
                                description="Blur each frame as the render writes it"),
        "model": EnumProperty(name="Model", items=[(m, m, "") for m in models],
                              default="Shutter" if "Shutter" in models else models[0],
                              description="Shutter: the blur a real shutter gives; Smear: the stylised streak"),
        "use_scene_shutter": BoolProperty(name="Shutter from Scene", default=True,
                                          description="Use the scene's motion-blur shutter (Render > Motion Blur)"),
        "shutter": FloatProperty(name="Shutter", default=0.5, min=0.0, soft_max=2.0,
                                 description="The shutter in frames, centred on the frame"),
        "output": StringProperty(name="Output", subtype="FILE_PATH", default="//tessaroon/####.exr",
                                 description="Where blurred frames go, '#' standing for the frame number"),
        "passes": StringProperty(name="Passes", subtype="FILE_PATH", default="",
                                 description="A multi-layer EXR sequence to blur, '#' for the frame number"),
    }
    for name in MAIN_CONTROLS:
        p = params.get(name)
        if p is None:
            continue
        if p.kind == "popup":
            annotations[p.alias] = EnumProperty(name=p.name, items=[(c, c, "") for c in p.choices], default=p.default)
        else:
            annotations[p.alias] = FloatProperty(name=p.name, default=p.default, min=p.min, max=p.max)
    return type("TessaroonSettings", (bpy.types.PropertyGroup,), {"__annotations__": annotations})


_classes = []


def register():
    settings = _settings_class()
    _classes[:] = [settings, TESSAROON_OT_blur_sequence, TESSAROON_OT_blur_render_result, TESSAROON_PT_panel]
    for c in _classes:
        bpy.utils.register_class(c)
    bpy.types.Scene.tessaroon = PointerProperty(type=settings)
    bpy.app.handlers.render_write.append(_after_frame_written)


def unregister():
    if _after_frame_written in bpy.app.handlers.render_write:
        bpy.app.handlers.render_write.remove(_after_frame_written)
    del bpy.types.Scene.tessaroon
    for c in reversed(_classes):
        bpy.utils.unregister_class(c)
    _classes.clear()

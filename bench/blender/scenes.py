"""Renders scenes with true motion blur in Blender (Cycles), to score the blur
models against frames we did not tune on: for each scene, the render
passes of the middle frame as Blender writes them (one multi-layer EXR:
Combined, Depth, Vector) with motion blur off, and the same frame with
motion blur on (shutter 0.5 frame, centred) as the truth.

    python scenes.py OUTDIR [--samples N] [--only NAME]

Run with a Python that has bpy (pip install bpy==5.0.1 into Python 3.11).
Every material is emission only, so the truth's noise is the shutter's and
the pixels', not the lights'.
"""
import argparse
import math
import os

import bpy

WIDTH, HEIGHT = 640, 360


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.render.resolution_x = WIDTH
    scene.render.resolution_y = HEIGHT
    scene.render.resolution_percentage = 100
    scene.render.film_transparent = False
    scene.view_settings.view_transform = "Standard"
    scene.cycles.use_denoising = False
    scene.cycles.max_bounces = 0
    scene.frame_start, scene.frame_end = 1, 3
    world = bpy.data.worlds.new("World")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.0
    scene.world = world
    return scene


def emission(name, kind, colour_a, colour_b, scale):
    """An emission material: a checker, noise or wave texture between two colours."""
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    nodes, links = m.node_tree.nodes, m.node_tree.links
    nodes.clear()
    out = nodes.new("ShaderNodeOutputMaterial")
    em = nodes.new("ShaderNodeEmission")
    coord = nodes.new("ShaderNodeTexCoord")
    if kind == "checker":
        tex = nodes.new("ShaderNodeTexChecker")
        tex.inputs["Color1"].default_value = (*colour_a, 1)
        tex.inputs["Color2"].default_value = (*colour_b, 1)
        tex.inputs["Scale"].default_value = scale
        links.new(coord.outputs["UV"], tex.inputs["Vector"])
        links.new(tex.outputs["Color"], em.inputs["Color"])
    else:
        tex = nodes.new("ShaderNodeTexNoise" if kind == "noise" else "ShaderNodeTexWave")
        tex.inputs["Scale"].default_value = scale
        ramp = nodes.new("ShaderNodeValToRGB")
        ramp.color_ramp.elements[0].color = (*colour_a, 1)
        ramp.color_ramp.elements[1].color = (*colour_b, 1)
        links.new(coord.outputs["Object"], tex.inputs["Vector"])
        links.new(tex.outputs["Fac"], ramp.inputs["Fac"])
        links.new(ramp.outputs["Color"], em.inputs["Color"])
    links.new(em.outputs["Emission"], out.inputs["Surface"])
    return m


def add(kind, location, scale, material, rotation=(0, 0, 0)):
    if kind == "cube":
        bpy.ops.mesh.primitive_cube_add(location=location, rotation=rotation)
    elif kind == "sphere":
        bpy.ops.mesh.primitive_uv_sphere_add(location=location, segments=48, ring_count=24, rotation=rotation)
    elif kind == "cylinder":
        bpy.ops.mesh.primitive_cylinder_add(location=location, vertices=48, rotation=rotation)
    else:
        bpy.ops.mesh.primitive_plane_add(location=location, rotation=rotation)
    obj = bpy.context.active_object
    obj.scale = scale
    obj.data.materials.append(material)
    if kind in ("sphere", "cylinder"):
        bpy.ops.object.shade_smooth()
    return obj


def key(obj, frame, **values):
    for name, value in values.items():
        setattr(obj, name, value)
        obj.keyframe_insert(data_path=name, frame=frame)


def linear(obj):
    if obj.animation_data and obj.animation_data.action:
        for layer in getattr(obj.animation_data.action, "layers", []):
            for strip in layer.strips:
                for bag in strip.channelbags:
                    for curve in bag.fcurves:
                        for point in curve.keyframe_points:
                            point.interpolation = "LINEAR"
        for curve in getattr(obj.animation_data.action, "fcurves", []):
            for point in curve.keyframe_points:
                point.interpolation = "LINEAR"


def camera(location, rotation):
    bpy.ops.object.camera_add(location=location, rotation=rotation)
    cam = bpy.context.active_object
    cam.data.lens = 35
    bpy.context.scene.camera = cam
    return cam


def wall(z=-12.0, size=40.0):
    return add("plane", (0, 0, z), (size, size, 1), emission("wall", "checker", (0.9, 0.85, 0.7), (0.12, 0.16, 0.3), 60.0))


def scene_pan():
    """A camera pan over objects at three depths before a wall: parallax."""
    wall()
    add("cube", (-2.5, 0.4, -3.0), (0.8, 0.8, 0.8), emission("near", "noise", (0.9, 0.3, 0.1), (1.0, 0.8, 0.3), 3.0), (0.3, 0.5, 0))
    add("sphere", (1.5, -0.6, -6.0), (1.2, 1.2, 1.2), emission("mid", "wave", (0.1, 0.5, 0.9), (0.6, 0.9, 1.0), 2.0))
    add("cylinder", (4.5, 0.8, -8.5), (0.9, 0.9, 1.6), emission("far", "checker", (0.2, 0.8, 0.3), (0.9, 0.9, 0.9), 6.0), (1.2, 0, 0.4))
    cam = camera((0, 0, 4), (0, 0, 0))
    key(cam, 1, location=(-0.9, 0, 4))
    key(cam, 3, location=(0.9, 0, 4))
    linear(cam)


def scene_occlusion():
    """A near object crossing in front of a resting mid one before a wall."""
    wall()
    add("cube", (0.8, 0, -6.0), (1.4, 1.4, 1.4), emission("mid", "noise", (0.2, 0.6, 0.3), (0.9, 0.95, 0.6), 2.5), (0.2, 0.6, 0))
    near = add("sphere", (0, 0, -3.0), (0.7, 0.7, 0.7), emission("near", "checker", (0.95, 0.2, 0.2), (1.0, 0.9, 0.8), 10.0))
    key(near, 1, location=(-1.6, 0.3, -3.0))
    key(near, 3, location=(1.8, -0.3, -3.0))
    linear(near)
    camera((0, 0, 4), (0, 0, 0))


def scene_spin():
    """A textured disc and a bar spinning before a wall."""
    wall()
    disc = add("cylinder", (-1.6, 0, -4.0), (1.5, 1.5, 0.1), emission("disc", "checker", (0.95, 0.7, 0.1), (0.1, 0.1, 0.12), 8.0))
    key(disc, 1, rotation_euler=(0.0, 0.0, 0.0))
    key(disc, 3, rotation_euler=(0.0, 0.0, 0.9))
    linear(disc)
    bar = add("cube", (2.2, 0.2, -5.0), (1.8, 0.25, 0.25), emission("bar", "wave", (0.2, 0.3, 0.9), (0.8, 0.9, 1.0), 3.0))
    key(bar, 1, rotation_euler=(0.0, 0.0, -0.5))
    key(bar, 3, rotation_euler=(0.0, 0.0, 0.7))
    linear(bar)
    camera((0, 0, 4), (0, 0, 0))


SCENES = {"pan": scene_pan, "occlusion": scene_occlusion, "spin": scene_spin}


def render(out, name, samples):
    scene = bpy.context.scene
    scene.frame_set(2)
    layer = bpy.context.view_layer
    layer.use_pass_z = True
    layer.use_pass_vector = True
    scene.render.image_settings.media_type = "MULTI_LAYER_IMAGE"
    scene.render.image_settings.file_format = "OPEN_EXR_MULTILAYER"
    scene.render.image_settings.color_depth = "32"
    scene.render.image_settings.exr_codec = "ZIP"
    # The passes: Cycles writes vectors only without motion blur.
    scene.render.use_motion_blur = False
    scene.cycles.samples = max(16, samples // 4)
    scene.render.filepath = os.path.join(out, name, "passes.exr")
    bpy.ops.render.render(write_still=True)
    # The truth.
    layer.use_pass_z = False
    layer.use_pass_vector = False
    scene.render.use_motion_blur = True
    scene.render.motion_blur_shutter = 0.5
    scene.render.motion_blur_position = "CENTER"
    scene.cycles.samples = samples
    scene.render.image_settings.media_type = "IMAGE"
    scene.render.image_settings.file_format = "OPEN_EXR"
    scene.render.image_settings.color_mode = "RGBA"
    scene.render.filepath = os.path.join(out, name, "gt.exr")
    bpy.ops.render.render(write_still=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--samples", type=int, default=256)
    parser.add_argument("--only")
    args = parser.parse_args()
    for name, build in SCENES.items():
        if args.only and name != args.only:
            continue
        reset()
        build()
        render(args.out, name, args.samples)
        print("rendered", name)


if __name__ == "__main__":
    main()

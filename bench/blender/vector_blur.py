"""Blurs a frame's render passes with Blender's own Vector Blur node, as the
peer the blur models are scored beside.

    python vector_blur.py PASSES.exr OUT.exr [--shutter 0.5] [--samples 32]

PASSES.exr is a multi-layer EXR as Blender writes it (Combined, Depth,
Vector); OUT.exr gets the node's result. Run with a Python that has bpy.
"""
import argparse
import os
import shutil
import tempfile

import bpy


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("passes")
    parser.add_argument("out")
    parser.add_argument("--shutter", type=float, default=0.5)
    parser.add_argument("--samples", type=int, default=32)
    args = parser.parse_args()

    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    image = bpy.data.images.load(os.path.abspath(args.passes))
    scene.render.resolution_x, scene.render.resolution_y = image.size
    scene.render.resolution_percentage = 100
    scene.view_settings.view_transform = "Standard"
    bpy.ops.object.camera_add()
    scene.camera = bpy.context.active_object
    # Nothing to render: the compositor alone makes the frame.
    scene.render.engine = "CYCLES"
    scene.cycles.samples = 1

    tree = bpy.data.node_groups.new("Vector blur", "CompositorNodeTree")
    scene.compositing_node_group = tree
    scene.render.use_compositing = True
    source = tree.nodes.new("CompositorNodeImage")
    source.image = image
    blur = tree.nodes.new("CompositorNodeVecBlur")
    blur.inputs["Samples"].default_value = args.samples
    blur.inputs["Shutter"].default_value = args.shutter
    outputs = {o.name: o for o in source.outputs}
    tree.links.new(outputs["Combined"], blur.inputs["Image"])
    tree.links.new(outputs["Vector"], blur.inputs["Speed"])
    tree.links.new(outputs["Depth"], blur.inputs["Z"])
    folder = tempfile.mkdtemp()
    write = tree.nodes.new("CompositorNodeOutputFile")
    write.directory = folder
    write.file_name = "blurred"
    write.format.media_type = "IMAGE"
    write.format.file_format = "OPEN_EXR"
    write.format.color_depth = "32"
    write.format.color_mode = "RGBA"
    write.file_output_items.new("RGBA", "Image")
    tree.links.new(blur.outputs["Image"], write.inputs[0])
    scene.render.filepath = os.path.join(folder, "render")
    bpy.ops.render.render(write_still=False)
    written = [f for f in os.listdir(folder) if f.startswith("blurred")]
    if not written:
        raise SystemExit("the compositor wrote nothing")
    shutil.move(os.path.join(folder, written[0]), args.out)
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()

"""Tessaroon: depth-aware vector motion blur on numpy arrays.

The arrays go through the Tessaroon effect module the package carries, driven
the way the ``tessaroon`` tool drives it, so a render gives the pixels
``tessaroon render`` writes for the same inputs and settings.
"""
from __future__ import annotations

import difflib
import numbers
import re
import warnings
from typing import Any, Callable, Mapping, NamedTuple, Optional, Sequence

import numpy as np

from . import _tessaroon

__all__ = ["Parameter", "Passes", "parameters", "read_layers", "read_passes", "render", "write_image"]

try:
    from importlib.metadata import version as _version

    __version__ = _version("tessaroon")
except Exception:  # run from a source tree without being installed
    __version__ = "0+unknown"

_MODELS = ("smear", "shutter")
_MODEL_CONTROL = "Blur Model"
_DTYPES = (np.dtype(np.float32), np.dtype(np.uint16), np.dtype(np.uint8))
_SETTABLE = ("float", "integer", "checkbox", "popup")


class Parameter(NamedTuple):
    """A control the effect shows, as ``tessaroon params`` lists it."""

    name: str  # as the host shows it: the key for **controls
    alias: str  # the same as a Python name: blur_multiplier
    kind: str  # "float", "integer", "checkbox" or "popup"
    default: Any  # a number, a bool, or a popup's choice
    min: float
    max: float
    choices: tuple  # popups: choice 1 first
    index: int  # the module's parameter index


class Passes(NamedTuple):
    """What the tool would give the module for a frame, and the controls
    its pass options set (``render(p.source, p.vectors, p.depth, **p.controls)``)."""

    source: np.ndarray
    vectors: Optional[np.ndarray]
    depth: Optional[np.ndarray]
    controls: dict


def _alias(name: str) -> str:
    return re.sub(r"[^0-9a-z]+", "_", name.lower()).strip("_")


def _shown_value(p: dict, value: float) -> Any:
    if p["kind"] == "checkbox":
        return value != 0
    if p["kind"] == "popup":
        return p["choices"][int(value) - 1]
    if p["kind"] == "integer":
        return int(value)
    return float(value)


_catalog: Optional[list] = None


def _params() -> list:
    global _catalog
    if _catalog is None:
        _catalog = _tessaroon.parameters()
    return _catalog


def parameters() -> list:
    """The controls ``render`` takes, in the order the effect shows them."""
    return [
        Parameter(p["name"], _alias(p["name"]), p["kind"], _shown_value(p, p["default"]), p["min"],
                  p["max"], tuple(p["choices"]), p["index"])
        for p in _params()
        if not p["hidden"] and p["kind"] in _SETTABLE
    ]


def _find(key: str) -> Parameter:
    shown = parameters()
    for match in (lambda p: p.name == key, lambda p: p.alias == key,
                  lambda p: p.name.lower() == key.lower()):
        found = [p for p in shown if match(p)]
        if found:
            return found[0]
    names = [p.name for p in shown] + [p.alias for p in shown]
    near = difflib.get_close_matches(key, names, n=1)
    hint = f" (did you mean {near[0]!r}?)" if near else ""
    raise TypeError(f"render() has no control {key!r}{hint}; tessaroon.parameters() lists them")


def _value_text(p: Parameter, value: Any) -> str:
    if p.kind == "checkbox":
        if not isinstance(value, (bool, np.bool_)):
            raise TypeError(f"{p.name!r} is on or off: give True or False, not {value!r}")
        return "on" if value else "off"
    if p.kind == "popup":
        if isinstance(value, str):
            return value
        if isinstance(value, numbers.Integral) and not isinstance(value, bool):
            return str(int(value))
        raise TypeError(f"{p.name!r} takes a choice's name or number ({', '.join(p.choices)}), "
                        f"not {value!r}")
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{p.name!r} takes a number, not {value!r}")
    if p.kind == "integer":
        if float(value) != int(value):
            raise ValueError(f"{p.name!r} takes a whole number, not {value!r}")
        return str(int(value))
    return repr(float(value))


def _control_list(controls: Mapping[str, Any], model: str) -> list:
    if not isinstance(model, str) or model.lower() not in _MODELS:
        raise ValueError(f"model is 'smear' or 'shutter', not {model!r}")
    chosen: dict = {}
    for key, value in controls.items():
        p = _find(key)
        if p.name == _MODEL_CONTROL:
            raise TypeError(f"give the blur model as model='smear' or model='shutter', not as {key!r}")
        if p.index in chosen:
            raise TypeError(f"{p.name!r} is given twice ({chosen[p.index][0]!r} and {key!r})")
        chosen[p.index] = (key, _value_text(p, value))
    listed = [(index, text) for index, (_, text) in chosen.items()]
    model_param = next((p for p in parameters() if p.name == _MODEL_CONTROL), None)
    if model_param is not None:
        listed.append((model_param.index, model.lower()))
    elif model.lower() != "smear":
        raise ValueError("this module has only the Smear model")
    return listed


def _image(name: str, a: Any, required: bool = True) -> Optional[np.ndarray]:
    if a is None:
        if required:
            raise TypeError(f"{name} is needed")
        return None
    if not isinstance(a, np.ndarray):
        raise TypeError(f"{name} is a numpy array, not {type(a).__name__}")
    if a.dtype not in _DTYPES:
        raise TypeError(f"{name} is {a.dtype}; images are float32, uint16 or uint8")
    if a.ndim != 3 or a.shape[2] != 4:
        raise ValueError(f"{name} has shape {a.shape}; images are height x width x 4 (RGBA)")
    if a.shape[0] < 1 or a.shape[1] < 1:
        raise ValueError(f"{name} has no pixels (shape {a.shape})")
    if not a.dtype.isnative:
        a = a.astype(a.dtype.newbyteorder("="))
    return a


def render(source: np.ndarray, vectors: np.ndarray, depth: Optional[np.ndarray] = None, *,
           model: str = "smear", bits: int = 32, threads: Optional[int] = None,
           progress: Optional[Callable[[int, int], Any]] = None, **controls: Any) -> np.ndarray:
    """Blurs ``source`` along ``vectors``, far to near by ``depth``.

    Images are height x width x 4 (RGBA) arrays of float32, uint16 (0 to
    65535) or uint8, with any strides; they are converted to the render's
    depth (``bits``: 8, 16 or 32) as the tool converts files. Returns a new
    array at that depth: uint8, uint16 or float32.

    ``controls`` are the effect's controls by the names ``parameters()``
    lists, or their aliases (``blur_multiplier=1.0``); popups take a choice's
    name or number, checkboxes True or False. ``model`` is "smear" or
    "shutter". ``threads`` caps the render's worker threads. ``progress`` is
    called with (done, total) as the render goes, on this thread.

    The GIL is released while the module renders; Ctrl-C stops it and raises
    KeyboardInterrupt.
    """
    s = _image("source", source)
    v = _image("vectors", vectors)
    d = _image("depth", depth, required=False)
    for name, a in (("vectors", v), ("depth", d)):
        if a is not None and a.shape[:2] != s.shape[:2]:
            raise ValueError(f"{name} is {a.shape[1]}x{a.shape[0]}, the source {s.shape[1]}x{s.shape[0]}")
    if isinstance(bits, bool) or bits not in (8, 16, 32):
        raise ValueError(f"bits is 8, 16 or 32, not {bits!r}")
    if threads is not None and (isinstance(threads, bool) or not isinstance(threads, numbers.Integral)
                                or threads < 1):
        raise ValueError(f"threads is a whole number from 1, not {threads!r}")
    if progress is not None and not callable(progress):
        raise TypeError("progress is called with (done, total): give a function")
    listed = _control_list(controls, model)
    return _tessaroon.render(s, v, d, int(bits), listed, int(threads or 0), progress)


_PASS_OPTIONS = {
    "vector_channels": "--vector-channels",
    "depth_channel": "--depth-channel",
    "shutter": "--shutter",
    "vector_encoding": "--vector-encoding",
    "vector_max": "--vector-max",
    "vector_y": "--vector-y",
    "vector_direction": "--vector-direction",
    "vector_scale": "--vector-scale",
    "depth_kind": "--depth-kind",
    "depth_range": "--depth-range",
    "depth_background": "--depth-background",
}


def _option_text(value: Any) -> str:
    if isinstance(value, (list, tuple)):
        return ",".join(_option_text(v) for v in value)
    if isinstance(value, float):
        return repr(value)
    return str(value)


def _read(args: list, options: Mapping[str, Any], caller: str) -> Passes:
    for key, value in options.items():
        if key not in _PASS_OPTIONS:
            near = difflib.get_close_matches(key, list(_PASS_OPTIONS), n=1)
            hint = f" (did you mean {near[0]!r}?)" if near else ""
            raise TypeError(f"{caller}() has no option {key!r}{hint}")
        if value is not None:
            args += [_PASS_OPTIONS[key], _option_text(value)]
    layers, _bits, settings, notices, _notes = _tessaroon.read(args)
    for notice in notices:
        warnings.warn(notice, stacklevel=3)
    by_index = {p["index"]: p for p in _params()}
    controls: dict = {}
    for index, text in settings:
        p = by_index[index]
        value = _shown_value(p, float(text))
        if p["name"] == _MODEL_CONTROL:
            controls["model"] = value.lower()
        else:
            controls[p["name"]] = value
    return Passes(layers[0], layers[1], layers[2], controls)


def read_passes(path: str, preset: str = "blender", **options: Any) -> Passes:
    """A renderer's frame as ``tessaroon render PATH --from PRESET`` reads it.

    ``path`` is a multi-layer OpenEXR file holding the renderer's passes (for
    Blender: the view layer's Combined, Vector and Depth). ``options`` are the
    tool's pass options as Python names (``shutter=0.5``,
    ``depth_range=(1.0, 80.0)``). Returns the source, vectors and depth as the
    module is given them, and the controls the preset sets (the Shutter
    model, raw vectors, Blur Multiplier 1).
    """
    return _read([str(path), "--from", str(preset)], options, "read_passes")


def read_layers(path: str, layer: Optional[str] = None, *, vectors: Optional[str] = None,
                depth: Optional[str] = None, bits: Optional[int] = None, **options: Any) -> Passes:
    """Image files as ``tessaroon render`` reads them with explicit options.

    ``path`` (with ``layer``, one layer of a multi-layer OpenEXR file) is the
    source; ``vectors`` and ``depth`` are files, ``FILE.exr:LAYER`` naming a
    layer. ``bits`` is the depth to read at (default: the deepest file's).
    ``options`` are the tool's pass options as Python names.
    """
    args = [f"{path}:{layer}" if layer else str(path)]
    if vectors:
        args += ["--vectors", str(vectors)]
    if depth:
        args += ["--depth", str(depth)]
    if bits is not None:
        args += ["--bits", str(bits)]
    return _read(args, options, "read_layers")


def write_image(path: str, image: np.ndarray) -> None:
    """Writes an RGBA image as the tool writes its outputs: the format by the
    extension (.exr keeps float32), the samples as they are, never colour
    converted; the file appears complete or not at all."""
    _tessaroon.write(str(path), _image("image", image))

from typing import Any, Callable, NamedTuple, Optional, Union

import numpy as np
import numpy.typing as npt

__version__: str

Image = Union[npt.NDArray[np.float32], npt.NDArray[np.uint16], npt.NDArray[np.uint8]]
Control = Union[float, int, bool, str]

class Parameter(NamedTuple):
    name: str
    alias: str
    kind: str
    default: Control
    min: float
    max: float
    choices: tuple[str, ...]
    index: int

class Passes(NamedTuple):
    source: Image
    vectors: Optional[Image]
    depth: Optional[Image]
    controls: dict[str, Control]

def parameters() -> list[Parameter]: ...
def render(
    source: Image,
    vectors: Image,
    depth: Optional[Image] = None,
    *,
    model: str = "smear",
    bits: int = 32,
    threads: Optional[int] = None,
    progress: Optional[Callable[[int, int], Any]] = None,
    **controls: Control,
) -> Image: ...
def read_passes(path: str, preset: str = "blender", **options: Any) -> Passes: ...
def read_layers(
    path: str,
    layer: Optional[str] = None,
    *,
    vectors: Optional[str] = None,
    depth: Optional[str] = None,
    bits: Optional[int] = None,
    **options: Any,
) -> Passes: ...
def write_image(path: str, image: Image) -> None: ...

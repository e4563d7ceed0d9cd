import os
import pathlib

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLE = ROOT / "tests" / "data" / "crossing"


@pytest.fixture(scope="session")
def tool():
    """The tessaroon tool the package's renders are held against."""
    path = pathlib.Path(os.environ.get("TESSAROON_TOOL", ROOT / "build" / "release" / "bin" / "tessaroon"))
    if not path.is_file():
        pytest.fail(f"no tessaroon tool at {path}: build it, or name it in $TESSAROON_TOOL")
    return str(path)


@pytest.fixture(scope="session")
def sample():
    if not (SAMPLE / "blender_multilayer.exr").is_file():
        pytest.fail(f"the crossing sample is not at {SAMPLE}")
    return SAMPLE

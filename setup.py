"""Builds the Python module tskfuzzy with the project's CMake build, offline:
pip install --no-build-isolation . (in a venv made with --system-site-packages
over Debian's python3, python3-numpy and pybind11-dev)."""

import os
import re
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(\s*\w+\s+VERSION\s+([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        out = Path(self.get_ext_fullpath(ext.name)).resolve().parent
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build),
                        "-DCMAKE_BUILD_TYPE=Release", "-DTSK_BUILD_TESTS=OFF",
                        # link-time optimisation as CMake asks for it (-flto=auto)
                        "-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON",
                        f"-DPython3_EXECUTABLE={sys.executable}",
                        f"-DTSK_PYTHON_MODULE_DIR={out}"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "_tskfuzzy",
                        "-j", str(os.cpu_count() or 2)], check=True)


# The rest of the metadata is in pyproject.toml.
setup(
    version=project_version(),
    packages=["tskfuzzy"],
    package_dir={"tskfuzzy": "python/tskfuzzy"},
    ext_modules=[CMakeExtension("tskfuzzy._tskfuzzy")],
    cmdclass={"build_ext": CMakeBuild},
)

"""Builds the compiled module kirvo._kirvo with CMake, the same way the
project's own build does (CMakeLists.txt, option KIRVO_PYTHON), for the
interpreter that runs pip, and puts it beside the package's Python files.

CMake's build folder is build-python/cmake; CMAKE_BUILD_PARALLEL_LEVEL sets
the number of compile jobs (2 by default)."""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = ROOT / "build-python" / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                     "-DKIRVO_TESTS=OFF", "-DKIRVO_PYTHON=ON",
                     f"-DPython3_EXECUTABLE={sys.executable}"]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "2")
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "_kirvo", "-j", jobs],
                       check=True)
        built = sorted((build / "python" / "kirvo").glob("_kirvo*.so"))
        if not built:
            raise RuntimeError("CMake built no kirvo._kirvo: is pybind11-dev installed? "
                               "(tools/install-deps.sh python)")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[-1], target)


setup(
    packages=["kirvo"],
    package_dir={"": "python"},
    package_data={"kirvo": ["*.pyi", "py.typed"]},
    ext_modules=[Extension("kirvo._kirvo", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build-python"}},
)

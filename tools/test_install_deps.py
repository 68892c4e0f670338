"""Tests of tools/install-deps.sh, the one place that installs the Debian
packages: what it asks a user to type, what it hands apt-get as root, and
that a machine with everything installed never reaches apt-get at all.

dpkg-query, apt-get, apt-cache and id are replaced by small stand-ins on
PATH: the installed packages and the user come from the environment, and
every apt-get call is written down.
"""

import glob
import os
import subprocess
import tempfile
import unittest

TOOLS = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(TOOLS, "install-deps.sh")

STANDINS = {
    # Installed packages are listed in FAKE_INSTALLED, one word each.
    "dpkg-query": """#!/bin/sh
for package; do :; done
for p in $FAKE_INSTALLED; do [ "$p" = "$package" ] && { printf 'ii '; exit 0; }; done
exit 1
""",
    # Records each call; an install of a package in FAKE_BROKEN fails.
    "apt-get": """#!/bin/sh
echo "$*" >> "$FAKE_LOG"
for p in $FAKE_BROKEN; do
  for a in "$@"; do [ "$a" = "$p" ] && exit 100; done
done
exit 0
""",
    "apt-cache": """#!/bin/sh
echo "  Candidate: ${FAKE_CANDIDATE:-1.0}"
""",
    "id": """#!/bin/sh
echo "$FAKE_UID"
""",
}

# The Python package's set (tools/install-deps.sh python), optional in test.
PYTHON = ("pybind11-dev python3-dev python3-setuptools python3-wheel python3-venv python3-numpy "
          "python3-pandas python3-pytest python3-distributed")
PYTHON_OPTIONAL = ("pybind11-dev python3-dev python3-setuptools python3-wheel python3-venv "
                   "python3-pandas python3-pytest python3-distributed python3-matplotlib")
# Open MPI, optional in test and required in ci.
MPI = "libopenmpi-dev openmpi-bin"
# What test tries beyond its required packages, in order.
TEST_OPTIONAL = PYTHON_OPTIONAL + " " + MPI
EVERYTHING = ("cmake g++ make libeigen3-dev libsuitesparse-dev libhdf5-dev libgtest-dev python3 python3-numpy libbenchmark-dev "
              "clang libclang-rt-14-dev gfortran chromium python3-jsonschema python3-scipy " + PYTHON +
              " python3-matplotlib " + MPI)


class InstallDeps(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        for name, text in STANDINS.items():
            path = os.path.join(self.dir.name, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.log = os.path.join(self.dir.name, "apt.log")

    def run_script(self, *args, installed="", uid=0, broken="", candidate="1.0"):
        env = dict(os.environ, PATH=self.dir.name + os.pathsep + os.environ["PATH"],
                   FAKE_INSTALLED=installed, FAKE_UID=str(uid), FAKE_BROKEN=broken,
                   FAKE_CANDIDATE=candidate, FAKE_LOG=self.log)
        done = subprocess.run(["bash", SCRIPT, *args], env=env, capture_output=True,
                              text=True, stdin=subprocess.DEVNULL, timeout=60)
        calls = []
        if os.path.exists(self.log):
            with open(self.log) as f:
                calls = f.read().splitlines()
        return done, calls

    def test_a_user_is_given_the_exact_line_and_the_command_stops(self):
        cases = [
            # (set, installed, last line printed)
            ("run", "", "sudo apt-get install cmake g++ make libeigen3-dev libsuitesparse-dev libhdf5-dev"),
            ("run", "cmake make", "sudo apt-get install g++ libeigen3-dev libsuitesparse-dev libhdf5-dev"),
            ("test", "cmake g++ make libeigen3-dev libsuitesparse-dev libhdf5-dev gfortran",
             "sudo apt-get install libgtest-dev python3 python3-numpy chromium python3-jsonschema "
             "python3-scipy " + TEST_OPTIONAL),
            ("ci", "cmake g++ make libeigen3-dev libsuitesparse-dev libhdf5-dev libgtest-dev python3 python3-numpy chromium "
                   "python3-matplotlib",
             "sudo apt-get install libbenchmark-dev clang libclang-rt-14-dev gfortran "
             "pybind11-dev python3-dev python3-setuptools python3-wheel python3-venv "
             "python3-pandas python3-pytest python3-distributed python3-jsonschema python3-scipy " + MPI),
            # A package of two lists (python3-numpy) is asked for once.
            ("python", "cmake g++ make libeigen3-dev libsuitesparse-dev libhdf5-dev python3-numpy",
             "sudo apt-get install pybind11-dev python3-dev python3-setuptools python3-wheel "
             "python3-venv python3-pandas python3-pytest python3-distributed python3-matplotlib"),
        ]
        for which, installed, line in cases:
            with self.subTest(which=which, installed=installed):
                done, calls = self.run_script(which, installed=installed, uid=1000)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertEqual(done.stderr.splitlines()[-1], line)
                self.assertEqual(calls, [])

    def test_a_user_missing_only_optional_tools_goes_on(self):
        done, calls = self.run_script(
            "test", installed="cmake g++ make libeigen3-dev libsuitesparse-dev libhdf5-dev libgtest-dev python3 "
                              "python3-numpy",
            uid=1000)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("sudo apt-get install gfortran chromium python3-jsonschema python3-scipy " +
                      TEST_OPTIONAL, done.stderr)
        self.assertEqual(calls, [])

    def test_root_updates_once_and_installs_only_what_is_missing(self):
        done, calls = self.run_script("test", installed="cmake make python3 gfortran")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(calls, [
            "update -qq",
            "install -y -qq --no-install-recommends g++ libeigen3-dev libsuitesparse-dev libhdf5-dev "
            "libgtest-dev python3-numpy",
            "install -y -qq --no-install-recommends chromium",
            "install -y -qq --no-install-recommends python3-jsonschema",
            "install -y -qq --no-install-recommends python3-scipy",
        ] + ["install -y -qq --no-install-recommends " + p for p in TEST_OPTIONAL.split()])

    def test_an_optional_tool_that_fails_to_install_does_not_stop_the_run(self):
        done, calls = self.run_script("test", broken="chromium")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("chromium could not be installed", done.stderr)
        self.assertEqual(len(calls), 6 + len(TEST_OPTIONAL.split()))

    @unittest.skipUnless(glob.glob("/var/lib/apt/lists/*_Packages*"), "no package lists here")
    def test_an_optional_tool_the_archive_does_not_offer_costs_no_update(self):
        everything_but_chromium = EVERYTHING.replace(" chromium", "")
        done, calls = self.run_script("test", installed=everything_but_chromium,
                                      candidate="(none)")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("chromium is not offered here", done.stderr)
        self.assertEqual(calls, [])
        # Offered, it is installed after one update.
        done, calls = self.run_script("test", installed=everything_but_chromium)
        self.assertEqual(calls, ["update -qq", "install -y -qq --no-install-recommends chromium"])

    def test_a_required_package_that_fails_to_install_stops_the_run(self):
        done, _ = self.run_script("run", broken="libeigen3-dev")
        self.assertNotEqual(done.returncode, 0)

    def test_nothing_missing_never_reaches_apt_get(self):
        for which in ("run", "test", "bench", "python", "ci"):
            for uid in (0, 1000):
                with self.subTest(which=which, uid=uid):
                    done, calls = self.run_script(which, installed=EVERYTHING, uid=uid)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(done.stderr, "")
                    self.assertEqual(calls, [])

    def test_an_unknown_set_is_refused(self):
        done, calls = self.run_script("everything", installed=EVERYTHING)
        self.assertEqual(done.returncode, 2)
        self.assertIn("usage", done.stderr)


if __name__ == "__main__":
    unittest.main()

"""The scripts that are run by hand and never by a test (the soak, the measurements, the
generators) are at least imported here, so that a name one of them takes from another module
cannot go missing unnoticed."""
import os
import runpy
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPTS = [
    "tests/e2e/soak.py",
    "tests/e2e/measure_debugger.py",
    "tools/bench/measure_cpu.py",
    "tools/bench/programs.py",
    "tools/make_icon.py",
    "tools/make_beep_wave.py",
]


class ImportScriptsTest(unittest.TestCase):
    def test_every_script_imports(self):
        for script in SCRIPTS:
            with self.subTest(script=script):
                path = os.path.join(ROOT, script)
                sys.path.insert(0, os.path.dirname(path))
                try:
                    names = runpy.run_path(path, run_name="imported_script")
                    self.assertTrue(callable(names.get("main")), "no main()")
                finally:
                    sys.path.pop(0)


if __name__ == "__main__":
    unittest.main()

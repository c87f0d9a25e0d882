"""The scripts that are run by hand and never by a test (the soak, the measurements, the
generators) are at least imported here, so that a name one of them takes from another module
cannot go missing unnoticed."""
import importlib.util
import os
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
                    name = "script_" + os.path.splitext(os.path.basename(path))[0]
                    spec = importlib.util.spec_from_file_location(name, path)
                    module = importlib.util.module_from_spec(spec)
                    spec.loader.exec_module(module)
                    self.assertTrue(callable(getattr(module, "main", None)), "no main()")
                finally:
                    sys.path.pop(0)


if __name__ == "__main__":
    unittest.main()

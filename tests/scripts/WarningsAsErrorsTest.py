"""Warnings are errors in the project's own code only: every source of the project is compiled
with -Werror, and no third-party source (the GoogleTest that the Windows tree compiles), so that a
new compiler or a newer GoogleTest cannot break the build with warnings in code we do not keep.
Read from the compile commands of the build tree (QUORIX_COMPILE_COMMANDS)."""
import json
import os
import shlex
import unittest


class WarningsAsErrorsTest(unittest.TestCase):
    def setUp(self):
        with open(os.environ["QUORIX_COMPILE_COMMANDS"], encoding="utf-8") as file:
            self.commands = json.load(file)
        self.source = os.path.realpath(os.environ["QUORIX_SOURCE_DIR"]) + os.sep

    def test_own_sources_have_warnings_as_errors_and_third_party_sources_not(self):
        own = third_party = 0
        for entry in self.commands:
            path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
            ours = path.startswith(self.source)
            own += ours
            third_party += not ours
            with self.subTest(source=path):
                if ours:
                    self.assertIn("-Werror", words)
                    self.assertIn("-Wall", words)
                    self.assertIn("-Wextra", words)
                else:
                    self.assertFalse([word for word in words if word.startswith("-Werror")], "third-party code")
        self.assertGreater(own, 0, "no source of the project among the compile commands")
        if os.environ.get("QUORIX_THIRD_PARTY") == "1":
            self.assertGreater(third_party, 0, "no third-party source among the compile commands")


if __name__ == "__main__":
    unittest.main()

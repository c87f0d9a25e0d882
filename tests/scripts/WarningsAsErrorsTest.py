"""Warnings are errors in the project's own code only: every source of the project is compiled
with -Werror, and no third-party source (the GoogleTest that the Windows tree compiles), so that a
new compiler or a newer GoogleTest cannot break the build with warnings in code we do not keep.
Read from the compile commands of the build tree (QUORIX_COMPILE_COMMANDS). The project's own
sources are those of the source tree and the ones its build writes, given as the arguments
(Platforms.cpp, KnownProgramTable.cpp): the build tree may lie anywhere, outside the source tree
too."""
import json
import os
import shlex
import sys
import unittest

GENERATED = sys.argv[1:]


def compiled_sources(commands, source, generated):
    """(path, ours, words) for each compile command: ours when the file is in the source tree
    (source ends with the separator) or one of the generated sources."""
    generated = {os.path.realpath(path) for path in generated}
    for entry in commands:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        yield path, path.startswith(source) or path in generated, words


class WarningsAsErrorsTest(unittest.TestCase):
    def setUp(self):
        with open(os.environ["QUORIX_COMPILE_COMMANDS"], encoding="utf-8") as file:
            self.commands = json.load(file)
        self.source = os.path.realpath(os.environ["QUORIX_SOURCE_DIR"]) + os.sep

    def test_own_sources_have_warnings_as_errors_and_third_party_sources_not(self):
        own = third_party = 0
        compiled = set()
        for path, ours, words in compiled_sources(self.commands, self.source, GENERATED):
            compiled.add(path)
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
        self.assertTrue(GENERATED, "no generated sources given")
        for path in GENERATED:
            self.assertIn(os.path.realpath(path), compiled, "a generated source that is not compiled")

    def test_generated_sources_outside_the_source_tree_are_the_projects_own(self):
        def command(directory, file):
            return {"directory": directory, "file": file, "command": "c++ -c " + file}

        commands = [
            command("/b/out/shared", "/src/shared/Disassembler.cpp"),
            command("/b/out/emulator/rules", "/b/out/emulator/rules/Platforms.cpp"),
            command("/b/out/emulator/rules", "KnownProgramTable.cpp"),
            command("/b/out/googletest", "/usr/src/googletest/src/gtest-all.cc"),
            command("/b/out/other", "/b/out/other/Made.cpp"),
            command("/b/out", "/src-other/Near.cpp"),
        ]
        generated = ["/b/out/emulator/rules/Platforms.cpp", "/b/out/emulator/rules/KnownProgramTable.cpp"]
        self.assertEqual(
            [(path, ours) for path, ours, _ in compiled_sources(commands, "/src/", generated)],
            [("/src/shared/Disassembler.cpp", True), ("/b/out/emulator/rules/Platforms.cpp", True),
             ("/b/out/emulator/rules/KnownProgramTable.cpp", True), ("/usr/src/googletest/src/gtest-all.cc", False),
             ("/b/out/other/Made.cpp", False), ("/src-other/Near.cpp", False)])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

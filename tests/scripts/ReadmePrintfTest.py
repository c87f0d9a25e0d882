"""The printf lines of README.md's examples, run as a user pastes them: with sh (dash on Debian,
whose printf knows octal escapes but not \\x) they write the same bytes as with bash, and the
program image that README.md disassembles is the one whose listing it shows."""
import os
import re
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PRINTF = re.compile(r"^ {4,}(printf '[^']*' > (\S+))$")


def readme():
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as file:
        return file.read()


def listing(text, name):
    """The lines that README.md shows after "$ cat NAME" (to the next blank line)."""
    lines = text.splitlines()
    start = lines.index("    $ cat %s" % name) + 1
    end = lines.index("", start)
    return [line.strip() for line in lines[start:end]]


class ReadmePrintfTest(unittest.TestCase):
    def setUp(self):
        self.text = readme()
        self.lines = [match.groups() for match in map(PRINTF.match, self.text.splitlines()) if match]
        self.work = tempfile.mkdtemp()
        self.addCleanup(subprocess.run, ["rm", "-rf", self.work])

    def written(self, shell, command, name):
        subprocess.run([shell, "-c", command], cwd=self.work, check=True)
        with open(os.path.join(self.work, name), "rb") as file:
            return file.read()

    def test_sh_writes_what_bash_writes(self):
        self.assertIn("keys.ch8", [name for _, name in self.lines])
        for command, name in self.lines:
            with self.subTest(command=command):
                self.assertNotIn(b"\\", self.written("sh", command, name))
                self.assertEqual(self.written("sh", command, name), self.written("bash", command, name))

    def test_keys_image_is_the_disassembled_program(self):
        command = next(command for command, name in self.lines if name == "keys.ch8")
        self.written("sh", command, "keys.ch8")
        subprocess.run([os.environ["QUORIX_DISASM"], "keys.ch8", "keys.txt"], cwd=self.work, check=True,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(self.work, "keys.txt"), "rb") as file:
            self.assertEqual(file.read().decode().split("\r\n"), listing(self.text, "keys.txt") + [""])


if __name__ == "__main__":
    unittest.main()

"""The Windows zip as cpack packs it: one folder with both programs as built but
stripped of their symbols, the CHIP-8 database's licence, and LIESMICH.txt, a German text in Windows-1252 with
CR LF line ends. The zipped programs still start under Wine, in the prefix of
the build's Windows tests."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

VERSION = os.environ["QUORIX_VERSION"]
FOLDER = "Quorix-%s-win32/" % VERSION
PROGRAMS = (("Quorix.exe", "QUORIX_EXE"), ("Quorixdisasm.exe", "QUORIX_DISASM_EXE"))
# The rule sets in Quorix.exe are made from the CHIP-8 database, whose licence must come with them.
DATABASE_LICENSE = "chip-8-database/LICENSE.md"
# The table of known programs holds the CHIP-8 archive's settings too, with their dedication.
ARCHIVE_LICENSE = "chip8-archive/LICENSE.md"


class PortableExecutable:
    """The COFF header and the sections of a PE file."""

    def __init__(self, data):
        if data[:2] != b"MZ":
            raise ValueError("not an executable")
        header = struct.unpack_from("<I", data, 0x3C)[0]
        if data[header:header + 4] != b"PE\0\0":
            raise ValueError("no PE header")
        (_, count, _, self.symbol_table, self.symbols, optional_size, _) = struct.unpack_from(
            "<HHIIIHH", data, header + 4)
        strings = self.symbol_table + 18 * self.symbols
        self.sections = {}
        at = header + 24 + optional_size
        for _ in range(count):
            name, virtual_size, _, raw_size, raw_at = struct.unpack_from("<8sIIII", data, at)
            name = name.rstrip(b"\0").decode()
            # A name longer than eight characters (".debug_info") is "/N": at offset N of the
            # string table that follows the symbol table.
            if name.startswith("/"):
                start = strings + int(name[1:])
                name = data[start:data.index(b"\0", start)].decode()
            self.sections[name] = data[raw_at:raw_at + min(virtual_size, raw_size)]
            at += 40


work = None


def setUpModule():
    global work
    work = tempfile.mkdtemp()
    subprocess.run([os.environ["CPACK"], "--config", os.environ["QUORIX_CPACK_CONFIG"], "-B", work],
                   check=True, stdout=subprocess.DEVNULL)


def tearDownModule():
    shutil.rmtree(work)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.zip = zipfile.ZipFile(os.path.join(work, "Quorix-%s-win32.zip" % VERSION))

    @classmethod
    def tearDownClass(cls):
        cls.zip.close()

    def test_holds_the_two_programs_as_built_without_symbols_and_the_text(self):
        names = {info.filename for info in self.zip.infolist() if not info.is_dir()}
        self.assertEqual(names, {FOLDER + "Quorix.exe", FOLDER + "Quorixdisasm.exe", FOLDER + "LIESMICH.txt",
                                 FOLDER + DATABASE_LICENSE, FOLDER + ARCHIVE_LICENSE})
        for program, built in PROGRAMS:
            with self.subTest(program=program):
                zipped = PortableExecutable(self.zip.read(FOLDER + program))
                with open(os.environ[built], "rb") as file:
                    original = PortableExecutable(file.read())
                # The build tree keeps its symbols and debug sections for the debugger.
                self.assertGreater(original.symbols, 0)
                self.assertTrue(any(name.startswith(".debug_") for name in original.sections))
                self.assertEqual(zipped.symbols, 0, "symbols in the zipped program")
                # The same code, data and resources: only the debug sections are gone.
                kept = {name: data for name, data in original.sections.items() if not name.startswith(".debug_")}
                self.assertEqual(sorted(zipped.sections), sorted(kept))
                for section, data in kept.items():
                    self.assertEqual(zipped.sections[section], data, section)

    def test_carries_the_licence_of_the_chip_8_database_as_it_is(self):
        with open(os.path.join(os.environ["QUORIX_SOURCE_DIR"], "emulator/rules/data", DATABASE_LICENSE),
                  "rb") as file:
            licence = file.read()
        self.assertIn(b"MIT", licence)
        self.assertEqual(self.zip.read(FOLDER + DATABASE_LICENSE), licence)

    def test_carries_the_dedication_of_the_chip8_archive_as_it_is(self):
        with open(os.path.join(os.environ["QUORIX_SOURCE_DIR"], "emulator/rules/data", ARCHIVE_LICENSE),
                  "rb") as file:
            licence = file.read()
        self.assertIn(b"CC0", licence)
        self.assertEqual(self.zip.read(FOLDER + ARCHIVE_LICENSE), licence)

    def test_text_is_windows_1252_with_cr_lf(self):
        data = self.zip.read(FOLDER + "LIESMICH.txt")
        self.assertTrue(data.endswith(b"\r\n"))
        self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "every line ends with CR LF")
        self.assertEqual(data.count(b"\r"), data.count(b"\r\n"))
        text = data.decode("cp1252")
        # UTF-8 read as Windows-1252 would show as "Ã¼" and the like.
        self.assertNotIn("\u00c3", text)
        self.assertIn("Men\u00fcs".encode("cp1252"), data)
        self.assertTrue(text.startswith("Quorix %s " % VERSION), text[:40])
        self.assertNotIn("@", text)
        for topic in ("Tasten", "Datei > ROM \u00f6ffnen", "Optionen", "quorix.ini", "Quorixdisasm.exe"):
            self.assertIn(topic, text)


class ZippedProgramsStartTest(unittest.TestCase):
    """The unpacked programs under Wine: the disassembler writes its output, the emulator shows
    its window (on an X server of the test's own, with a silent sound device)."""

    @classmethod
    def setUpClass(cls):
        cls.work = os.path.join(work, "unpacked")
        with zipfile.ZipFile(os.path.join(work, "Quorix-%s-win32.zip" % VERSION)) as archive:
            archive.extractall(cls.work)
        cls.folder = os.path.join(cls.work, FOLDER)

    def test_disassembler_writes_its_output(self):
        rom = os.path.join(self.work, "keys.ch8")
        with open(rom, "wb") as out:
            out.write(bytes.fromhex("6a1c00e01204"))
        listing = os.path.join(self.work, "keys.txt")
        subprocess.run([os.environ["QUORIX_WINE_RUN"], os.path.join(self.folder, "Quorixdisasm.exe"), rom, listing],
                       check=True, stdout=subprocess.DEVNULL, timeout=120)
        with open(listing, "rb") as result:
            self.assertEqual(result.read(), b"mov va,0x1c\r\ncls\r\njmp 0x0204\r\n")

    def test_emulator_shows_its_window(self):
        sys.path.insert(0, os.environ["QUORIX_E2E_SOURCE"])
        try:
            import harness
        finally:
            sys.path.pop(0)
        home = os.path.join(self.work, "home")
        os.makedirs(home)
        with open(os.path.join(home, ".asoundrc"), "w") as file:
            file.write("pcm.!default { type null }\n")
        display = harness.Display()
        self.addCleanup(display.close)
        env = dict(os.environ, HOME=home, DISPLAY=display.name, WINEPREFIX=os.environ["QUORIX_WINEPREFIX"],
                   **harness.WINE_ENV)
        program = subprocess.Popen(["wine", os.path.join(self.folder, "Quorix.exe")], cwd=self.folder, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def shown():
            if program.poll() is not None:
                self.fail("Quorix.exe ended with exit code %d" % program.returncode)
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % harness.CAPTION.decode()], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            return found.returncode == 0
        try:
            harness.wait_until(shown, "the window of the zipped Quorix.exe", timeout=60)
        finally:
            program.kill()
            program.wait()


if __name__ == "__main__":
    unittest.main()

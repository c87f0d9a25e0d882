"""The Windows zip as cpack packs it: one folder with both programs as built and
LIESMICH.txt, a German text in Windows-1252 with CR LF line ends."""
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

VERSION = os.environ["QUORIX_VERSION"]
FOLDER = "Quorix-%s-win32/" % VERSION


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        subprocess.run([os.environ["CPACK"], "--config", os.environ["QUORIX_CPACK_CONFIG"], "-B", cls.work],
                       check=True, stdout=subprocess.DEVNULL)
        cls.zip = zipfile.ZipFile(os.path.join(cls.work, "Quorix-%s-win32.zip" % VERSION))

    @classmethod
    def tearDownClass(cls):
        cls.zip.close()
        shutil.rmtree(cls.work)

    def test_holds_the_two_programs_as_built_and_the_text(self):
        names = {info.filename for info in self.zip.infolist() if not info.is_dir()}
        self.assertEqual(names, {FOLDER + "Quorix.exe", FOLDER + "Quorixdisasm.exe", FOLDER + "LIESMICH.txt"})
        for name, built in (("Quorix.exe", "QUORIX_EXE"), ("Quorixdisasm.exe", "QUORIX_DISASM_EXE")):
            with open(os.environ[built], "rb") as program:
                self.assertEqual(self.zip.read(FOLDER + name), program.read(), name)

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


if __name__ == "__main__":
    unittest.main()

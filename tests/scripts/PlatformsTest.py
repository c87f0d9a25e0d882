"""The named rule sets as the built code resolves them (quirks_probe), against the
CHIP-8 database's own files, read here; and the tables and ready [Platform]
blocks of README.md and LIESMICH.txt against both."""
import json
import os
import re
import subprocess
import unittest

SOURCE = os.environ["QUORIX_SOURCE_DIR"]
PROBE = os.environ["QUORIX_QUIRKS_PROBE"]
DATABASE = os.path.join(SOURCE, "emulator/rules/data/chip-8-database")

# The database's platforms of the CHIP-8, SUPER-CHIP 1.1 and XO-CHIP instruction sets, which
# Quorix runs; and those it refuses.
RUNNABLE = ["originalChip8", "hybridVIP", "modernChip8", "chip48", "superchip1", "superchip", "xochip"]
FOREIGN = ["chip8x", "megachip8"]


def load(name):
    with open(os.path.join(DATABASE, name), encoding="utf-8") as file:
        return json.load(file)


def probe(*settings):
    """The rules in force for the settings, as (name, value) pairs in the code's order, or
    the refusal's line."""
    run = subprocess.run([PROBE, *settings], stdout=subprocess.PIPE, check=False, text=True)
    lines = run.stdout.splitlines()
    if run.returncode != 0:
        return lines[0]
    return [(name, int(value)) for name, value in (line.split("=") for line in lines)]


def read_source(path):
    with open(os.path.join(SOURCE, path), encoding="utf-8") as file:
        return file.read()


def platform_blocks(text):
    """The indented [Platform] blocks of a text: each as its list of KEY=VALUE lines."""
    blocks = []
    lines = text.splitlines()
    for index, line in enumerate(lines):
        if line.strip() == "[Platform]" and line.startswith("  "):
            block = []
            for following in lines[index + 1:]:
                if not following.startswith("  ") or not following.strip():
                    break
                block.append(following.strip())
            blocks.append(block)
    return blocks


class PlatformSetsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.platforms = {entry["id"]: entry for entry in load("platforms.json")}
        cls.defaults = {entry["id"]: int(entry["default"]) for entry in load("quirks.json")}

    def data_rules(self, platform):
        """A platform's seven rules as the data gives them, by name."""
        quirks = self.platforms[platform]["quirks"]
        return {name: int(quirks.get(name, default)) for name, default in self.defaults.items()}

    def test_the_code_knows_the_seven_rules_of_the_data(self):
        rules = probe()
        self.assertEqual(sorted(name for name, _ in rules), sorted(self.defaults))

    def test_each_set_of_the_database_has_the_datas_values(self):
        # superchip leaves memoryIncrementByX out: the quirk's default applies.
        self.assertNotIn("memoryIncrementByX", self.platforms["superchip"]["quirks"])
        for platform in RUNNABLE:
            with self.subTest(platform):
                self.assertEqual(dict(probe("platform=" + platform)), self.data_rules(platform))

    def test_the_other_platforms_of_the_data_are_refused(self):
        self.assertEqual(sorted(self.platforms), sorted(RUNNABLE + FOREIGN))
        for platform in FOREIGN:
            with self.subTest(platform):
                self.assertEqual(probe("platform=" + platform), "refused foreign-platform platform=" + platform)

    def test_default_is_the_set_without_a_name(self):
        self.assertEqual(probe("platform=default"), probe())

    def test_rules_set_by_hand_win_over_the_datas_set(self):
        expected = self.data_rules("originalChip8")
        expected.update(wrap=1, vblank=0)
        self.assertEqual(dict(probe("wrap=1", "platform=originalChip8", "vblank=0")), expected)

    def check_table(self, rows, document):
        """rows: (set, machine, values) as a document lists them."""
        self.assertEqual([name for name, _, _ in rows], ["default"] + RUNNABLE, document)
        for name, machine, values in rows:
            with self.subTest(document=document, set=name):
                self.assertEqual(values, [value for _, value in probe("platform=" + name)])
                self.assertEqual(machine, "Quorix" if name == "default" else self.platforms[name]["name"])

    def test_readme_tables(self):
        text = read_source("README.md")
        section = text[text.index("## Programs for other machines"):]
        section = section[:section.index("\n## ")]
        rules = re.findall(r"^\| `(\w+)` \| [^|`]*[a-z][^|]* \| [^|]+ \|$", section, re.M)
        self.assertEqual(rules, [name for name, _ in probe()])
        header = re.search(r"^\| Set \| Machine \(the database's name\) \|(.*)\|$", section, re.M)
        self.assertEqual(re.findall(r"`(\w+)`", header.group(1)), [name for name, _ in probe()])
        rows = [(name, machine, [int(value) for value in values.split(" | ")])
                for name, machine, values in
                re.findall(r"^\| `(\w+)` \| ([^|]+) \| ((?:[01] \| ){6}[01]) \|$", section, re.M)]
        self.check_table(rows, "README.md")

    def test_liesmich_tables(self):
        text = read_source("cmake/LIESMICH.txt")
        rules = re.findall(r"^  [1-7] (\w+) ", text, re.M)
        self.assertEqual(rules, [name for name, _ in probe()])
        rows = [(name, machine, [int(value) for value in values.split()])
                for name, values, machine in re.findall(r"^  (\w+) +((?:[01]  ){6}[01])   (.+)$", text, re.M)]
        self.check_table(rows, "LIESMICH.txt")

    def test_ready_blocks_are_taken_and_the_two_for_pasting_are_there(self):
        for document in ("README.md", "cmake/LIESMICH.txt"):
            with self.subTest(document):
                blocks = platform_blocks(read_source(document))
                for block in blocks:
                    self.assertIsInstance(probe(*block), list, block)
                self.assertIn(["platform=originalChip8"], blocks)
                self.assertIn(["platform=modernChip8", "wrap=1"], blocks)


if __name__ == "__main__":
    unittest.main()

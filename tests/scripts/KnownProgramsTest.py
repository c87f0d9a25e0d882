"""The table of known program images: as built (known_programs_dump), against the three
programs.json files read here; the table maker's rules (tools/make_known_programs.py) on small
data of this test's own; and the counts that README.md and LIESMICH.txt give."""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ["QUORIX_SOURCE_DIR"]
DUMP = os.environ["QUORIX_KNOWN_PROGRAMS_DUMP"]
DATA = os.path.join(SOURCE, "emulator/rules/data")
# In the order in which they win where an image is in more than one.
SOURCES = [
    ("archive", os.path.join(DATA, "chip8-archive/programs.json")),
    ("database", os.path.join(DATA, "chip-8-database/programs.json")),
    ("quorix", os.path.join(DATA, "quorix/programs.json")),
]
QUIRKS_H = os.path.join(SOURCE, "emulator/machine/Quirks.h")

sys.path.insert(0, os.path.join(SOURCE, "tools"))
import make_known_programs  # noqa: E402


def load(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


def read_dump():
    lines = subprocess.run([DUMP], stdout=subprocess.PIPE, check=True, text=True).stdout.splitlines()
    default = None
    runnable = {}
    entries = []
    for line in lines:
        words = line.split()
        if words[0] == "default":
            default = words[1]
        elif words[0] == "platform":
            runnable[words[1]] = words[2]
        else:
            entries.append((words[0], words[1], int(words[2]), words[3], words[4]))
    runnable.pop("default")
    return default, runnable, entries


RULES = [entry["id"] for entry in load(os.path.join(DATA, "chip-8-database/quirks.json"))]


def rule_order():
    """The rules in the order of the record, as the dump prints them."""
    with open(QUIRKS_H, encoding="utf-8") as file:
        body = re.search(r"struct Quirks \{(.*?)\};", file.read(), re.S).group(1)
    return re.findall(r"uint8_t (\w+);", body)


def platform_rules(order):
    defaults = {entry["id"]: entry["default"] for entry in load(os.path.join(DATA, "chip-8-database/quirks.json"))}
    return {
        platform["id"]: {name: bool(platform.get("quirks", {}).get(name, defaults[name])) for name in order}
        for platform in load(os.path.join(DATA, "chip-8-database/platforms.json"))
    }


def expected_entry(image, platforms, runnable, default, order):
    """The rules (as a 0/1 text in the record's order) of one image and the instruction set of the
    platform they come from (chip8 or xochip), or None."""
    listed = image.get("platforms", [])
    quirky = image.get("quirkyPlatforms", {})
    with_overrides = [name for name in quirky if name in runnable]
    if with_overrides:
        # Listed ones first, best first; then the others as the object has them.
        rank = {name: (listed.index(name) if name in listed else len(listed) + index)
                for index, name in enumerate(quirky)}
        name = min(with_overrides, key=lambda candidate: rank[candidate])
        rules = dict(platforms[name], **quirky[name])
        return "".join("1" if rules[rule] else "0" for rule in order), runnable[name]
    best = [name for name in listed if name in runnable]
    if not best:
        return None
    text = ""
    for index, rule in enumerate(order):
        values = {platforms[name][rule] for name in listed if name in platforms}
        text += ("1" if values.pop() else "0") if len(values) == 1 else default[index]
    return text, runnable[best[0]]


class BuiltTableTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.default, cls.runnable, cls.entries = read_dump()
        cls.order = rule_order()
        cls.platforms = platform_rules(cls.order)

    def expected(self):
        table = {}
        for source, path in SOURCES:
            for program in load(path):
                for digest, image in program["roms"].items():
                    digest = digest.lower()
                    if digest in table:
                        continue
                    chosen = expected_entry(image, self.platforms, self.runnable, self.default, self.order)
                    if chosen is not None:
                        table[digest] = (digest, chosen[0], int(image.get("tickrate", 0)), source, chosen[1])
        return table

    def test_every_recognised_image_once_with_its_rules_speed_and_source(self):
        self.assertEqual(sorted(RULES), sorted(self.order))
        self.assertEqual(len(self.default), len(self.order))
        digests = [entry[0] for entry in self.entries]
        self.assertEqual(sorted(set(digests)), digests, "sorted, each digest once")
        expected = self.expected()
        built = {entry[0]: entry for entry in self.entries}
        self.assertEqual(sorted(expected), sorted(built))
        for digest, entry in expected.items():
            self.assertEqual(entry, built[digest])

    def test_the_archive_wins_over_the_database(self):
        database = {digest: image for program in load(SOURCES[1][1]) for digest, image in program["roms"].items()}
        built = {entry[0]: entry for entry in self.entries}
        both = [program for program in load(SOURCES[0][1])
                for digest in program["roms"] if digest in database]
        self.assertTrue(both, "the data has images in both")
        for program in both:
            for digest, image in program["roms"].items():
                if digest in database:
                    self.assertEqual("archive", built[digest][3], digest)
                    self.assertEqual(int(image.get("tickrate", 0)), built[digest][2], digest)

    def test_the_archives_xochip_programs_run_on_xochip(self):
        built = {entry[0]: entry for entry in self.entries}
        xochip = [digest for program in load(SOURCES[0][1]) for digest, image in program["roms"].items()
                  if image.get("platforms") == ["xochip"]]
        self.assertEqual(28, len(xochip))
        for digest in xochip:
            self.assertEqual(("archive", "xochip"), built[digest][3:], digest)

    def test_our_own_images_are_recognised(self):
        sys.path.insert(0, os.path.join(SOURCE, "tests/e2e"))
        import chip8
        import hashlib
        built = {entry[0]: entry for entry in self.entries}
        for image, speed in ((chip8.RULES_AND_SPEED, 200), (chip8.MEASURE_AFTER_KEY, 100),
                             (chip8.XO_CHIP_LARGE, 100)):
            digest = hashlib.sha1(image).hexdigest()
            self.assertIn(digest, built)
            self.assertEqual("quorix", built[digest][3])
            self.assertEqual(speed, built[digest][2])

    def test_the_public_test_programs_run_as_without_the_table(self):
        # The test programs are listed for four platforms that disagree on every rule on which Quorix's
        # own differs from any of them, so they get Quorix's own rules.
        built = {entry[0]: entry for entry in self.entries}
        four = {"originalChip8", "modernChip8", "superchip", "xochip"}
        count = 0
        for program in load(SOURCES[1][1]):
            for digest, image in program["roms"].items():
                if digest not in built or built[digest][3] != "database" or "quirkyPlatforms" in image:
                    continue
                listed = image.get("platforms", [])
                for index, rule in enumerate(self.order):
                    if len({self.platforms[name][rule] for name in listed if name in self.platforms}) > 1:
                        self.assertEqual(self.default[index], built[digest][1][index], (digest, rule))
                if set(listed) == four:
                    self.assertEqual(self.default, built[digest][1], digest)
                    count += 1
        self.assertGreater(count, 0)


# Platforms for the maker's own data: each set that Quorix runs with rules of its own, and a foreign one.
FIXTURE_PLATFORMS = [
    {"id": "originalChip8", "quirks": {"shift": False, "memoryLeaveIUnchanged": False, "memoryIncrementByX": False,
                                       "wrap": False, "jump": False, "logic": True, "vblank": True}},
    {"id": "hybridVIP", "quirks": {}},
    {"id": "modernChip8", "quirks": {"shift": False, "memoryLeaveIUnchanged": False, "memoryIncrementByX": False,
                                     "wrap": False, "jump": False, "logic": False, "vblank": False}},
    {"id": "chip48", "quirks": {"shift": True, "memoryLeaveIUnchanged": False, "memoryIncrementByX": True,
                                "wrap": False, "jump": True, "logic": False, "vblank": False}},
    {"id": "superchip1", "quirks": {}},
    {"id": "superchip", "quirks": {"shift": True, "memoryLeaveIUnchanged": True, "memoryIncrementByX": False,
                                   "wrap": False, "jump": True, "logic": False, "vblank": False}},
    {"id": "xochip", "quirks": {"shift": False, "memoryLeaveIUnchanged": False, "memoryIncrementByX": False,
                                "wrap": True, "jump": False, "logic": False, "vblank": False}},
    {"id": "megachip8", "quirks": {"shift": False, "memoryLeaveIUnchanged": False, "memoryIncrementByX": False,
                                   "wrap": True, "jump": False, "logic": False, "vblank": False}},
]
FIXTURE_QUIRKS = [{"id": name, "default": False} for name in
                  ["shift", "memoryLeaveIUnchanged", "memoryIncrementByX", "wrap", "jump", "logic", "vblank"]]
ALL_ON = {name["id"]: True for name in FIXTURE_QUIRKS}


def digest(number):
    return "%040x" % number


class MakerRulesTest(unittest.TestCase):
    """make_known_programs.known_programs on small files: rules as 0/1 texts in the record's order
    (shift, memoryLeaveIUnchanged, memoryIncrementByX, wrap, jump, logic, vblank); Quorix's own
    default is 1101000."""

    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.platforms = self.write("platforms.json", FIXTURE_PLATFORMS)
        self.quirks = self.write("quirks.json", FIXTURE_QUIRKS)

    def write(self, name, content):
        path = os.path.join(self.directory.name, name)
        with open(path, "w", encoding="utf-8") as file:
            json.dump(content, file)
        return path

    def table(self, *sources):
        paths = [(source, self.write(source + ".json", programs)) for source, programs in sources]
        entries = make_known_programs.known_programs(QUIRKS_H, self.platforms, self.quirks, paths)
        self.chosen = {number: platform for number, _, _, _, platform in entries}
        return {number: (("".join("1" if value else "0" for value in rules), tickrate, source))
                for number, rules, tickrate, source, _ in entries}

    def one(self, image):
        return self.table(("database", [{"roms": {digest(1): image}}])).get(digest(1))

    def test_the_platform_whose_instructions_an_image_runs(self):
        cases = [
            ({"platforms": ["xochip"]}, "0001000", "xochip"),
            ({"platforms": ["xochip"], "quirkyPlatforms": {"xochip": ALL_ON}}, "1111111", "xochip"),
            # The best listed platform that Quorix runs; the rules as the listed ones agree.
            ({"platforms": ["xochip", "modernChip8"]}, "0001000", "xochip"),
            ({"platforms": ["superchip", "xochip"]}, "1101000", "superchip"),
            ({"platforms": ["megachip8", "xochip"]}, "0001000", "xochip"),
            # The overrides' platform, not the best listed one.
            ({"platforms": ["superchip", "xochip"], "quirkyPlatforms": {"xochip": {}}}, "0001000", "xochip"),
        ]
        for image, rules, platform in cases:
            self.assertEqual((rules, 0, "database"), self.one(image), image)
            self.assertEqual(platform, self.chosen[digest(1)], image)
        self.assertEqual("InstructionSet::XoChip", make_known_programs.make_platforms.instruction_set("xochip"))
        self.assertEqual("InstructionSet::Chip8", make_known_programs.make_platforms.instruction_set("superchip"))

    def test_the_rules_on_which_all_listed_platforms_agree_and_the_default_elsewhere(self):
        cases = [
            ({"platforms": ["modernChip8"]}, "0000000"),
            ({"platforms": ["chip48"]}, "1010100"),
            # chip48 and superchip disagree on memoryLeaveIUnchanged and memoryIncrementByX.
            ({"platforms": ["chip48", "superchip"]}, "1100100"),
            # The foreign platform takes part: it disagrees with modernChip8 on wrap only.
            ({"platforms": ["modernChip8", "megachip8"]}, "0001000"),
            ({"platforms": ["megachip8", "modernChip8"]}, "0001000"),
            # All of them: the default wherever two differ.
            ({"platforms": ["originalChip8", "modernChip8", "chip48", "superchip", "megachip8"]}, "1101000"),
            # A platform the data does not describe is left out of the agreement.
            ({"platforms": ["modernChip8", "megachip16"]}, "0000000"),
            # Overrides for a platform Quorix does not run: the agreement as without them.
            ({"platforms": ["modernChip8"], "quirkyPlatforms": {"megachip8": ALL_ON}}, "0000000"),
        ]
        for image, rules in cases:
            self.assertEqual((rules, 0, "database"), self.one(image), image)

    def test_overrides_of_the_first_runnable_platform_in_the_image_order(self):
        logic_on = {"logic": True}
        cases = [
            # The overrides go onto the platform's own rules; the rules they leave out stay.
            ({"platforms": ["modernChip8"], "quirkyPlatforms": {"modernChip8": logic_on}}, "0000010"),
            ({"platforms": ["chip48"], "quirkyPlatforms": {"chip48": {"shift": False, "wrap": True}}}, "0011100"),
            # The best listed platform, not the first of the object.
            ({"platforms": ["chip48", "modernChip8"],
              "quirkyPlatforms": {"modernChip8": ALL_ON, "chip48": logic_on}}, "1010110"),
            # Listed platforms before the others of the object, these in the object's order.
            ({"platforms": ["superchip"],
              "quirkyPlatforms": {"modernChip8": ALL_ON, "superchip": logic_on}}, "1100110"),
            ({"platforms": ["megachip8"], "quirkyPlatforms": {"megachip8": {}, "modernChip8": logic_on,
                                                              "chip48": ALL_ON}}, "0000010"),
            # Overrides found even with no platform listed.
            ({"quirkyPlatforms": {"chip48": {"vblank": True}}}, "1010101"),
        ]
        for image, rules in cases:
            self.assertEqual((rules, 0, "database"), self.one(image), image)

    def test_an_image_without_a_platform_that_quorix_runs_is_not_in_the_table(self):
        for image in [{}, {"platforms": []}, {"platforms": ["megachip8"]}, {"platforms": ["megachip16"]},
                      {"platforms": ["megachip8"], "quirkyPlatforms": {"megachip8": ALL_ON}}, {"tickrate": 30}]:
            self.assertIsNone(self.one(image), image)

    def test_the_speed_where_given(self):
        self.assertEqual(("0000000", 30, "database"), self.one({"platforms": ["modernChip8"], "tickrate": 30}))
        self.assertEqual(("0000000", 200000, "database"),
                         self.one({"platforms": ["modernChip8"], "tickrate": 200000}))

    def test_the_first_source_that_lists_an_image_wins_and_the_table_is_sorted(self):
        archive = [{"roms": {digest(2): {"platforms": ["chip48"], "tickrate": 7},
                             digest(9): {"platforms": ["megachip8"]}}}]
        database = [{"roms": {digest(2).upper(): {"platforms": ["modernChip8"], "tickrate": 30},
                              digest(3): {"platforms": ["superchip"]}}},
                    {"roms": {digest(9): {"platforms": ["modernChip8"]}}}]
        ours = [{"roms": {digest(3): {"platforms": ["modernChip8"]}, digest(1): {"platforms": ["chip48"]}}}]
        table = self.table(("archive", archive), ("database", database), ("quorix", ours))
        self.assertEqual({
            digest(1): ("1010100", 0, "quorix"),
            digest(2): ("1010100", 7, "archive"),
            digest(3): ("1100100", 0, "database"),
            # Not recognised from the archive, so the database's entry counts.
            digest(9): ("0000000", 0, "database"),
        }, table)
        self.assertEqual(sorted(table), list(table))

    def test_refuses_what_is_no_digest_and_unknown_rules(self):
        with self.assertRaises(SystemExit):
            self.table(("database", [{"roms": {"abc": {"platforms": ["chip48"]}}}]))
        with self.assertRaises(SystemExit):
            self.one({"platforms": ["chip48"], "quirkyPlatforms": {"chip48": {"clip": True}}})


# The sentence of each document that gives the counts, in the order of the table's counts.
COUNT_SENTENCES = [
    ("README.md", r"The table holds (\d+) images: (\d+) from the CHIP-8 archive, (\d+) from the CHIP-8\s+database "
                  r"and (\d+) of Quorix's own; (\d+) of them with a speed, (\d+) with rules of their own"),
    ("cmake/LIESMICH.txt", r"Die Tabelle kennt (\d+) Abbilder: (\d+) aus dem CHIP-8-Archiv, (\d+) aus der\s+"
                           r"CHIP-8-Datenbank und (\d+) eigene von Quorix; (\d+) davon mit Tempo, (\d+) mit\s+"
                           r"eigenen Regeln"),
]


class DocumentsTest(unittest.TestCase):
    def test_readme_and_liesmich_give_the_counts_of_the_built_table(self):
        _, runnable, entries = read_dump()
        images = {}
        for source, path in SOURCES:
            for program in load(path):
                for number, image in program["roms"].items():
                    images.setdefault((source, number.lower()), image)
        sources = [entry[3] for entry in entries]
        # The entries whose source gave overrides for a platform that Quorix runs.
        quirky = sum(1 for number, _, _, source, _ in entries
                     if any(name in runnable for name in images[(source, number)].get("quirkyPlatforms", {})))
        expected = [len(entries), sources.count("archive"), sources.count("database"), sources.count("quorix"),
                    sum(1 for entry in entries if entry[2] > 0), quirky]
        for document, sentence in COUNT_SENTENCES:
            with open(os.path.join(SOURCE, document), encoding="utf-8") as file:
                # The sentences run over lines as the text is wrapped.
                found = re.search(sentence.replace(" ", r"\s+"), file.read())
            self.assertIsNotNone(found, document)
            self.assertEqual(expected, [int(value) for value in found.groups()], document)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Writes the named rule sets of the CHIP-8 database as C++ source:
make_platforms.py QUIRKS_H PLATFORMS_JSON QUIRKS_JSON OUTPUT_CPP

The fields of the record Quirks (in QUIRKS_H) give the order of the values. A
rule missing from a platform's entry takes its default from QUIRKS_JSON. The
platforms of the data whose instructions Quorix runs become named sets, each
with its instruction set; the others are listed as refused."""
import json
import re
import sys

# The database's platforms whose instructions Quorix runs, with the InstructionSet
# (InstructionSet.h) of each: CHIP-8 with SUPER-CHIP 1.1, or XO-CHIP.
INSTRUCTION_SETS = {
    "originalChip8": "Chip8",
    "hybridVIP": "Chip8",
    "modernChip8": "Chip8",
    "chip48": "Chip8",
    "superchip1": "Chip8",
    "superchip": "Chip8",
    "xochip": "XoChip",
}
RUNNABLE = tuple(INSTRUCTION_SETS)


def instruction_set(name):
    """The C++ value of the instructions that the platform of that name runs."""
    return "InstructionSet::" + INSTRUCTION_SETS.get(name, "Chip8")


def record_fields(header):
    body = re.search(r"struct Quirks \{(.*?)\};", header, re.S)
    if body is None:
        raise SystemExit("no struct Quirks in the header")
    return re.findall(r"^\s*uint8_t (\w+);", body.group(1), re.M)


def platform_values(platform, fields, defaults):
    """The platform's rules in the order of fields, a rule it leaves out at its default."""
    quirks = platform.get("quirks", {})
    unknown = sorted(set(quirks) - set(fields))
    if unknown:
        raise SystemExit("%s: unknown rules %s" % (platform["id"], ", ".join(unknown)))
    return [bool(quirks.get(name, defaults[name])) for name in fields]


def read_platforms(quirks_h, platforms_json, quirks_json):
    """The fields of Quirks, the rules' defaults and the platforms of the data."""
    with open(quirks_h, encoding="utf-8") as file:
        fields = record_fields(file.read())
    with open(quirks_json, encoding="utf-8") as file:
        defaults = {entry["id"]: bool(entry["default"]) for entry in json.load(file)}
    if sorted(defaults) != sorted(fields):
        raise SystemExit("the rules of %s are not the fields of Quirks: %s" % (quirks_json, sorted(defaults)))
    with open(platforms_json, encoding="utf-8") as file:
        platforms = json.load(file)
    ids = [platform["id"] for platform in platforms]
    missing = [name for name in RUNNABLE if name not in ids]
    if missing:
        raise SystemExit("%s lacks the platforms %s" % (platforms_json, ", ".join(missing)))
    return fields, defaults, platforms


def main(quirks_h, platforms_json, quirks_json, output):
    fields, defaults, platforms = read_platforms(quirks_h, platforms_json, quirks_json)
    ids = [platform["id"] for platform in platforms]

    lines = [
        "// Made by tools/make_platforms.py from the CHIP-8 database; not to be edited.",
        '#include "QuirkChoice.h"',
        "",
        "const QuirkPlatform QUIRK_PLATFORMS[] = {",
        '    {"default", DEFAULT_QUIRKS, InstructionSet::Chip8},',
    ]
    for platform in platforms:
        if platform["id"] not in RUNNABLE:
            continue
        values = ", ".join("1" if value else "0" for value in platform_values(platform, fields, defaults))
        lines.append('    {"%s", {%s}, %s},' % (platform["id"], values, instruction_set(platform["id"])))
    lines += [
        "};",
        "const int QUIRK_PLATFORM_COUNT = sizeof(QUIRK_PLATFORMS) / sizeof(QUIRK_PLATFORMS[0]);",
        "",
        "const char* const FOREIGN_PLATFORMS[] = {",
    ]
    lines += ['    "%s",' % name for name in ids if name not in RUNNABLE]
    lines += [
        "};",
        "const int FOREIGN_PLATFORM_COUNT = sizeof(FOREIGN_PLATFORMS) / sizeof(FOREIGN_PLATFORMS[0]);",
        "",
    ]
    text = "\n".join(lines)
    with open(output, "w", encoding="utf-8") as file:
        file.write(text)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    main(*sys.argv[1:])

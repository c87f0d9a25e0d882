#!/usr/bin/env python3
"""Writes the table of known program images as C++ source:
make_known_programs.py QUIRKS_H PLATFORMS_JSON QUIRKS_JSON OUTPUT_CPP SOURCE=PROGRAMS_JSON...

Each SOURCE (archive, database or quorix) names a programs.json in the CHIP-8
database's shape; the first source that lists an image gives its entry. The
rules come from the platforms of make_platforms.py, so both tables read the
platform data one way."""
import json
import re
import sys

import make_platforms

SOURCES = {"archive": "KnownSource::Archive", "database": "KnownSource::Database", "quorix": "KnownSource::Quorix"}


def default_values(header, fields):
    found = re.search(r"constexpr Quirks DEFAULT_QUIRKS = \{([^}]*)\};", header)
    if found is None:
        raise SystemExit("no DEFAULT_QUIRKS in the header")
    values = [value.strip() == "1" for value in found.group(1).split(",")]
    if len(values) != len(fields):
        raise SystemExit("DEFAULT_QUIRKS does not have a value for each rule")
    return values


def image_rules(image, platform_rules, fields, default):
    """The rules of an image and the platform they come from (whose instructions it
    runs), or None when none of its platforms is one Quorix runs."""
    listed = image.get("platforms", [])
    quirky = image.get("quirkyPlatforms", {})
    runnable = [name for name in make_platforms.RUNNABLE if name in platform_rules]
    # A platform with overrides, in the image's order of preference.
    chosen = [name for name in listed if name in quirky and name in runnable]
    chosen += [name for name in quirky if name in runnable and name not in chosen]
    if chosen:
        overrides = quirky[chosen[0]]
        unknown = sorted(set(overrides) - set(fields))
        if unknown:
            raise SystemExit("unknown rules %s" % ", ".join(unknown))
        base = platform_rules[chosen[0]]
        return [bool(overrides.get(name, value)) for name, value in zip(fields, base)], chosen[0]
    best = [name for name in listed if name in runnable]
    if not best:
        return None
    # Every listed platform the data describes takes part, those Quorix does not run too.
    described = [platform_rules[name] for name in listed if name in platform_rules]
    rules = []
    for index in range(len(fields)):
        values = {values[index] for values in described}
        rules.append(values.pop() if len(values) == 1 else default[index])
    return rules, best[0]


def known_programs(quirks_h, platforms_json, quirks_json, sources):
    """The table's entries, sorted by digest: (digest, rules, tickrate, source, platform)."""
    fields, defaults, platforms = make_platforms.read_platforms(quirks_h, platforms_json, quirks_json)
    with open(quirks_h, encoding="utf-8") as file:
        default = default_values(file.read(), fields)
    platform_rules = {
        platform["id"]: make_platforms.platform_values(platform, fields, defaults) for platform in platforms
    }
    entries = {}
    for source, path in sources:
        with open(path, encoding="utf-8") as file:
            programs = json.load(file)
        for program in programs:
            for digest, image in program.get("roms", {}).items():
                digest = digest.lower()
                if not re.fullmatch(r"[0-9a-f]{40}", digest):
                    raise SystemExit("%s: %s is no SHA-1" % (path, digest))
                if digest in entries:
                    continue
                chosen = image_rules(image, platform_rules, fields, default)
                if chosen is not None:
                    rules, platform = chosen
                    entries[digest] = (digest, rules, int(image.get("tickrate", 0)), source, platform)
    return [entries[digest] for digest in sorted(entries)]


def main(quirks_h, platforms_json, quirks_json, output, *arguments):
    sources = []
    for argument in arguments:
        source, _, path = argument.partition("=")
        if source not in SOURCES or not path:
            raise SystemExit(__doc__)
        sources.append((source, path))
    lines = [
        "// Made by tools/make_known_programs.py from the programs.json files in data/; not to be edited.",
        '#include "KnownPrograms.h"',
        "",
        "const KnownProgram KNOWN_PROGRAMS[] = {",
    ]
    for digest, rules, tickrate, source, platform in known_programs(quirks_h, platforms_json, quirks_json, sources):
        digest_bytes = ", ".join("0x" + digest[index:index + 2] for index in range(0, 40, 2))
        values = ", ".join("1" if value else "0" for value in rules)
        lines.append("    {{%s}, {%s}, %d, %s, %s}," % (digest_bytes, values, tickrate, SOURCES[source],
                                                     make_platforms.instruction_set(platform)))
    lines += [
        "};",
        "const int KNOWN_PROGRAM_COUNT = sizeof(KNOWN_PROGRAMS) / sizeof(KNOWN_PROGRAMS[0]);",
        "",
    ]
    with open(output, "w", encoding="utf-8") as file:
        file.write("\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) < 6:
        raise SystemExit(__doc__)
    main(*sys.argv[1:])

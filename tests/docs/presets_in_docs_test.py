#!/usr/bin/env python3
"""The factory presets as the documents give them agree with resources/presets/presets.json, the
list the build makes them from: the README's table (names in order, and what each is for), the
table of values and the list in docs/PRESETS.md (a value a preset leaves out is the parameter's
default, read from source/engine/ParameterTable.h), and the packages' read-me.

    presets_in_docs_test.py REPOSITORY
"""

import json
import re
import sys
import unittest
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parents[2]

# The columns of docs/PRESETS.md's table of values, by parameter ID.
COLUMNS = ["amount", "scGain", "attack", "release", "lowFreq", "highFreq", "smooth", "mix", "outputTrim"]


def section(text, heading):
    """The lines of a markdown section, from its heading to the next heading of its level or above."""
    level = heading.split(" ")[0]
    lines = text.splitlines()
    start = lines.index(heading) + 1
    end = next((i for i in range(start, len(lines))
                if lines[i].startswith("#") and len(lines[i].split(" ")[0]) <= len(level)), len(lines))
    return lines[start:end]


def table_rows(lines):
    """The cells of a markdown table's body rows (the header row and the separator left out)."""
    rows = [[cell.strip() for cell in line.strip().strip("|").split("|")] for line in lines if line.startswith("|")]
    return rows[2:]


def number(text):
    value = float(text)
    return int(value) if value.is_integer() else value


class PresetsInTheDocuments(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(REPOSITORY / "resources/presets/presets.json", encoding="utf-8") as file:
            cls.presets = json.load(file)["presets"]
        table = (REPOSITORY / "source/engine/ParameterTable.h").read_text(encoding="utf-8")
        cls.defaults = {identifier: number(value) for identifier, value in re.findall(
            r"\.id = ParameterIds::(\w+),.*?\.defaultValue = (-?[0-9.]+)f", table, re.DOTALL)}

    def test_the_readme_names_each_preset_in_order_with_what_it_is_for(self):
        text = (REPOSITORY / "README.md").read_text(encoding="utf-8")
        rows = table_rows(section(text, "## Factory presets"))
        self.assertEqual([(name, about) for name, about in rows],
                         [(preset["name"], preset["about"]) for preset in self.presets])

    def test_the_presets_page_gives_every_value(self):
        text = (REPOSITORY / "docs/PRESETS.md").read_text(encoding="utf-8")
        rows = table_rows(text.splitlines())
        self.assertEqual(set(COLUMNS) | {"bypass"}, set(self.defaults), "the table's columns and the parameters differ")
        expected = [[preset["name"]] + [number(str(preset["values"].get(column, self.defaults[column])))
                                        for column in COLUMNS] for preset in self.presets]
        expected.append(["(the parameters' defaults)"] + [self.defaults[column] for column in COLUMNS])
        self.assertEqual([[row[0]] + [number(cell) for cell in row[1:]] for row in rows], expected)
        for preset in self.presets:
            self.assertIn(f"- {preset['name']}: {preset['about']}\n", text)

    def test_the_packages_read_me_lists_the_presets(self):
        text = (REPOSITORY / "packaging/README.txt.in").read_text(encoding="utf-8")
        listed = re.search(r"Factory presets \(in the host's preset list\): (.*?)\.\n\n", text, re.DOTALL)
        self.assertIsNotNone(listed, "the read-me has no preset list")
        names = [name.strip() for name in " ".join(listed.group(1).split()).split(",")]
        self.assertEqual(names, [preset["name"] for preset in self.presets])


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        REPOSITORY = Path(sys.argv.pop(1)).resolve()
    unittest.main()

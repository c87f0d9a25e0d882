"""The Layout table of README.md against the source tree: every folder of the tree has a row, every
row names a folder that exists and says what it holds. The tree is what git tracks and would track
(build trees and other ignored files are not part of it); without git, the folders on disk less the
build trees."""
import os
import re
import subprocess
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ROW = re.compile(r"^\| `([^`]+)/` \| (.*) \|$")


def layout_rows(text):
    """(folder, what it holds) for each row of the section Layout, folders without their slash."""
    start = text.index("\n## Layout\n")
    section = text[start:text.index("\n## ", start + 1)]
    return [match.groups() for match in map(ROW.match, section.splitlines()) if match]


def tracked_files(root):
    """The files of the tree, relative to root with '/', or None without git."""
    try:
        run = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    names = [name for name in run.stdout.decode("utf-8").split("\0") if name and "__pycache__/" not in name]
    return [name for name in names if os.path.isfile(os.path.join(root, name))]


def files_on_disk(root):
    files = []
    for directory, folders, names in os.walk(root):
        folders[:] = [name for name in folders
                      if name not in (".git", "__pycache__")
                      and not (directory == root and name == "build")
                      and not os.path.exists(os.path.join(directory, name, "CMakeCache.txt"))]
        relative = os.path.relpath(directory, root)
        files += [name if relative == "." else relative.replace(os.sep, "/") + "/" + name for name in names]
    return files


def folders_of(files):
    """Every folder that holds one of the files, directly or further down; the top not included."""
    folders = set()
    for name in files:
        parts = name.split("/")[:-1]
        for depth in range(1, len(parts) + 1):
            folders.add("/".join(parts[:depth]))
    return folders


def layout_faults(rows, folders, exists):
    """What is wrong with the rows against the tree's folders: folders without a row, rows of no
    folder, rows given twice, rows that say nothing."""
    listed = [folder for folder, _ in rows]
    faults = ["no row for %s/" % folder for folder in sorted(set(folders) - set(listed))]
    faults += ["a row for %s/, which is no folder" % folder for folder in listed if not exists(folder)]
    faults += ["two rows for %s/" % folder for folder in sorted(set(listed)) if listed.count(folder) > 1]
    faults += ["the row of %s/ says nothing" % folder for folder, text in rows if not text.strip()]
    return faults


class ReadmeLayoutTest(unittest.TestCase):
    def test_every_folder_of_the_tree_has_a_row_and_every_row_a_folder(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as file:
            rows = layout_rows(file.read())
        files = tracked_files(ROOT)
        if files is None:
            files = files_on_disk(ROOT)
        folders = folders_of(files)
        self.assertIn("emulator/rules", folders)
        self.assertIn("shared/posix", folders)
        self.assertEqual(layout_faults(rows, folders, lambda folder: os.path.isdir(os.path.join(ROOT, folder))), [])

    def test_finds_a_folder_left_out_a_row_too_many_and_an_empty_row(self):
        text = ("# Tool\n\n## Layout\n\n| Folder | What it holds |\n|---|---|\n"
                "| `a/` | the first |\n| `a/b/` | its part |\n| `gone/` | what was |\n| `a/` | again |\n"
                "| `c/` |  |\n\n## Next\n| `d/` | not in the section |\n")
        rows = layout_rows(text)
        self.assertEqual([folder for folder, _ in rows], ["a", "a/b", "gone", "a", "c"])
        folders = folders_of(["top.txt", "a/b/x.cpp", "a/b/e/y.h", "c/z.py"])
        self.assertEqual(folders, {"a", "a/b", "a/b/e", "c"})
        self.assertEqual(layout_faults(rows, folders, lambda folder: folder != "gone"),
                         ["no row for a/b/e/", "a row for gone/, which is no folder", "two rows for a/",
                          "the row of c/ says nothing"])

    def test_without_git_the_build_trees_are_not_the_trees(self):
        files = files_on_disk(ROOT)
        self.assertIn("emulator/rules/QuirkChoice.cpp", files)
        self.assertFalse([name for name in files if name.startswith("build/") or "/CMakeCache.txt" in name])


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""The workflow checker on small workflows: which steps it gives to shellcheck, that a fault in one
of them fails the check under that step's name, and that PowerShell, in a step or in a file of the
repository, fails it.

    check_workflow_scripts_test.py [--shellcheck PATH]
"""

import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_workflow_scripts  # noqa: E402

SHELLCHECK = "shellcheck"

# An unquoted variable in a path: shellcheck's SC2086, in the shape the real workflow's steps take.
FAULT = 'cp -R $RUNNER_TEMP/out "$HOME"'
CLEAN = 'cp -R "$RUNNER_TEMP/out" "$HOME"'


def workflow(runs_on, steps, defaults_shell=None, workflow_shell=None):
    text = "on: push\n"
    if workflow_shell:
        text += f"defaults:\n  run:\n    shell: {workflow_shell}\n"
    text += f"jobs:\n  build:\n    runs-on: {runs_on}\n"
    if defaults_shell:
        text += f"    defaults:\n      run:\n        shell: {defaults_shell}\n"
    text += "    steps:\n" + "".join(textwrap.indent(step, "      ") for step in steps)
    return text


def step(name, script, shell=None):
    text = f"- name: {name}\n"
    if shell:
        text += f"  shell: {shell}\n"
    return text + "  run: |\n" + textwrap.indent(script + "\n", "    ")


SHELLCHECK_FINDS = "SC2086"
REFUSED = "runs in PowerShell"


class WhichStepsAreChecked(unittest.TestCase):
    # (what, workflow, how many bash steps, the failing steps with what their report must say)
    cases = [
        ("a Linux runner's default shell is bash",
         workflow("ubuntu-24.04", [step("faulty", FAULT), step("clean", CLEAN)]), 2, [("faulty", SHELLCHECK_FINDS)]),
        ("a Windows runner's default shell is PowerShell, which is refused",
         workflow("windows-2022", [step("powershell", "Write-Host $x")]), 0, [("powershell", REFUSED)]),
        ("an explicit bash step on Windows is checked",
         workflow("windows-2022", [step("bash here", FAULT, shell="bash")]), 1, [("bash here", SHELLCHECK_FINDS)]),
        ("the job's default shell decides for a matrix runner; an explicit pwsh is refused",
         workflow("${{ matrix.runner }}", [step("by default", FAULT), step("pwsh", "Write-Host $x", shell="pwsh")],
                  defaults_shell="bash"), 1, [("by default", SHELLCHECK_FINDS), ("pwsh", REFUSED)]),
        ("Windows PowerShell, with a command template, is refused on any runner",
         workflow("ubuntu-24.04", [step("legacy", "Write-Host 1", shell="powershell -command \". '{0}'\"")]), 0,
         [("legacy", REFUSED)]),
        ("a step in another language is neither checked nor refused",
         workflow("ubuntu-24.04", [step("python", "print(1)", shell="python")]), 0, []),
        ("the workflow's default shell counts too",
         workflow("windows-2022", [step("workflow default", FAULT)], workflow_shell="bash"), 1,
         [("workflow default", SHELLCHECK_FINDS)]),
        ("an expression becomes a word, quoted or not",
         workflow("macos-15", [step("expressions", '${{ matrix.gui }} "$RUNNER_TEMP/${{ matrix.tool }}" --x\n'
                                                   'echo "${{ matrix.sum }}"')]), 1, []),
        ("an expression does not hide a fault beside it",
         workflow("macos-15", [step("beside", 'echo ${{ matrix.sum }} $HOME')]), 1, [("beside", SHELLCHECK_FINDS)]),
    ]

    def test_cases(self):
        for what, text, expected_count, expected_failing in self.cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                path = Path(folder) / "workflow.yml"
                path.write_text(text, encoding="utf-8")
                checked, failures = check_workflow_scripts.check(path, SHELLCHECK)
                self.assertEqual(checked, expected_count)
                self.assertEqual([name for _, name, _ in failures], [name for name, _ in expected_failing])
                for (_, _, report), (_, said) in zip(failures, expected_failing):
                    self.assertIn(said, report)


def make_files(root, names):
    for name in names:
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text("Write-Host 1\n" if ".ps" in name.lower() else "echo 1\n", encoding="utf-8")


class PowerShellScripts(unittest.TestCase):
    def test_outside_git_every_file_but_the_build_folders_and_the_cache_counts(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            make_files(root, ["scripts/ci/check.ps1", "docs/Module.PSM1", "tools/data.psd1", "scripts/run.sh",
                              "build/x.ps1", "build-mingw/y.ps1", ".cache/juce/z.ps1"])
            self.assertEqual(check_workflow_scripts.powershell_files(root),
                             ["docs/Module.PSM1", "scripts/ci/check.ps1", "tools/data.psd1"])

    @unittest.skipUnless(shutil.which("git"), "needs git")
    def test_in_a_git_checkout_the_files_git_tracks_or_would_track_count(self):
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            subprocess.run(["git", "init", "-q", str(root)], check=True)
            make_files(root, ["tracked.ps1", "deleted.ps1", "ignored/hidden.ps1", "new/untracked.ps1"])
            (root / ".gitignore").write_text("/ignored/\n", encoding="utf-8")
            subprocess.run(["git", "-C", str(root), "add", "tracked.ps1", "deleted.ps1"], check=True)
            (root / "deleted.ps1").unlink()  # deleted in the working tree, not yet in a commit
            self.assertEqual(check_workflow_scripts.powershell_files(root), ["new/untracked.ps1", "tracked.ps1"])


class CommandLine(unittest.TestCase):
    """The program as CTest runs it: the repository beside the workflow is searched unless one is named."""

    # (what, files of the repository, extra arguments, exit code, what the output must say)
    cases = [
        ("a clean repository passes", [], [], 0, "0 PowerShell scripts"),
        ("a PowerShell script fails it, named", ["scripts/ci/tree.ps1"], [], 1, "scripts/ci/tree.ps1: a PowerShell"),
        ("--repository names another folder", ["scripts/ci/tree.ps1"], ["--repository", "{other}"], 0,
         "0 PowerShell scripts"),
    ]

    def test_cases(self):
        program = Path(check_workflow_scripts.__file__)
        for what, files, extra, expected_code, said in self.cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder, tempfile.TemporaryDirectory() as other:
                root = Path(folder)
                workflow_path = root / ".github" / "workflows" / "build.yml"
                workflow_path.parent.mkdir(parents=True)
                workflow_path.write_text(workflow("ubuntu-24.04", [step("clean", CLEAN)]), encoding="utf-8")
                make_files(root, files)
                arguments = [argument.replace("{other}", other) for argument in extra]
                result = subprocess.run([sys.executable, str(program), str(workflow_path), "--shellcheck", SHELLCHECK]
                                        + arguments, capture_output=True, text=True, check=False)
                self.assertEqual(result.returncode, expected_code, result.stdout + result.stderr)
                self.assertIn(said, result.stdout + result.stderr)


class BrokenWorkflows(unittest.TestCase):
    def test_yaml_that_does_not_parse_or_holds_no_jobs_is_refused(self):
        for what, text in [("bad indentation", "on: push\njobs:\n  build:\n   runs-on: x\n  - oops"),
                           ("no jobs", "on: push\nname: empty\n")]:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                path = Path(folder) / "workflow.yml"
                path.write_text(text, encoding="utf-8")
                with self.assertRaises(Exception):
                    check_workflow_scripts.check(path, SHELLCHECK)


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--shellcheck":
        SHELLCHECK = sys.argv[2]
        del sys.argv[1:3]
    unittest.main()

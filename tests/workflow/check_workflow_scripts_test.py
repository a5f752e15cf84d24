#!/usr/bin/env python3
"""The workflow checker on small workflows: which steps it gives to shellcheck, and that a fault in
one of them fails the check under that step's name.

    check_workflow_scripts_test.py [--shellcheck PATH]
"""

import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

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


class WhichStepsAreChecked(unittest.TestCase):
    # (what, workflow, how many bash steps, names of the steps that must fail)
    cases = [
        ("a Linux runner's default shell is bash",
         workflow("ubuntu-24.04", [step("faulty", FAULT), step("clean", CLEAN)]), 2, ["faulty"]),
        ("a Windows runner's default shell is PowerShell",
         workflow("windows-2022", [step("powershell", FAULT)]), 0, []),
        ("an explicit bash step on Windows is checked",
         workflow("windows-2022", [step("bash here", FAULT, shell="bash")]), 1, ["bash here"]),
        ("the job's default shell decides for a matrix runner",
         workflow("${{ matrix.runner }}", [step("by default", FAULT), step("pwsh", "Write-Host $x", shell="pwsh")],
                  defaults_shell="bash"), 1, ["by default"]),
        ("the workflow's default shell counts too",
         workflow("windows-2022", [step("workflow default", FAULT)], workflow_shell="bash"), 1, ["workflow default"]),
        ("an expression becomes a word, quoted or not",
         workflow("macos-15", [step("expressions", '${{ matrix.gui }} "$RUNNER_TEMP/${{ matrix.tool }}" --x\n'
                                                   'echo "${{ matrix.sum }}"')]), 1, []),
        ("an expression does not hide a fault beside it",
         workflow("macos-15", [step("beside", 'echo ${{ matrix.sum }} $HOME')]), 1, ["beside"]),
    ]

    def test_cases(self):
        for what, text, expected_count, expected_failing in self.cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                path = Path(folder) / "workflow.yml"
                path.write_text(text, encoding="utf-8")
                checked, failures = check_workflow_scripts.check(path, SHELLCHECK)
                self.assertEqual(checked, expected_count)
                self.assertEqual([name for _, name, _ in failures], expected_failing)
                for _, _, report in failures:
                    self.assertIn("SC2086", report)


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

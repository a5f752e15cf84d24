#!/usr/bin/env python3
"""Checks a GitHub Actions workflow the way the runners will read it: the YAML must parse, and every
`run:` step that bash runs must pass shellcheck.

Bash runs a step when the step says `shell: bash`, or when it says nothing and its job's or the
workflow's `defaults.run.shell` is bash, or when nothing says and the job's runner is not Windows
(the runners' default shell there is bash; on Windows it is PowerShell). `${{ ... }}` expressions
are replaced by a placeholder word before shellcheck sees the script, as the runner replaces them
before bash does.

    check_workflow_scripts.py WORKFLOW.yml [--shellcheck PATH]

Exits 0 when every bash step passes, 1 when one does not (each finding printed under its step's
name), 2 when the workflow cannot be read or holds no bash step at all.
"""

import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path

import yaml

EXPRESSION = re.compile(r"\$\{\{.*?\}\}", re.DOTALL)
PLACEHOLDER = "GITHUB_EXPRESSION"


def default_shell(job, workflow):
    for holder in (job, workflow):
        shell = ((holder.get("defaults") or {}).get("run") or {}).get("shell")
        if shell:
            return shell
    runs_on = str(job.get("runs-on", ""))
    return "pwsh" if runs_on.startswith("windows") else "bash"


def bash_steps(workflow):
    """Yields (job id, step name, script) for every run step bash runs."""
    for job_id, job in (workflow.get("jobs") or {}).items():
        shell_for_job = default_shell(job, workflow)
        for index, step in enumerate(job.get("steps") or []):
            if "run" not in step:
                continue
            shell = step.get("shell", shell_for_job)
            if shell.split()[0] != "bash":
                continue
            name = step.get("name") or f"step {index + 1}"
            yield job_id, name, EXPRESSION.sub(PLACEHOLDER, str(step["run"]))


def check(workflow_path, shellcheck="shellcheck"):
    """Returns (the number of bash steps, a list of (job, step, shellcheck's report) for those that fail)."""
    with open(workflow_path, encoding="utf-8") as file:
        workflow = yaml.safe_load(file)
    if not isinstance(workflow, dict) or not isinstance(workflow.get("jobs"), dict):
        raise ValueError(f"{workflow_path} holds no jobs")
    checked = 0
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for job_id, name, script in bash_steps(workflow):
            checked += 1
            path = Path(folder) / f"step-{checked}.sh"
            path.write_text(script, encoding="utf-8")
            result = subprocess.run([shellcheck, "--shell=bash", "--format=gcc", str(path)],
                                    capture_output=True, text=True, check=False)
            if result.returncode != 0:
                report = (result.stdout + result.stderr).replace(str(path), "line")
                failures.append((job_id, name, report.strip()))
    return checked, failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("workflow")
    parser.add_argument("--shellcheck", default="shellcheck")
    arguments = parser.parse_args()
    try:
        checked, failures = check(arguments.workflow, arguments.shellcheck)
    except (OSError, ValueError, yaml.YAMLError) as error:
        print(f"cannot read the workflow: {error}", file=sys.stderr)
        return 2
    if checked == 0:
        print(f"{arguments.workflow}: no step runs in bash; nothing was checked", file=sys.stderr)
        return 2
    for job_id, name, report in failures:
        print(f"{job_id} / {name}:\n{report}\n", file=sys.stderr)
    print(f"{arguments.workflow}: {checked} bash steps, {len(failures)} with shellcheck findings")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

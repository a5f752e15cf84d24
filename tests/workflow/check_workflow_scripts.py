#!/usr/bin/env python3
"""Checks a GitHub Actions workflow the way the runners will read it: the YAML must parse, every
`run:` step that bash runs must pass shellcheck, and no step runs in PowerShell.

Bash runs a step when the step says `shell: bash`, or when it says nothing and its job's or the
workflow's `defaults.run.shell` is bash, or when nothing says and the job's runner is not Windows
(the runners' default shell there is bash; on Windows it is PowerShell). `${{ ... }}` expressions
are replaced by a placeholder word before shellcheck sees the script, as the runner replaces them
before bash does.

Nothing here can parse PowerShell, so a script in it would first be read on a runner: a step that
runs in PowerShell (`shell: pwsh` or `powershell`, or a Windows runner's default) fails the check,
and so does any PowerShell script (.ps1, .psm1, .psd1) in the repository.

    check_workflow_scripts.py WORKFLOW.yml [--shellcheck PATH] [--repository FOLDER]

The repository is FOLDER, else the one the workflow lies in (FOLDER/.github/workflows/WORKFLOW.yml).
Exits 0 when every bash step passes and nothing is PowerShell, 1 when not (each finding printed under
its step's name or its file), 2 when the workflow cannot be read or holds no bash step at all.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

import yaml

EXPRESSION = re.compile(r"\$\{\{.*?\}\}", re.DOTALL)
PLACEHOLDER = "GITHUB_EXPRESSION"
POWERSHELLS = ("pwsh", "powershell")
POWERSHELL_ENDINGS = (".ps1", ".psm1", ".psd1")
# Outside a git checkout, the folders that are not the repository's own: build folders, the cache, git's.
NOT_OURS = re.compile(r"^(build[^/]*|\.cache|\.git)/")


def default_shell(job, workflow):
    for holder in (job, workflow):
        shell = ((holder.get("defaults") or {}).get("run") or {}).get("shell")
        if shell:
            return shell
    runs_on = str(job.get("runs-on", ""))
    return "pwsh" if runs_on.startswith("windows") else "bash"


def run_steps(workflow):
    """Yields (job id, step name, the program that runs it, script) for every run step."""
    for job_id, job in (workflow.get("jobs") or {}).items():
        shell_for_job = default_shell(job, workflow)
        for index, step in enumerate(job.get("steps") or []):
            if "run" not in step:
                continue
            shell = str(step.get("shell", shell_for_job)).split()[0]
            name = step.get("name") or f"step {index + 1}"
            yield job_id, name, shell, EXPRESSION.sub(PLACEHOLDER, str(step["run"]))


def powershell_files(repository):
    """The PowerShell scripts of the repository, as paths relative to it: in a git checkout the files
    git tracks or would track, elsewhere every file outside the build folders and the cache."""
    root = Path(repository)
    try:
        listing = subprocess.run(["git", "-C", str(root), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                                 capture_output=True, check=False)
    except OSError:  # no git
        listing = None
    if listing is not None and listing.returncode == 0:
        names = [name for name in listing.stdout.decode("utf-8", "surrogateescape").split("\0") if name]
    else:
        names = []
        for folder, subfolders, files in os.walk(root):
            relative = Path(folder).relative_to(root).as_posix()
            prefix = "" if relative == "." else relative + "/"
            subfolders[:] = [name for name in subfolders if not NOT_OURS.match(f"{prefix}{name}/")]
            names += [prefix + name for name in files]
    return sorted(name for name in set(names) if name.lower().endswith(POWERSHELL_ENDINGS) and (root / name).is_file())


def check(workflow_path, shellcheck="shellcheck"):
    """Returns (the number of bash steps, a list of (job, step, report) for the bash steps shellcheck
    finds faults in and for every step that runs in PowerShell)."""
    with open(workflow_path, encoding="utf-8") as file:
        workflow = yaml.safe_load(file)
    if not isinstance(workflow, dict) or not isinstance(workflow.get("jobs"), dict):
        raise ValueError(f"{workflow_path} holds no jobs")
    checked = 0
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for job_id, name, shell, script in run_steps(workflow):
            if shell in POWERSHELLS:
                failures.append((job_id, name, f"runs in PowerShell ({shell}), which nothing here can parse: "
                                                "give it `shell: bash` and write it for bash"))
                continue
            if shell != "bash":
                continue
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
    parser.add_argument("--repository", help="the folder searched for PowerShell scripts")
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
    repository = arguments.repository
    workflow_folder = Path(arguments.workflow).resolve().parent
    if repository is None and workflow_folder.name == "workflows" and workflow_folder.parent.name == ".github":
        repository = workflow_folder.parent.parent
    scripts = powershell_files(repository) if repository is not None else []
    for script in scripts:
        print(f"{script}: a PowerShell script, which nothing here can parse: write it for bash, or as a program "
              "the build compiles", file=sys.stderr)
    print(f"{arguments.workflow}: {checked} bash steps, {len(failures)} failing steps"
          + (f", {len(scripts)} PowerShell scripts in {repository}" if repository is not None else ""))
    return 1 if failures or scripts else 0


if __name__ == "__main__":
    sys.exit(main())

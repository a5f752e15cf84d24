#!/usr/bin/env python3
"""Every shell recipe in the README and in docs/ works as pasted.

Shell blocks are fenced with an info string that says how they are checked:
  ```sh recipe NAME   run here, as a user would paste it, in a private HOME with gouge-render in
                      ~/.local/bin and the VST3 bundle in ~/.vst3, in a folder prepared for NAME,
                      and its result checked (the table RECIPES below)
  ```sh ci            commands the CI runs itself (the run and test commands, the install by hand,
                      a host's start): here every command they name must exist, in the repository
                      or on the PATH
A shell block with neither fails the test, and so does a recipe this test does not know.

    recipes_test.py --renderer GOUGE_RENDER --vst3 BUNDLE [--repository DIR]
"""

import argparse
import os
import re
import shutil
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

SHELLS = {"sh", "bash", "shell", "console"}


def shell_blocks(path):
    """Yields (file, line, info words, script) for each fenced shell block of a markdown file."""
    lines = path.read_text(encoding="utf-8").splitlines()
    index = 0
    while index < len(lines):
        opening = re.match(r"^( *)```(.*)$", lines[index])
        if not opening:
            index += 1
            continue
        indent, info = len(opening.group(1)), opening.group(2).split()
        body = []
        index += 1
        while index < len(lines) and not re.match(r"^ *```\s*$", lines[index]):
            body.append(lines[index][indent:] if lines[index][:indent].isspace() else lines[index].lstrip())
            index += 1
        if info and info[0] in SHELLS:
            yield path, index - len(body), info[1:], "\n".join(body) + "\n"
        index += 1


def commands_of(script):
    """The command words of a script's lines (after variable assignments; continuations joined)."""
    words = []
    for line in script.replace("\\\n", " ").splitlines():
        line = line.split(" #", 1)[0].strip()
        if not line or line.startswith("#"):
            continue
        tokens = shlex.split(line)
        while tokens and re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", tokens[0]):
            tokens.pop(0)
        if tokens:
            words.append(tokens[0])
    return words


def run(command, cwd, env, check=True):
    result = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, check=False)
    if check and result.returncode != 0:
        raise AssertionError(f"{command} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return result


# ---- The recipes: what each needs in its folder, and what it must leave or print ----

def stems_and_dialogue(folder, env, demo):
    (folder / "stems").mkdir()
    for name in ("verse.wav", "chorus.wav"):
        shutil.copy(demo / "bass.wav", folder / "stems" / name)
    shutil.copy(demo / "kick.wav", folder / "dialogue.wav")


def check_ducked(folder, output, with_stats):
    for name in ("verse", "chorus"):
        assert (folder / "ducked" / f"{name}.wav").stat().st_size > 44, f"no ducked/{name}.wav"
        if with_stats:
            assert (folder / "ducked" / f"{name}.csv").stat().st_size > 0, f"no ducked/{name}.csv"


# A host's export, made here by the renderer itself with Ardour's pre-roll of 1776 samples: the
# recipe must find 1776's remainder after dividing by 32, which is 16.
def host_export(folder, env, demo):
    shutil.copy(demo / "bass.wav", folder / "bass.wav")
    shutil.copy(demo / "kick.wav", folder / "kick.wav")
    run(["gouge-render", "--main", "bass.wav", "--sidechain", "kick.wav", "--out", "host-bounce.wav", "--float",
         "--quiet", "--pre-roll", "1776", "--amount", "60", "--release", "150"], folder, env)


def check_pre_roll(folder, output):
    assert "pre-roll 16:" in output, f"the null test did not find the pre-roll 16:\n{output}"


def printed(pattern, what):
    def check(folder, output):
        assert re.search(pattern, output), f"{what}:\n{output}"
    return check


def nothing_to_prepare(folder, env, demo):
    pass


RECIPES = {
    "batch-xargs": (stems_and_dialogue, lambda folder, output: check_ducked(folder, output, False)),
    "batch-parallel": (stems_and_dialogue, lambda folder, output: check_ducked(folder, output, True)),
    "pre-roll": (host_export, check_pre_roll),
    "libraries": (nothing_to_prepare, printed(r"every library found", "a library of the plug-in is missing")),
    "path": (nothing_to_prepare, printed(r"\d+\.\d+\.\d+", "gouge-render --version printed no version")),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--renderer", required=True)
    parser.add_argument("--vst3", required=True)
    parser.add_argument("--repository", default=str(Path(__file__).resolve().parents[2]))
    arguments = parser.parse_args()
    repository = Path(arguments.repository)
    documents = [repository / "README.md"] + sorted((repository / "docs").glob("*.md"))

    failures = []
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        home = work / "home"
        (home / ".local/bin").mkdir(parents=True)
        (home / ".vst3").mkdir()
        shutil.copy(arguments.renderer, home / ".local/bin/gouge-render")
        shutil.copytree(arguments.vst3, home / ".vst3" / Path(arguments.vst3).name, symlinks=True)
        # The PATH of a login after the install, where Debian's ~/.profile has put ~/.local/bin on it;
        # the recipe that puts it there itself runs without it.
        env = dict(os.environ, HOME=str(home), PATH=f"{home}/.local/bin:{os.environ['PATH']}")
        env_without_local_bin = dict(env, PATH=os.environ["PATH"])
        demo = work / "demo"
        run(["gouge-render", "--demo", str(demo), "--force"], work, env)

        checked = 0
        for path, line, markers, script in (block for document in documents for block in shell_blocks(document)):
            where = f"{path.relative_to(repository)}:{line}"
            if markers[:1] == ["ci"]:
                for command in commands_of(script):
                    found = (repository / command).is_file() if "/" in command else shutil.which(command, path=env["PATH"])
                    if not found:
                        failures.append(f"{where}: the command {command} exists neither in the repository nor on the PATH")
                checked += 1
                continue
            if markers[:1] != ["recipe"] or len(markers) < 2:
                failures.append(f"{where}: a shell block marked neither 'recipe NAME' nor 'ci'")
                continue
            name = markers[1]
            if name not in RECIPES:
                failures.append(f"{where}: the recipe {name} is not in this test's table")
                continue
            prepare, check = RECIPES[name]
            folder = work / "recipes" / name
            folder.mkdir(parents=True)
            try:
                prepare(folder, env, demo)
                # As pasted into bash: the repository's scripts are called by their path from the checkout.
                shutil.copytree(repository / "scripts", folder / "scripts")
                result = run(["bash", "-e", "-o", "pipefail", "-c", script], folder,
                             env_without_local_bin if name == "path" else env, check=False)
                output = result.stdout + result.stderr
                if result.returncode != 0:
                    raise AssertionError(f"it failed ({result.returncode}):\n{output}")
                check(folder, output)
                print(f"ok: {where} ({name})")
            except AssertionError as error:
                failures.append(f"{where}: the recipe {name}: {error}")
            checked += 1

    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    if checked == 0:
        print("FAILED: no shell block found in the README or docs/", file=sys.stderr)
        return 1
    print(f"{checked} shell blocks checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

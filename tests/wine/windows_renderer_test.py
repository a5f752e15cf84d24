#!/usr/bin/env python3
"""The Windows gouge-render.exe under Wine, against the Linux build's gouge-render: the same texts,
the same demo, renders that agree within what two C runtimes' maths allow, and the Windows branches
of its file handling (the wide command line, no-clobber, --force).

  windows_renderer_test.py CASE --wine WINE_RUN --windows gouge-render.exe --linux gouge-render --work DIR

CASE is one of the names in CASES; each is its own CTest test, in a folder of its own under DIR.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import zlib

# How far a Windows render may lie from the Linux one. MinGW's C runtime rounds sin, cos, powf and
# log10f differently from glibc in the last bit, so the filter coefficients differ in their last
# bits: a 24-bit sample may differ by one step in a small share of samples, a float sample by a
# few units in its last place. Measured on the demo: 24-bit, at most 1 step in under 1 % of the
# samples; float, at most 2^-22 of full scale (-132 dB). The bounds leave room above that and
# stay far below anything audible or any real fault (a wrong band, a lost block, a channel swap).
MAX_24BIT_STEPS = 1
MAX_24BIT_SHARE = 0.02
MAX_FLOAT_DIFFERENCE = 2.0**-20  # -120 dB of full scale


def run(command, expect_success=True):
    result = subprocess.run(command, capture_output=True, timeout=900)
    if expect_success and result.returncode != 0:
        raise AssertionError(f"{command} failed with {result.returncode}:\n{result.stderr.decode(errors='replace')}")
    return result


def text(data):
    # The Windows program writes CRLF in text mode: a line is a line.
    return data.decode("utf-8", errors="replace").replace("\r\n", "\n")


def read_wav(path):
    """Integer samples (24-bit PCM) or floats (32-bit float), interleaved, and the header's shape."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise AssertionError(f"{path} is not a WAV file")
    position, fmt, samples = 12, None, None
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], int.from_bytes(data[position + 4:position + 8], "little")
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            fmt = (int.from_bytes(body[0:2], "little"), int.from_bytes(body[2:4], "little"),
                   int.from_bytes(body[4:8], "little"), int.from_bytes(body[14:16], "little"))
            if fmt[0] == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes
                fmt = (int.from_bytes(body[24:26], "little"),) + fmt[1:]
        elif chunk == b"data":
            samples = body
        position += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise AssertionError(f"{path} has no fmt or data chunk")
    code, channels, rate, bits = fmt
    if code == 1 and bits == 24:
        values = [int.from_bytes(samples[i:i + 3], "little", signed=True) for i in range(0, len(samples) - 2, 3)]
    elif code == 3 and bits == 32:
        values = list(struct.unpack(f"<{len(samples) // 4}f", samples[:len(samples) // 4 * 4]))
    else:
        raise AssertionError(f"{path}: format {code} with {bits} bits is not one this test reads")
    return (code, channels, rate, bits), values


def compare_renders(windows_path, linux_path):
    windows_shape, windows = read_wav(windows_path)
    linux_shape, linux = read_wav(linux_path)
    assert windows_shape == linux_shape, f"{windows_path} is {windows_shape}, {linux_path} is {linux_shape}"
    assert len(windows) == len(linux), f"{windows_path} holds {len(windows)} samples, {linux_path} {len(linux)}"
    differences = [abs(a - b) for a, b in zip(windows, linux)]
    largest = max(differences, default=0)
    differing = sum(1 for d in differences if d != 0)
    share = differing / max(1, len(differences))
    print(f"{os.path.basename(windows_path)}: {differing} of {len(differences)} samples differ ({share:.3%}), by at most {largest}")
    if windows_shape[0] == 1:
        assert largest <= MAX_24BIT_STEPS, f"a sample differs by {largest} steps (at most {MAX_24BIT_STEPS})"
        assert share <= MAX_24BIT_SHARE, f"{share:.3%} of the samples differ (at most {MAX_24BIT_SHARE:.0%})"
    else:
        assert largest <= MAX_FLOAT_DIFFERENCE, f"a sample differs by {largest} (at most {MAX_FLOAT_DIFFERENCE})"
    # The renders are not trivially equal: the demo's kick does cut the bass.
    assert any(v != 0 for v in linux), f"{linux_path} is silent"


def read_png(path):
    """Width, height, bytes a pixel and the rows of an 8-bit, non-interlaced RGB or RGBA PNG (JUCE writes those)."""
    data = open(path,'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    pos, idat, w = 8, b'', None
    while pos < len(data):
        n = struct.unpack('>I', data[pos:pos+4])[0]; t = data[pos+4:pos+8]; body = data[pos+8:pos+8+n]
        if t == b'IHDR': w, h, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
        elif t == b'IDAT': idat += body
        pos += 12 + n
    assert depth == 8 and interlace == 0 and ctype in (2, 6)
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat); stride = w * bpp; rows = []; prev = bytearray(stride); i = 0
    for _ in range(h):
        f = raw[i]; line = bytearray(raw[i+1:i+1+stride]); i += 1 + stride
        for x in range(stride):
            a = line[x-bpp] if x >= bpp else 0; b = prev[x]; c = prev[x-bpp] if x >= bpp else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p-a), abs(p-b), abs(p-c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line)); prev = line
    return w, h, bpp, rows


def compare_pictures(windows_path, linux_path, largest_share_off):
    """The share of colour values more than 32 steps apart; the pictures are the same size."""
    windows, linux = read_png(windows_path), read_png(linux_path)
    assert windows[:3] == linux[:3], f"{windows_path} is {windows[:3]}, {linux_path} {linux[:3]}"
    values = off = 0
    for row_a, row_b in zip(windows[3], linux[3]):
        values += len(row_a)
        off += sum(1 for a, b in zip(row_a, row_b) if abs(a - b) > 32)
    print(f"{os.path.basename(windows_path)}: {off} of {values} colour values differ by more than 32")
    assert off <= largest_share_off * values, f"{off / values:.3%} of {windows_path}'s colour values differ (at most {largest_share_off:.1%})"


class Renderers:
    def __init__(self, args, folder):
        self.wine, self.windows, self.linux, self.folder = args.wine, args.windows, args.linux, folder

    def on_windows(self, *words, expect_success=True):
        return run([self.wine, self.windows, *words], expect_success)

    def on_linux(self, *words, expect_success=True):
        return run([self.linux, *words], expect_success)

    def inputs(self):
        """The demo's bass and kick, made once by the Linux renderer: both renderers read the same files."""
        demo = os.path.join(self.folder, "inputs")
        if not os.path.exists(os.path.join(demo, "bass.wav")):
            self.on_linux("--demo", demo, "--quiet", "--force")
        return os.path.join(demo, "bass.wav"), os.path.join(demo, "kick.wav")

    def path(self, name):
        return os.path.join(self.folder, name)


def case_help(r):
    assert text(r.on_windows("--help").stdout) == text(r.on_linux("--help").stdout)


def case_version(r):
    windows, linux = text(r.on_windows("--version").stdout), text(r.on_linux("--version").stdout)
    # The commit line names the build's commit: both builds come from the same tree.
    assert windows == linux, f"Windows:\n{windows}\nLinux:\n{linux}"


def case_render_24bit(r):
    bass, kick = r.inputs()
    r.on_windows("--main", bass, "--sidechain", kick, "--out", r.path("windows.wav"), "--quiet")
    r.on_linux("--main", bass, "--sidechain", kick, "--out", r.path("linux.wav"), "--quiet")
    compare_renders(r.path("windows.wav"), r.path("linux.wav"))


def case_render_float(r):
    bass, kick = r.inputs()
    settings = ["--amount", "90", "--attack", "2", "--release", "60", "--float", "--quiet"]
    r.on_windows("--main", bass, "--sidechain", kick, "--out", r.path("windows.wav"), *settings)
    r.on_linux("--main", bass, "--sidechain", kick, "--out", r.path("linux.wav"), *settings)
    compare_renders(r.path("windows.wav"), r.path("linux.wav"))


def demo_figures(output):
    """The demo's summary without its folder and its speed, which differ between the two runs."""
    return [line for line in text(output).splitlines() if not line.startswith(("Demo written to", "Rendered at"))]


def case_demo(r):
    windows_demo, linux_demo = r.path("windows-demo"), r.path("linux-demo")
    windows = r.on_windows("--demo", windows_demo)
    linux = r.on_linux("--demo", linux_demo)
    # The summary's figures are rounded to 0.1 dB: the two systems print the same.
    assert demo_figures(windows.stdout) == demo_figures(linux.stdout), \
        f"Windows:\n{text(windows.stdout)}\nLinux:\n{text(linux.stdout)}"
    for name in ("bass.wav", "kick.wav", "bass-ducked.wav"):
        compare_renders(os.path.join(windows_demo, name), os.path.join(linux_demo, name))
    # Both pictures come from JUCE's software renderer with the embedded fonts: the cut map is the same
    # to the pixel (measured), the editor's text edges differ a little where DirectWrite and FreeType
    # hand JUCE the glyph outlines (0.06 % of its colour values by more than 32 steps, measured).
    compare_pictures(os.path.join(windows_demo, "cut-map.png"), os.path.join(linux_demo, "cut-map.png"), 0.0)
    compare_pictures(os.path.join(windows_demo, "editor.png"), os.path.join(linux_demo, "editor.png"), 0.01)


def case_snapshot_without_display(r):
    """No display to draw the editor on (Wine without X): an error at once, nothing written, no hang."""
    bass, kick = r.inputs()
    environment = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    out = r.path("no-display.wav")
    result = subprocess.run([r.wine, r.windows, "--main", bass, "--sidechain", kick, "--out", out, "--snapshot",
                             r.path("no-display.png"), "--quiet"], capture_output=True, env=environment, timeout=300)
    assert result.returncode == 1, f"exit {result.returncode}: {text(result.stderr)}"
    assert "no display to draw the editor on" in text(result.stderr), text(result.stderr)
    assert not os.path.exists(out) and not os.path.exists(r.path("no-display.png")), "an output was written"


def case_unicode_names(r):
    """Every path option takes a name outside the ANSI code page through the wide command line."""
    bass, kick = r.inputs()
    folder = r.path("Canción ñ 音")
    os.makedirs(folder)
    main, side = os.path.join(folder, "bajo ü.wav"), os.path.join(folder, "bombo 鼓.wav")
    shutil.copy(bass, main)
    shutil.copy(kick, side)
    outputs = {"--out": "salida ø.wav", "--stats": "bandas é.csv", "--cut-map": "mapa 図.png"}
    words = ["--main", main, "--sidechain", side, "--quiet"]
    for option, name in outputs.items():
        words += [option, os.path.join(folder, name)]
    r.on_windows(*words)
    for name in outputs.values():
        assert os.path.getsize(os.path.join(folder, name)) > 0, f"{name} was not written under its own name"
    leftovers = [n for n in os.listdir(folder) if n.endswith(".part")]
    assert not leftovers, f"temporary files left behind: {leftovers}"


def case_no_clobber_and_force(r):
    bass, kick = r.inputs()
    out = r.path("taken.wav")
    with open(out, "wb") as f:
        f.write(b"the user's own file")
    refused = r.on_windows("--main", bass, "--sidechain", kick, "--out", out, "--quiet", expect_success=False)
    assert refused.returncode != 0, "an existing output was replaced without --force"
    assert "--force" in text(refused.stderr), f"the refusal does not name --force: {text(refused.stderr)}"
    assert open(out, "rb").read() == b"the user's own file", "the refused render changed the existing file"
    r.on_windows("--main", bass, "--sidechain", kick, "--out", out, "--quiet", "--force")
    read_wav(out)  # now a whole WAV file
    assert not [n for n in os.listdir(r.folder) if n.endswith(".part")], "a temporary file was left behind"


CASES = {
    "Help": case_help,
    "Version": case_version,
    "Render24Bit": case_render_24bit,
    "RenderFloat": case_render_float,
    "Demo": case_demo,
    "SnapshotWithoutDisplay": case_snapshot_without_display,
    "UnicodeNames": case_unicode_names,
    "NoClobberAndForce": case_no_clobber_and_force,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--wine", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--linux", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    for program in (args.windows, args.linux):
        if not os.path.isfile(program):
            sys.exit(f"no {program}: build it first")
    folder = os.path.join(args.work, args.case)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    try:
        CASES[args.case](Renderers(args, folder))
    except AssertionError as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    print(f"{args.case}: passed")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Makes every built-in clip from clips.tsv into resources/clips/ (upper-case NAME.wav).

Words are spoken by espeak-ng and cleaned up by sox; chimes, loops and the fallback sound are
synthesised by sox. Only this script needs the speech software; the build uses its output.

    tools/clips/make_clips.py [OUTPUT_FOLDER]
"""
import argparse
import array
import math
import os
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
OUT = HERE.parent.parent / "resources" / "clips"  # or the folder given

# Slow, clear voices for small children: espeak-ng's default speed is 175 words a minute.
VOICES = {"ru": ["-v", "ru+f3", "-s", "120", "-p", "55"],
          "en": ["-v", "en-gb+f3", "-s", "120", "-p", "55"]}
WORD_MIN, WORD_MAX = 0.30, 1.90  # seconds a word clip must fit
WORD_TARGET_MAX = 1.80           # longer words are sped up to this, leaving a margin


def run(*args):
    subprocess.run([str(a) for a in args], check=True)


def duration(path):
    return float(subprocess.run(["soxi", "-D", str(path)], check=True, capture_output=True,
                                text=True).stdout)


def make_word(language, text, target, tmp):
    spoken = tmp / "spoken.wav"
    run("espeak-ng", *VOICES[language], "-w", spoken, text)
    # Trim leading and trailing silence (reversed, the end is trimmed and faded like a start),
    # with short fades so the cuts never click.
    trimmed = tmp / "trimmed.wav"
    run("sox", spoken, "-b", "16", "-c", "1", trimmed,
        "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%",
        "fade", "t", "0.02", "reverse", "fade", "t", "0.005", "rate", "-v", "44100", "norm", "-1")
    length = duration(trimmed)
    effects = []
    if length > WORD_TARGET_MAX:
        effects = ["tempo", "-s", f"{length / WORD_TARGET_MAX:.4f}"]
    elif length < WORD_MIN + 0.02:
        effects = ["pad", "0", f"{WORD_MIN + 0.02 - length:.4f}"]
    run("sox", trimmed, "-b", "16", "-r", "44100", "-c", "1", target, *effects)


def chime(target, rate, seconds, notes, step):
    # Plucked notes one after another, fading out: a friendly "ding-ding".
    synth = []
    for note in notes:
        synth += ["pluck", note]
    delays = [f"{i * step:.3f}" for i in range(len(notes))]
    run("sox", "-n", "-r", rate, "-c", "1", "-b", "16", target,
        "synth", f"{seconds}", *synth, "delay", *delays, "remix", "-",
        "trim", "0", f"{seconds}", "fade", "q", "0.005", f"{seconds}", f"{seconds * 0.4:.3f}",
        "norm", "-3")


def read_samples(path):
    data = Path(path).read_bytes()
    samples = array.array("h")
    samples.frombytes(data)
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def loop_noise(target, rate, channels, seconds, colour, filters, wobble=None):
    """Noise that loops without a seam: a longer run is made and its tail is crossfaded into
    its head, so the last sample leads straight into the first. No fade to silence."""
    frames = round(rate * seconds)
    overlap = frames // 4
    run_length = frames + overlap
    settle = rate // 5  # the filters' settling at the start is skipped
    with tempfile.TemporaryDirectory() as tmpdir:
        raw = Path(tmpdir) / "noise.raw"
        # One mono run (-R: repeatable), cut into one independent piece per channel: sox gives
        # every channel of a multi-channel synth the same noise.
        total = settle + channels * run_length
        run("sox", "-R", "-n", "-r", rate, "-c", "1", "-b", "16", "-e", "signed", "-t", "raw",
            raw, "synth", f"{total / rate:.5f}", colour, "gain", "-6", *filters, "norm", "-4")
        noise = read_samples(raw)
        interleaved = array.array("h", [0] * (frames * channels))
        for channel in range(channels):
            x = noise[settle + channel * run_length:settle + (channel + 1) * run_length]
            y = array.array("h", x[:frames])
            for i in range(overlap):
                # Equal-power crossfade: the two noises are independent, so their powers add.
                a = math.sin(0.5 * math.pi * i / overlap)
                b = math.cos(0.5 * math.pi * i / overlap)
                y[i] = max(-32768, min(32767, round(x[i] * a + x[frames + i] * b)))
            if wobble:
                # A whole number of strokes per loop keeps the rubbing rhythm seamless too.
                strokes, depth = wobble
                for i in range(frames):
                    phase = 0.5 * (1 - math.cos(2 * math.pi * strokes * i / frames))
                    y[i] = round(y[i] * (1 - depth + depth * phase))
            interleaved[channel::channels] = y
        if sys.byteorder != "little":
            interleaved.byteswap()
        raw.write_bytes(interleaved.tobytes())
        run("sox", "-r", rate, "-c", channels, "-b", "16", "-e", "signed", "-t", "raw", raw,
            target)


def make_sox(recipe, target):
    if recipe == "page chime":
        chime(target, 22050, 0.86, ["C5", "E5", "G5", "C6"], 0.12)
    elif recipe == "fill chime":
        chime(target, 16000, 0.55, ["G5", "C6"], 0.09)
    elif recipe == "spray hiss":
        loop_noise(target, 11025, 1, 0.49, "whitenoise", ["highpass", "2500", "lowpass", "5000"])
    elif recipe == "eraser rub":
        loop_noise(target, 44100, 2, 0.27, "brownnoise",
                   ["highpass", "250", "lowpass", "2500"], wobble=(2, 0.6))
    elif recipe == "default ding":
        # Stands in for the desktop's own "unknown sound" ding.
        run("sox", "-n", "-r", "44100", "-c", "1", "-b", "16", target,
            "synth", "0.45", "sine", "880", "sine", "1760", "remix", "-",
            "fade", "q", "0.005", "0.45", "0.4", "norm", "-6")
    else:
        raise SystemExit(f"unknown recipe {recipe!r}")


def main():
    global OUT
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder", nargs="?", default=OUT, type=Path,
                        help="where the clips go (default: resources/clips of this checkout)")
    OUT = parser.parse_args().folder
    OUT.mkdir(parents=True, exist_ok=True)
    rows = []
    for line in (HERE / "clips.tsv").read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            name, language, text = line.split("\t")
            rows.append((name, language, text))
    for old in OUT.glob("*.wav"):
        old.unlink()
    with tempfile.TemporaryDirectory() as tmpdir:
        for name, language, text in rows:
            target = OUT / f"{name.upper()}.wav"
            if language == "sox":
                make_sox(text, target)
            else:
                make_word(language, text, target, Path(tmpdir))
            print(f"{target.name:24} {duration(target):6.3f} s  {text}")
    words = [r for r in rows if r[1] != "sox"]
    bad = [n for n, _, _ in words if not WORD_MIN <= duration(OUT / f"{n.upper()}.wav") <= WORD_MAX]
    if bad:
        raise SystemExit(f"word clips out of {WORD_MIN}-{WORD_MAX} s: {bad}")


if __name__ == "__main__":
    main()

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
WORD_RMS = (-24.0, -12.0)        # dB: where the words spoken so far lie, with a margin


def run(*args):
    subprocess.run([str(a) for a in args], check=True)


def sox(*args):
    # -R: the same dither noise on every run, so a clip made again is the same file.
    run("sox", "-R", *args)


def duration(path):
    return float(subprocess.run(["soxi", "-D", str(path)], check=True, capture_output=True,
                                text=True).stdout)


def make_word(language, text, target, tmp, rate=44100, longest=WORD_TARGET_MAX):
    spoken = tmp / "spoken.wav"
    run("espeak-ng", *VOICES[language], "-w", spoken, text)
    # Trim leading and trailing silence (reversed, the end is trimmed and faded like a start),
    # with short fades so the cuts never click.
    trimmed = tmp / "trimmed.wav"
    sox(spoken, "-b", "16", "-c", "1", trimmed,
        "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%",
        "fade", "t", "0.02", "reverse", "fade", "t", "0.005", "rate", "-v", rate, "norm", "-1")
    length = duration(trimmed)
    effects = []
    if length > longest:
        effects = ["tempo", "-s", f"{length / longest:.4f}"]
    elif length < WORD_MIN + 0.02:
        effects = ["pad", "0", f"{WORD_MIN + 0.02 - length:.4f}"]
    sox(trimmed, "-b", "16", "-r", rate, "-c", "1", target, *effects)


def loudness(path):
    """The peak and the RMS level of a clip, in dB below full scale."""
    stats = subprocess.run(["sox", str(path), "-n", "stats"], check=True, capture_output=True,
                           text=True).stderr
    levels = {}
    for line in stats.splitlines():
        for key in ("Pk lev dB", "RMS lev dB"):
            if line.startswith(key):
                levels[key] = float(line.split()[-1])
    return levels["Pk lev dB"], levels["RMS lev dB"]


def check_words(paths, shortest, longest):
    """Refuses word clips that do not fit the length, or that would sound quieter or louder than
    the words beside them: every word is normalised to a peak of -1 dB, and espeak-ng's speech
    then lies between -22 and -13 dB RMS."""
    bad = []
    for path in paths:
        peak, rms = loudness(path)
        if not shortest <= duration(path) <= longest:
            bad.append(f"{path.name}: {duration(path):.2f} s")
        elif not (-1.1 <= peak <= -0.9 and WORD_RMS[0] <= rms <= WORD_RMS[1]):
            bad.append(f"{path.name}: peak {peak} dB, RMS {rms} dB")
    if bad:
        raise SystemExit(f"word clips out of {shortest}-{longest} s or out of loudness: {bad}")


def chime(target, rate, seconds, notes, step):
    # Plucked notes one after another, fading out: a friendly "ding-ding".
    synth = []
    for note in notes:
        synth += ["pluck", note]
    delays = [f"{i * step:.3f}" for i in range(len(notes))]
    sox("-n", "-r", rate, "-c", "1", "-b", "16", target,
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
        sox("-n", "-r", rate, "-c", "1", "-b", "16", "-e", "signed", "-t", "raw",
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
        sox("-r", rate, "-c", channels, "-b", "16", "-e", "signed", "-t", "raw", raw,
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
    elif recipe == "happy arpeggio":
        # A finished page: a quick climb over two octaves that rings on, brighter and longer
        # than the page chime, so it never sounds like a page opening.
        chime(target, 44100, 1.3, ["C5", "E5", "G5", "C6", "E6", "G6", "C7"], 0.07)
    elif recipe == "default ding":
        # Stands in for the desktop's own "unknown sound" ding.
        sox("-n", "-r", "44100", "-c", "1", "-b", "16", target,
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
            name, language, text, *rate = line.split("\t")
            rows.append((name, language, text, rate[0] if rate else "44100"))
    for old in OUT.glob("*.wav"):
        old.unlink()
    with tempfile.TemporaryDirectory() as tmpdir:
        for name, language, text, rate in rows:
            target = OUT / f"{name.upper()}.wav"
            if language == "sox":
                make_sox(text, target)
            else:
                make_word(language, text, target, Path(tmpdir), rate)
            print(f"{target.name:24} {duration(target):6.3f} s  {text}")
    check_words([OUT / f"{n.upper()}.wav" for n, language, _, _ in rows if language != "sox"],
                WORD_MIN, WORD_MAX)
    for name, _, _, _ in rows:
        if loudness(OUT / f"{name.upper()}.wav")[0] > -0.9:
            raise SystemExit(f"{name}: peaks at full scale, it would clip")


if __name__ == "__main__":
    main()

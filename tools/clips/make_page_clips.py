#!/usr/bin/env python3
"""Makes the spoken name of every page of the given packs: FOLDER/ru/CAPTION.wav from each
page's caption, and FOLDER/en/CAPTION.wav where an English table gives the caption's words.

The program plays a page's name after the page chime when the page opens; a page without a
clip only chimes. The clips keep the page chime's format (22050 Hz mono), so the two play as
one sound. Run after the packs change, on every pack that ships:

    tools/clips/make_page_clips.py [--english WORDS.tsv] [--out FOLDER] PACK.pak...

FOLDER is resources/clips/pages of this checkout unless given; its ru/ and en/ are made anew.
WORDS.tsv: one line a page, the caption, a tab, the English words; "#" starts a comment.
"""
import argparse
import shutil
import struct
import sys
import tempfile
from pathlib import Path

import make_clips

HERE = Path(__file__).resolve().parent
OUT = HERE.parent.parent / "resources" / "clips" / "pages"
RATE = "22050"            # the page chime's rate: chime and name are joined without resampling
NAME_MIN, NAME_MAX = 0.30, 2.50
NAME_TARGET_MAX = 2.40    # longer names are sped up to this
MAX_RECORDS = 10000       # as the program's pack reader: a pack of more pages is refused whole
# Characters no page name may hold (the program's pack reader refuses such a page).
FORBIDDEN = set('<>:"/\\|?*')


def safe_caption(name):
    """The caption of a stored page name (the name without its last four characters, ".bmp"),
    or None for a name the program would not unpack (as its page-name check: no separator, no
    control character, none that Windows refuses, no trailing dot or space) or whose caption
    names no file of its own."""
    if (any(c in FORBIDDEN or ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F or c == "\ufffd"
            for c in name) or name.endswith((".", " "))):
        return None
    caption = name[:-4] if len(name) > 4 else ""
    return caption if caption not in ("", ".", "..") else None


def captions(pack):
    """The captions of a pack's pages, in their order: 16-bit LE name length, Windows-1251 name,
    32-bit LE data length, data, to the end of the file. A record cut short ends the pack."""
    found = []
    with open(pack, "rb") as f:
        for _ in range(MAX_RECORDS + 1):
            head = f.read(2)
            if len(head) < 2:
                return found
            name = f.read(struct.unpack("<H", head)[0])
            size = f.read(4)
            if len(size) < 4:
                return found
            f.seek(struct.unpack("<I", size)[0], 1)
            caption = safe_caption(name.decode("cp1251", errors="replace"))
            if caption and caption not in found:
                found.append(caption)
    raise SystemExit(f"{pack}: more than {MAX_RECORDS} pages")


def english_words(table):
    words = {}
    for line in Path(table).read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            caption, text = line.split("\t")
            words[caption] = text
    return words


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("packs", nargs="+", type=Path, help="the packs whose pages get names")
    parser.add_argument("--out", default=OUT, type=Path,
                        help="where the ru/ and en/ folders go (default: resources/clips/pages)")
    parser.add_argument("--english", type=Path, help="caption<TAB>English words, a line a page")
    args = parser.parse_args()
    english = english_words(args.english) if args.english else {}
    pages = []
    for pack in args.packs:
        pages += [c for c in captions(pack) if c not in pages]
    for language in ("ru", "en"):
        shutil.rmtree(args.out / language, ignore_errors=True)
        (args.out / language).mkdir(parents=True)
    made = []
    with tempfile.TemporaryDirectory() as tmpdir:
        for caption in pages:
            for language, text in (("ru", caption), ("en", english.get(caption))):
                if not text:
                    continue
                target = args.out / language / f"{caption}.wav"
                make_clips.make_word(language, text, target, Path(tmpdir), RATE, NAME_TARGET_MAX)
                made.append(target)
                print(f"{language}/{caption:30} {make_clips.duration(target):6.3f} s  {text}")
    make_clips.check_words(made, NAME_MIN, NAME_MAX)
    unused = sorted(set(english) - set(pages))
    if unused:
        print(f"English words for no page: {unused}", file=sys.stderr)
    print(f"{len(made)} page names from {len(pages)} pages of {len(args.packs)} packs")


if __name__ == "__main__":
    main()

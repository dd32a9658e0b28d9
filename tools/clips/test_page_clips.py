"""Which pages of a pack get a spoken name: the captions the program shows, once each, and
none for a page the program would refuse to unpack."""
import struct
import tempfile
import unittest
from pathlib import Path

import make_page_clips


def record(name, data=b"BM" + bytes(60), declared=None):
    raw = name.encode("cp1251")
    size = len(data) if declared is None else declared
    return struct.pack("<H", len(raw)) + raw + struct.pack("<I", size) + data


class Captions(unittest.TestCase):
    def captions(self, *records):
        with tempfile.TemporaryDirectory() as folder:
            pack = Path(folder) / "pack.pak"
            pack.write_bytes(b"".join(records))
            return make_page_clips.captions(pack)

    def test_captions_of_a_pack(self):
        cases = [
            ("pages in their order", [record("Кот.bmp"), record("Ёжик в тумане.bmp")],
             ["Кот", "Ёжик в тумане"]),
            ("a caption repeated speaks once", [record("Кот.bmp"), record("Кот.bmp")], ["Кот"]),
            ("unsafe names are left out",
             [record("..\\a.bmp"), record("a/b.bmp"), record("Кот\x01.bmp"), record("Кот.bmp ."),
              record(".bmp"), record("...bmp"), record("Лиса.bmp")], ["Лиса"]),
            ("dots inside a name are kept", [record("Ну и ну....bmp")], ["Ну и ну..."]),
            ("a record cut short ends the pack",
             [record("Кот.bmp"), record("Лиса.bmp")[:5]], ["Кот"]),
            ("a length past the end is the last page",
             [record("Кот.bmp", declared=1 << 30)], ["Кот"]),
            ("an empty pack", [], []),
        ]
        for title, records, expected in cases:
            with self.subTest(title):
                self.assertEqual(self.captions(*records), expected)

    def test_too_many_records(self):
        with self.assertRaises(SystemExit):
            self.captions(*[record("К.bmp", b"")] * (make_page_clips.MAX_RECORDS + 1))


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/python3
"""The committed pixel font is what make_font.py makes from the game's
current scripts: no character the game draws is missing from it."""
import json
import os
import subprocess
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


class FontTest(unittest.TestCase):
    def test_font_matches_the_scripts(self):
        made = subprocess.run([sys.executable, os.path.join(ROOT, "practice", "make_font.py")],
                              capture_output=True, text=True, check=True).stdout
        with open(os.path.join(ROOT, "practice", "www", "font.json"), encoding="utf-8") as f:
            committed = f.read()
        self.assertEqual(json.loads(made), json.loads(committed),
                         "run practice/make_font.py > practice/www/font.json")

    def test_glyphs_are_tight_twelve_pixel_bitmaps(self):
        with open(os.path.join(ROOT, "practice", "www", "font.json"), encoding="utf-8") as f:
            glyphs = json.load(f)["glyphs"]
        for ch, g in glyphs.items():
            if g["w"] == 0:
                continue
            with self.subTest(ch=ch):
                self.assertLessEqual(g["h"], 13)
                self.assertLessEqual(g["w"], 12)
                rows = g["rows"]
                self.assertEqual(len(rows), g["h"])
                self.assertTrue(all(len(r) == g["w"] and set(r) <= {"0", "1"} for r in rows))
                # Tight box: ink on every edge.
                self.assertIn("1", rows[0])
                self.assertIn("1", rows[-1])
                self.assertTrue(any(r[0] == "1" for r in rows))
                self.assertTrue(any(r[-1] == "1" for r in rows))


if __name__ == "__main__":
    unittest.main()

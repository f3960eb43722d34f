#!/usr/bin/python3
"""Renders the practice game's pixel font once: every character the game
draws, from Debian's WenQuanYi Zen Hei at 12 px without anti-aliasing, stored
as the tight box of its ink relative to the top of a 16-pixel cell.

Run again after changing the game's texts:
    /usr/bin/python3 practice/make_font.py > practice/www/font.json
"""
import json
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
SIZE = 12
CELL = 16

# Digits and the punctuation that numbers and coordinates use; every other
# character is taken from the game's scripts, so the font holds exactly the
# characters the game draws.
ASCII = "0123456789/,:+.()"
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "www")


def game_characters():
    chars = list(ASCII)
    for name in sorted(os.listdir(SCRIPTS)):
        if name.endswith(".js"):
            with open(os.path.join(SCRIPTS, name), encoding="utf-8") as f:
                chars.extend(ch for ch in f.read() if ord(ch) > 0x2e7f)
    seen = []
    for ch in chars:
        if ch not in seen:
            seen.append(ch)
    return seen


def render(ch, font):
    image = Image.new("1", (CELL, CELL), 0)
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"
    draw.text((0, 0), ch, font=font, fill=1)
    box = image.getbbox()
    advance = int(round(font.getlength(ch)))
    if box is None:
        return {"adv": advance, "x": 0, "y": 0, "w": 0, "h": 0, "rows": []}
    x1, y1, x2, y2 = box
    rows = []
    for y in range(y1, y2):
        rows.append("".join("1" if image.getpixel((x, y)) else "0" for x in range(x1, x2)))
    return {"adv": advance, "x": x1, "y": y1, "w": x2 - x1, "h": y2 - y1, "rows": rows}


def main():
    font = ImageFont.truetype(FONT, SIZE)
    glyphs = {ch: render(ch, font) for ch in game_characters()}
    glyphs[" "] = {"adv": 4, "x": 0, "y": 0, "w": 0, "h": 0, "rows": []}
    json.dump({"size": SIZE, "cell": CELL, "glyphs": glyphs}, sys.stdout,
              ensure_ascii=False, separators=(",", ":"))
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
# Renders the screenshots of the dictionary round-trip test: game-like texts
# in a 12-pixel font without anti-aliasing on a textured background, the same
# texts at other places in the second screenshot. Writes shot_a.bmp,
# shot_b.bmp, shot_b.png and shots.txt (text, colour, screenshot and the
# top-left of the first glyph's box of each text).
import random
from PIL import Image, ImageDraw, ImageFont

FONT = ImageFont.truetype('/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc', 12)
TEXTS = [("摇", "ffffff"), ("可领取", "00ff00"), ("10/10", "72777b"), ("3/3", "72777b"),
         ("师门任务", "fff799"), ("未完成", "fe5c57"), ("可提交", "00ff00"), ("完成任务", "ffffff")]
PLACES = {"a": [(10, 8), (60, 8), (140, 8), (200, 8), (10, 40), (90, 40), (160, 40), (230, 40)],
          "b": [(251, 93), (17, 71), (203, 61), (96, 97), (130, 77), (33, 99), (280, 13), (171, 99)]}

def ink_top_left(text, origin):
    # The whole text alone, then the ink within the first character's advance:
    # a character alone may sit a pixel higher or lower than inside a text.
    im = Image.new('1', (400, 140), 0)
    d = ImageDraw.Draw(im)
    d.fontmode = "1"
    d.text(origin, text, font=FONT, fill=1)
    end = origin[0] + int(FONT.getlength(text[0]))
    first = im.crop((0, 0, end, 140))
    x1, y1, _, _ = first.getbbox()
    return x1, y1

def render(name, seed):
    rng = random.Random(seed)
    im = Image.new('RGB', (400, 140))
    px = im.load()
    for y in range(140):
        for x in range(400):
            px[x, y] = (20 + rng.randrange(30), 30 + (x + y) % 40, 50 + rng.randrange(20))
    d = ImageDraw.Draw(im)
    d.fontmode = "1"
    rows = []
    for (text, colour), origin in zip(TEXTS, PLACES[name]):
        d.text(origin, text, font=FONT, fill="#" + colour)
        x, y = ink_top_left(text, origin)
        rows.append(f"{name}\t{text}\t{colour}\t{x}\t{y}")
    return im, rows

a, rows_a = render("a", 1)
b, rows_b = render("b", 2)
a.save("shot_a.bmp")
b.save("shot_b.bmp")
b.save("shot_b.png")
with open("shots.txt", "w", encoding="utf-8") as f:
    f.write("\n".join(rows_a + rows_b) + "\n")

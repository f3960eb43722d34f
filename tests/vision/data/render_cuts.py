#!/usr/bin/python3
# Renders the screenshot of the glyph-cut tests: texts in two 12-pixel fonts
# without anti-aliasing, some whose glyphs touch (no blank column between
# two digits), each on a line of its own. Writes cuts.bmp and cuts.txt (font,
# text, colour, the region around the text, and 1 where two of its glyphs
# touch), and rgb16.png, a 16-bit RGB PNG without colour tags holding
# 24fb7c, 000000, ffffff and 123456.
import struct
import zlib
from PIL import Image, ImageDraw, ImageFont

FONTS = {"wqy": "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
         "dejavu": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}
TEXTS = [("wqy", "3900"), ("wqy", "10/10"), ("wqy", "可领取"), ("wqy", "师门任务"), ("wqy", "0"),
         ("dejavu", "10/10"), ("dejavu", "3900"), ("dejavu", "0"), ("dejavu", "1234")]
COLOUR = "ffffff"


def touching(draw_font, text):
    im = Image.new("1", (120, 20), 0)
    d = ImageDraw.Draw(im)
    d.fontmode = "1"
    d.text((2, 2), text, font=draw_font, fill=1)
    runs = 0
    previous = False
    for x in range(120):
        ink = any(im.getpixel((x, y)) for y in range(20))
        runs += ink and not previous
        previous = ink
    return 1 if runs < len(text) else 0


def render():
    im = Image.new("RGB", (160, 20 * len(TEXTS)), (16, 40, 60))
    d = ImageDraw.Draw(im)
    d.fontmode = "1"
    rows = []
    for i, (font_name, text) in enumerate(TEXTS):
        font = ImageFont.truetype(FONTS[font_name], 12)
        origin = (10, 20 * i + 3)
        d.text(origin, text, font=font, fill="#" + COLOUR)
        x2 = origin[0] + int(font.getlength(text)) + 3
        rows.append(f"{font_name}\t{text}\t{COLOUR}\t5\t{20 * i}\t{x2}\t{20 * i + 19}\t{touching(font, text)}")
    im.save("cuts.bmp")
    with open("cuts.txt", "w", encoding="utf-8") as f:
        f.write("\n".join(rows) + "\n")


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def rgb16_png():
    colours = [(0x24, 0xfb, 0x7c), (0, 0, 0), (0xff, 0xff, 0xff), (0x12, 0x34, 0x56)]
    raw = b"\x00" + b"".join(struct.pack(">HHH", r * 257, g * 257, b * 257) for r, g, b in colours)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 1, 16, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open("rgb16.png", "wb") as f:
        f.write(png)


render()
rgb16_png()

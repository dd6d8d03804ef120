#!/usr/bin/env python3
"""Makes the small pictures here that Qt cannot write itself (python3-pil). Run from this folder."""
from PIL import Image

# A CMYK JPEG, all black.
Image.new("CMYK", (16, 32), (0, 0, 0, 255)).save("cmyk-black.jpg", quality=95)

# An animated GIF: a white frame, then a black one.
frames = [Image.new("L", (16, 32), 255), Image.new("L", (16, 32), 0)]
frames[0].save("animated.gif", save_all=True, append_images=frames[1:], duration=100, loop=0)

# 32 x 16 as stored, black on the left; EXIF orientation 6 turns it a quarter clockwise, so
# that upright it is 16 x 32 with the black on top.
stored = Image.new("L", (32, 16), 255)
stored.paste(0, (0, 0, 16, 16))
exif = Image.Exif()
exif[0x0112] = 6
stored.save("exif-rotated.jpg", quality=95, exif=exif.tobytes())

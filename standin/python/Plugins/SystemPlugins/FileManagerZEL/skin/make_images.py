"""Makes the small pictures of the skin (run once; the PNG files are kept in the tree)."""
import os

from PIL import Image, ImageDraw

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")


def arrow(name, size, points, colour=(230, 230, 230, 255)):
    im = Image.new("RGBA", size, (0, 0, 0, 0))
    ImageDraw.Draw(im).polygon(points, fill=colour)
    im.save(os.path.join(HERE, name))


os.makedirs(HERE, exist_ok=True)
arrow("left-right.png", (50, 50), [(0, 25), (18, 8), (18, 18), (32, 18), (32, 8), (50, 25), (32, 42), (32, 32), (18, 32), (18, 42)])
arrow("left_arrow.png", (50, 50), [(0, 25), (40, 5), (40, 45)])
arrow("right_arrow.png", (50, 50), [(50, 25), (10, 5), (10, 45)])
arrow("left.png", (70, 70), [(0, 35), (60, 5), (60, 65)])
arrow("right.png", (70, 70), [(70, 35), (10, 5), (10, 65)])
arrow("copy.png", (70, 70), [(5, 5), (50, 5), (50, 50), (5, 50)])
Image.new("RGBA", (32, 32), (0, 0, 0, 0)).save(os.path.join(HERE, "blank.png"))
for icon, colour in (("question", (80, 140, 255, 255)), ("information", (80, 200, 120, 255)),
                     ("error", (230, 60, 60, 255)), ("animation", (240, 200, 60, 255))):
    im = Image.new("RGBA", (80, 80), (0, 0, 0, 0))
    ImageDraw.Draw(im).ellipse((4, 4, 76, 76), fill=colour)
    im.save(os.path.join(HERE, icon + ".png"))

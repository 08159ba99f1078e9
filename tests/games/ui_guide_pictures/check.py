"""The guide's two captures: the hole is clear, the mask dims around it, the circle's edge lies at its radius.
Run by run_game.sh with the game's data folder and the folder that keeps the pictures as artefacts."""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import png_pixels  # noqa: E402

data, artefacts = sys.argv[1], sys.argv[2]
failures = []

GREEN, WHITE = (0, 255, 0), (255, 255, 255)
DIM_WHITE, DIM_GREEN = (102, 102, 102), (0, 102, 0)  # under black at 60 %


def expect(pic, name, x, y, want, what):
    got = pic.at_screen(x, y)
    if any(abs(a - b) > 3 for a, b in zip(got, want)):
        failures.append("%s (%d, %d): %s expected %s, got %s" % (name, x, y, what, want, got))


for name in ("rect.png", "circle.png", "ScreenShot.png"):
    shutil.copy(os.path.join(data, name), os.path.join(artefacts, name))

rect = png_pixels.read(os.path.join(data, "rect.png"))
if (rect.width, rect.height, rect.colour_type) != (400, 300, 2):
    failures.append("rect.png: expected a 400x300 RGB picture, got %dx%d colour type %d" % (rect.width, rect.height, rect.colour_type))
# The target covers (50, 50)-(150, 100): the hole shows it clear, to its edges.
for x, y in ((100, 75), (51, 51), (148, 98), (51, 98), (148, 51)):
    expect(rect, "rect", x, y, GREEN, "the hole shows the target clear")
# Just outside, and far away, the white screen is dimmed; the button beside it too.
for x, y in ((152, 75), (100, 102), (47, 75), (100, 47), (300, 250), (5, 295), (300, 75)):
    expect(rect, "rect", x, y, DIM_WHITE, "the mask dims around the hole")

circle = png_pixels.read(os.path.join(data, "circle.png"))
# Centre (100, 75), radius sqrt(50^2 + 25^2) = 55.9: clear inside (white around the green target), dim outside.
expect(circle, "circle", 100, 75, GREEN, "the round hole shows the target")
for x, y in ((154, 75), (100, 129), (46, 75), (100, 21), (138, 113)):
    expect(circle, "circle", x, y, WHITE, "inside the circle the screen is clear")
for x, y in ((158, 75), (100, 133), (42, 75), (100, 17), (141, 116), (300, 250)):
    expect(circle, "circle", x, y, DIM_WHITE, "outside the circle the mask dims")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("pictures ok")

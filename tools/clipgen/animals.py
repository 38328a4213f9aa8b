"""The four animals: one shared rig (body, feet, arms, head placement) with a head, tail, colours and
hands of their own. Everything is drawn in a 200 by 200 unit square; the pet sits at its centre."""

import math

LINE = 3.0


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


def fill_stroke(c, fill, stroke, width=LINE):
    c.set_source_rgb(*hex_rgb(fill))
    c.fill_preserve()
    c.set_source_rgb(*hex_rgb(stroke))
    c.set_line_width(width)
    c.stroke()


def ellipse(c, x, y, rx, ry):
    c.save()
    c.translate(x, y)
    c.scale(rx, ry)
    c.new_sub_path()
    c.arc(0, 0, 1, 0, 2 * math.pi)
    c.restore()


def rounded_rect(c, x, y, w, h, r):
    c.new_sub_path()
    c.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    c.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    c.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    c.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    c.close_path()


# --- eyes and mouths, shared by every animal -------------------------------------------------------

def draw_eye(c, x, y, r, pose, outline):
    """An eye at (x, y): pose["eyes"] is open, wide, half, closed, happy or dizzy; pose["look"] moves
    the pupil; pose["blink"] (0..1) closes an open eye."""
    kind = pose.get("eyes", "open")
    blink = pose.get("blink", 0.0)
    lx, ly = pose.get("look", (0.0, 0.0))
    c.set_line_cap(1)
    if kind == "closed" or (kind in ("open", "wide", "half") and blink > 0.85):
        c.move_to(x - r, y)
        c.curve_to(x - r / 2, y + r * 0.7, x + r / 2, y + r * 0.7, x + r, y)
        c.set_source_rgb(*hex_rgb(outline))
        c.set_line_width(LINE)
        c.stroke()
        return
    if kind == "happy":
        c.move_to(x - r, y + r * 0.3)
        c.curve_to(x - r / 2, y - r * 0.7, x + r / 2, y - r * 0.7, x + r, y + r * 0.3)
        c.set_source_rgb(*hex_rgb(outline))
        c.set_line_width(LINE)
        c.stroke()
        return
    rr = r * (1.2 if kind == "wide" else 1.0)
    ellipse(c, x, y, rr, rr * 1.1)
    fill_stroke(c, "#ffffff", outline, 2.2)
    pr = rr * (0.38 if kind == "wide" else 0.52)
    ellipse(c, x + lx * rr * 0.4, y + ly * rr * 0.4, pr, pr * 1.1)
    c.set_source_rgb(0.1, 0.1, 0.12)
    c.fill()
    ellipse(c, x + lx * rr * 0.4 - pr * 0.35, y + ly * rr * 0.4 - pr * 0.4, pr * 0.3, pr * 0.3)
    c.set_source_rgb(1, 1, 1)
    c.fill()
    # A lid over the top of the eye: half-closed when sleepy, more while blinking.
    lid = 0.5 if kind == "half" else 0.0
    lid = max(lid, blink)
    if lid > 0:
        c.save()
        ellipse(c, x, y, rr, rr * 1.1)
        c.clip()
        top = y - rr * 1.1
        c.rectangle(x - rr - 2, top - 2, 2 * rr + 4, 2.2 * rr * lid + 2)
        c.set_source_rgb(*hex_rgb(pose["_lid"]))
        c.fill()
        c.restore()
        c.move_to(x - rr, top + 2.2 * rr * lid)
        c.line_to(x + rr, top + 2.2 * rr * lid)
        c.set_source_rgb(*hex_rgb(outline))
        c.set_line_width(2.2)
        c.stroke()


def draw_mouth(c, x, y, w, pose, outline, inside="#8a2b2b"):
    kind = pose.get("mouth", "smile")
    c.set_line_cap(1)
    c.set_source_rgb(*hex_rgb(outline))
    c.set_line_width(LINE)
    if kind == "smile":
        c.move_to(x - w / 2, y)
        c.curve_to(x - w / 4, y + w * 0.35, x + w / 4, y + w * 0.35, x + w / 2, y)
        c.stroke()
    elif kind == "flat":
        c.move_to(x - w / 2, y + 2)
        c.line_to(x + w / 2, y + 2)
        c.stroke()
    elif kind == "frown":
        c.move_to(x - w / 2, y + w * 0.25)
        c.curve_to(x - w / 4, y - w * 0.05, x + w / 4, y - w * 0.05, x + w / 2, y + w * 0.25)
        c.stroke()
    elif kind in ("open", "o", "yawn", "grin"):
        size = {"open": (w * 0.35, w * 0.3), "o": (w * 0.18, w * 0.2), "yawn": (w * 0.32, w * 0.5),
                "grin": (w * 0.45, w * 0.28)}[kind]
        oy = y + size[1] * 0.5
        if kind == "grin":
            c.move_to(x - size[0], y)
            c.curve_to(x - size[0], y + size[1] * 2, x + size[0], y + size[1] * 2, x + size[0], y)
            c.close_path()
        else:
            ellipse(c, x, oy, size[0], size[1])
        fill_stroke(c, inside, outline)


def belly_stripes(c, colour, width, ys, half_width):
    """Scale lines across the belly, as wide as the belly is at each height."""
    c.set_source_rgb(*hex_rgb(colour))
    c.set_line_width(width)
    for y in ys:
        half = math.sqrt(max(0.0, 1 - ((y - 146) / 29) ** 2)) * half_width
        c.move_to(100 - half, y)
        c.line_to(100 + half, y)
        c.stroke()


# --- the animals ---------------------------------------------------------------------------------

class Animal:
    body = "#6bbf59"
    outline = "#2c5e26"
    belly = "#e9e4a6"
    hand = None
    body_rx, body_ry = 38, 44

    def __init__(self):
        self.hand = self.hand or self.body

    # Tail and anything else behind the body.
    def draw_back(self, c, pose):
        pass

    def draw_body(self, c, pose):
        ellipse(c, 100, 138, self.body_rx, self.body_ry)
        fill_stroke(c, self.body, self.outline)
        ellipse(c, 100, 146, self.body_rx * 0.62, self.body_ry * 0.66)
        c.set_source_rgb(*hex_rgb(self.belly))
        c.fill()
        self.draw_belly_marks(c)

    def draw_belly_marks(self, c):
        pass

    def draw_feet(self, c, pose):
        step = pose.get("step", 0.0)
        for side, lift in ((-1, max(0.0, step)), (1, max(0.0, -step))):
            ellipse(c, 100 + side * 22, 182 - lift * 8, 15, 8)
            fill_stroke(c, self.body, self.outline)

    def draw_head(self, c, pose):
        raise NotImplementedError

    def draw_hand(self, c, x, y, side, pose):
        ellipse(c, x, y, 8, 7.5)
        fill_stroke(c, self.hand, self.outline)

    def shoulder(self, side):
        return (100 + side * 30, 116)

    def draw_arm(self, c, side, hand, pose):
        sx, sy = self.shoulder(side)
        hx, hy = hand
        # A soft elbow bend outwards so that arms read as arms, not sticks.
        mx, my = (sx + hx) / 2 + side * 8, (sy + hy) / 2 + 4
        c.set_line_cap(1)
        c.move_to(sx, sy)
        c.curve_to(mx, my, mx, my, hx, hy)
        c.set_source_rgb(*hex_rgb(self.outline))
        c.set_line_width(14)
        c.stroke_preserve()
        c.set_source_rgb(*hex_rgb(self.hand))
        c.set_line_width(8.5)
        c.stroke()
        self.draw_hand(c, hx, hy, side, pose)


class Alligator(Animal):
    name = "alligator"
    body = "#6bbf59"
    outline = "#2c5e26"
    belly = "#eee9b0"
    dark = "#4e9a42"

    def draw_back(self, c, pose):
        wag = pose.get("wag", 0.0)
        c.move_to(70, 165)
        c.curve_to(40, 175, 22, 160 + wag * 6, 14, 136 + wag * 10)
        c.curve_to(30, 150 + wag * 4, 48, 150, 68, 140)
        c.close_path()
        fill_stroke(c, self.body, self.outline)
        # Ridges along the tail.
        for t in (0.3, 0.55, 0.78):
            x = 70 - 52 * t
            y = 165 - (20 + wag * 8) * t * t - 6 * t
            c.move_to(x - 4, y - 4)
            c.line_to(x, y - 10)
            c.line_to(x + 4, y - 4)
            fill_stroke(c, self.dark, self.outline, 2)

    def draw_belly_marks(self, c):
        belly_stripes(c, "#cfc98a", 1.8, (130, 142, 154, 166), 22)

    def draw_head(self, c, pose):
        # Head at the origin, snout to the right.
        jaw = {"open": 5, "yawn": 12, "o": 3, "grin": 4}.get(pose.get("mouth", "smile"), 0)
        # Lower jaw.
        c.move_to(-20, 8)
        c.curve_to(10, 16 + jaw, 50, 18 + jaw, 62, 8 + jaw)
        c.curve_to(66, 4 + jaw, 60, 2, 40, 4)
        c.line_to(-20, 4)
        c.close_path()
        fill_stroke(c, self.belly, self.outline)
        if jaw:
            c.move_to(-4, 6)
            c.curve_to(20, 8 + jaw, 45, 8 + jaw, 58, 4 + jaw)
            c.line_to(58, 2)
            c.curve_to(40, 4, 20, 4, -4, 6)
            c.set_source_rgb(*hex_rgb("#8a2b2b"))
            c.fill()
        # Skull and upper snout.
        c.move_to(-30, 6)
        c.curve_to(-34, -26, -6, -34, 14, -24)
        c.curve_to(30, -18, 50, -16, 62, -10)
        c.curve_to(72, -6, 70, 6, 60, 6)
        c.curve_to(40, 7, 10, 10, -4, 14)
        c.curve_to(-20, 18, -30, 14, -30, 6)
        c.close_path()
        fill_stroke(c, self.body, self.outline)
        # Teeth along the mouth line.
        c.set_source_rgb(1, 1, 1)
        for x in (18, 30, 42, 53):
            y = 8.6 - (x - 18) * 0.06
            c.move_to(x - 3, y - 1)
            c.line_to(x, y + 4.5)
            c.line_to(x + 3, y - 1)
            c.close_path()
            c.fill_preserve()
            c.set_source_rgb(*hex_rgb(self.outline))
            c.set_line_width(1.2)
            c.stroke()
            c.set_source_rgb(1, 1, 1)
        # Smile crease and nostrils.
        c.set_source_rgb(*hex_rgb(self.outline))
        c.set_line_width(2.2)
        c.set_line_cap(1)
        c.move_to(-6, 9)
        c.curve_to(-10, 12, -12, 10, -13, 6)
        c.stroke()
        for nx in (58, 63):
            ellipse(c, nx, -9, 1.8, 1.3)
            c.fill()
        # Bumps along the snout.
        c.set_source_rgb(*hex_rgb(self.dark))
        for bx, by in ((26, -14), (36, -12), (46, -10)):
            ellipse(c, bx, by, 2.2, 1.6)
            c.fill()
        pose["_lid"] = self.body
        # Eyes sit on bumps on top of the head.
        for ex, ey in ((-16, -26), (4, -28)):
            ellipse(c, ex, ey + 2, 11, 10)
            fill_stroke(c, self.body, self.outline)
        draw_eye(c, -16, -27, 7.5, pose, self.outline)
        draw_eye(c, 4, -29, 7.5, pose, self.outline)
        if pose.get("blush"):
            ellipse(c, -14, 2, 5, 3)
            c.set_source_rgba(1, 0.5, 0.5, 0.6)
            c.fill()



class HoneyBadger(Animal):
    name = "honey-badger"
    body = "#3b3b3d"
    outline = "#121214"
    belly = "#2a2a2c"
    cape = "#e6e4dc"

    def draw_back(self, c, pose):
        wag = pose.get("wag", 0.0)
        c.move_to(70, 160)
        c.curve_to(52, 160, 40, 150 + wag * 4, 38, 136 + wag * 6)
        c.curve_to(46, 138, 56, 146, 72, 148)
        c.close_path()
        fill_stroke(c, self.body, self.outline)

    def draw_body(self, c, pose):
        Animal.draw_body(self, c, pose)
        # The pale cape over the back shows at the shoulders.
        c.save()
        ellipse(c, 100, 138, self.body_rx, self.body_ry)
        c.clip()
        ellipse(c, 100, 92, 46, 22)
        c.set_source_rgb(*hex_rgb(self.cape))
        c.fill()
        c.restore()
        ellipse(c, 100, 138, self.body_rx, self.body_ry)
        c.set_source_rgb(*hex_rgb(self.outline))
        c.set_line_width(LINE)
        c.stroke()

    @staticmethod
    def head_path(c):
        c.move_to(-30, 4)
        c.curve_to(-32, -26, 6, -32, 22, -18)
        c.curve_to(34, -10, 46, -4, 50, 2)
        c.curve_to(52, 8, 44, 12, 34, 12)
        c.curve_to(14, 16, -10, 22, -22, 18)
        c.curve_to(-30, 14, -30, 10, -30, 4)
        c.close_path()

    def draw_head(self, c, pose):
        pose["_lid"] = self.body
        # Ears.
        for ex in (-18, 8):
            ellipse(c, ex, -24, 7, 6)
            fill_stroke(c, self.cape, self.outline)
        # Head with a pointed muzzle to the right.
        self.head_path(c)
        fill_stroke(c, self.body, self.outline)
        # The white-grey stripe over the top of the head.
        c.save()
        self.head_path(c)
        c.clip()
        c.move_to(-34, 0)
        c.curve_to(-20, -12, 10, -14, 40, -6)
        c.line_to(60, -40)
        c.line_to(-40, -40)
        c.close_path()
        c.set_source_rgb(*hex_rgb(self.cape))
        c.fill()
        c.restore()
        self.head_path(c)
        c.set_source_rgb(*hex_rgb(self.outline))
        c.set_line_width(LINE)
        c.stroke()
        ellipse(c, 49, 1, 5, 4)
        c.set_source_rgb(0.05, 0.05, 0.05)
        c.fill()
        draw_eye(c, -8, -3, 6.5, pose, self.outline)
        draw_eye(c, 14, -3, 6.5, pose, self.outline)
        draw_mouth(c, 30, 11, 14, pose, "#8a8a8a")


class Capybara(Animal):
    name = "capybara"
    body = "#b07a45"
    outline = "#5a3a1e"
    belly = "#c99863"
    dark = "#8f5f33"
    body_rx, body_ry = 42, 44

    def draw_back(self, c, pose):
        pass

    def draw_head(self, c, pose):
        pose["_lid"] = self.body
        for ex in (-20, -4):
            ellipse(c, ex, -26, 6, 5)
            fill_stroke(c, self.dark, self.outline)
        # A big, blunt, boxy head.
        rounded_rect(c, -32, -28, 86, 44, 18)
        fill_stroke(c, self.body, self.outline)
        # Muzzle.
        rounded_rect(c, 22, -18, 36, 34, 13)
        fill_stroke(c, self.belly, self.outline)
        ellipse(c, 50, -8, 4, 3)
        c.set_source_rgb(*hex_rgb("#3b2a1f"))
        c.fill()
        draw_eye(c, -8, -10, 5.5, pose, self.outline)
        draw_eye(c, 12, -10, 5.5, pose, self.outline)
        draw_mouth(c, 42, 6, 12, pose, self.outline)
        if pose.get("blush", True):
            ellipse(c, -6, 4, 5, 3)
            c.set_source_rgba(0.9, 0.45, 0.4, 0.45)
            c.fill()


class Lobster(Animal):
    name = "lobster"
    body = "#e0493a"
    outline = "#7a1e16"
    belly = "#f08a6a"
    body_rx, body_ry = 34, 44

    def draw_back(self, c, pose):
        wag = pose.get("wag", 0.0)
        # Tail fan peeking out at the bottom left.
        c.save()
        c.translate(64, 174)
        c.rotate(-0.4 + wag * 0.1)
        for a in (-0.5, 0.0, 0.5):
            c.save()
            c.rotate(a)
            ellipse(c, -18, 0, 12, 6)
            fill_stroke(c, self.body, self.outline)
            c.restore()
        c.restore()
        # Legs.
        c.set_line_cap(1)
        for i, y in enumerate((124, 136, 148)):
            for side in (-1, 1):
                c.move_to(100 + side * 30, y)
                c.line_to(100 + side * 46, y + 8 + i * 2)
                c.set_source_rgb(*hex_rgb(self.outline))
                c.set_line_width(5)
                c.stroke_preserve()
                c.set_source_rgb(*hex_rgb(self.body))
                c.set_line_width(2.5)
                c.stroke()

    def draw_belly_marks(self, c):
        belly_stripes(c, "#c9392c", 2, (128, 142, 156, 170), 20)

    def draw_head(self, c, pose):
        pose["_lid"] = self.body
        wave = pose.get("wag", 0.0)
        # Antennae.
        c.set_line_cap(1)
        for side in (-1, 1):
            c.move_to(side * 6, -18)
            c.curve_to(side * 20, -50, side * 40, -50 + wave * 6, side * 56, -30 + wave * 8)
            c.set_source_rgb(*hex_rgb(self.outline))
            c.set_line_width(2.5)
            c.stroke()
        # Eye stalks.
        for side in (-1, 1):
            c.move_to(side * 8, -10)
            c.line_to(side * 13, -24)
            c.set_source_rgb(*hex_rgb(self.outline))
            c.set_line_width(6)
            c.stroke_preserve()
            c.set_source_rgb(*hex_rgb(self.body))
            c.set_line_width(3)
            c.stroke()
        # Head shell, pointed at the front.
        c.move_to(-26, 8)
        c.curve_to(-28, -16, -10, -20, 0, -22)
        c.curve_to(10, -20, 28, -16, 26, 8)
        c.curve_to(24, 20, -24, 20, -26, 8)
        c.close_path()
        fill_stroke(c, self.body, self.outline)
        draw_eye(c, -13, -28, 7, pose, self.outline)
        draw_eye(c, 13, -28, 7, pose, self.outline)
        draw_mouth(c, 0, 4, 14, pose, self.outline)

    def draw_hand(self, c, x, y, side, pose):
        # A claw: two pincers.
        c.save()
        c.translate(x, y)
        c.scale(-side if side < 0 else 1, 1)
        c.move_to(-6, 6)
        c.curve_to(-14, -4, -6, -18, 6, -16)
        c.curve_to(10, -12, 6, -8, 2, -8)
        c.curve_to(8, -10, 14, -6, 12, 2)
        c.curve_to(10, 8, 2, 10, -6, 6)
        c.close_path()
        fill_stroke(c, self.body, self.outline, 2.5)
        c.restore()


ANIMALS = {a.name: a for a in (Alligator(), HoneyBadger(), Capybara(), Lobster())}

# The picture each animal shows in the picker.
PICTURES = {
    "alligator": "pondrik.png",
    "honey-badger": "honeybadger.png",
    "capybara": "capybara.png",
    "lobster": "lobster.png",
}

HEAD_CENTRE = (92, 78)


def draw_pet(c, animal, pose, layers):
    """Draws one frame: layers maps back, head, front and air to lists of callables (c, pose)."""
    pose.setdefault("_lid", animal.body)
    c.save()
    cx, cy = 100, 190
    c.translate(pose.get("x", 0.0), pose.get("dy", 0.0))
    # Squash and stretch about the feet.
    c.translate(cx, cy)
    c.scale(pose.get("sx", 1.0), pose.get("sy", 1.0))
    c.rotate(pose.get("lean", 0.0))
    c.translate(-cx, -cy)
    for draw in layers.get("back", []):
        draw(c, pose)
    animal.draw_back(c, pose)
    animal.draw_body(c, pose)
    animal.draw_feet(c, pose)
    hx, hy = HEAD_CENTRE
    c.save()
    c.translate(hx + pose.get("head_dx", 0.0), hy + pose.get("head_dy", 0.0))
    c.rotate(pose.get("tilt", 0.0))
    animal.draw_head(c, pose)
    for draw in layers.get("head", []):
        draw(c, pose)
    c.restore()
    for draw in layers.get("front", []):
        draw(c, pose)
    for side, key in ((-1, "lhand"), (1, "rhand")):
        animal.draw_arm(c, side, pose.get(key, (100 + side * 34, 150)), pose)
    for draw in layers.get("hands", []):
        draw(c, pose)
    c.restore()
    for draw in layers.get("air", []):
        draw(c, pose)

"""What the pet does in each scene: a pose and the props around it at a loop phase (0..1).

Every motion is a whole number of cycles per loop, so that loops are seamless. Props are drawn on
layers: "back" (behind the pet), "head" (in head coordinates), "front" (before the arms), "hands"
(held, after the arms) and "air" (over everything)."""

import math

from animals import ellipse, fill_stroke, hex_rgb, rounded_rect

TAU = 2 * math.pi
INK = "#2b2b36"


def wave(ph, cycles=1, offset=0.0):
    return math.sin(TAU * (ph * cycles + offset))


def pulse(ph, centre, width):
    """1 at `centre`, falling to 0 at `width` away (wrapping around the loop)."""
    d = abs(((ph - centre + 0.5) % 1.0) - 0.5)
    return max(0.0, 1 - d / width)


def smooth(a, b, t):
    t = min(1.0, max(0.0, (t - a) / (b - a)))
    return t * t * (3 - 2 * t)


def stroke(c, colour, width):
    c.set_source_rgb(*hex_rgb(colour))
    c.set_line_width(width)
    c.set_line_cap(1)
    c.set_line_join(1)
    c.stroke()


def polyline(c, pts):
    c.move_to(*pts[0])
    for p in pts[1:]:
        c.line_to(*p)


# --- small props ------------------------------------------------------------------------------------

def note(c, x, y, size, alpha, colour="#5b4bd6"):
    if alpha <= 0:
        return
    c.push_group()
    ellipse(c, x, y, size * 0.55, size * 0.42)
    c.set_source_rgb(*hex_rgb(colour))
    c.fill()
    c.move_to(x + size * 0.5, y)
    c.line_to(x + size * 0.5, y - size * 1.6)
    c.curve_to(x + size * 0.9, y - size * 1.3, x + size * 1.2, y - size * 1.2, x + size * 1.1, y - size * 0.7)
    stroke(c, colour, size * 0.22)
    c.pop_group_to_source()
    c.paint_with_alpha(alpha)


def rising(ph, offset, x0, y0, dx, dy):
    """A thing that rises over one loop and fades in and out: (x, y, alpha)."""
    t = (ph + offset) % 1.0
    return x0 + dx * t + 3 * math.sin(TAU * t), y0 + dy * t, min(1.0, t * 5) * min(1.0, (1 - t) * 4)


def heart(c, x, y, s, colour="#e8455a", alpha=1.0):
    c.push_group()
    c.move_to(x, y + s * 0.9)
    c.curve_to(x - s * 1.4, y, x - s * 0.8, y - s * 1.1, x, y - s * 0.4)
    c.curve_to(x + s * 0.8, y - s * 1.1, x + s * 1.4, y, x, y + s * 0.9)
    c.close_path()
    fill_stroke(c, colour, "#8a1c2b", 1.8)
    c.pop_group_to_source()
    c.paint_with_alpha(alpha)


def star(c, x, y, r, colour="#ffd34d", alpha=1.0):
    c.push_group()
    for i in range(8):
        a = i * math.pi / 4 - math.pi / 2
        rr = r if i % 2 == 0 else r * 0.35
        (c.move_to if i == 0 else c.line_to)(x + rr * math.cos(a), y + rr * math.sin(a))
    c.close_path()
    fill_stroke(c, colour, "#b88a12", 1.2)
    c.pop_group_to_source()
    c.paint_with_alpha(alpha)


def bubble(c, x, y, w, h, tail_x, tail_y, fill="#ffffff"):
    rounded_rect(c, x, y, w, h, min(12, h / 2))
    c.set_source_rgb(*hex_rgb(fill))
    c.fill_preserve()
    stroke(c, INK, 2.5)
    c.move_to(tail_x - 6, y + h - 1)
    c.line_to(tail_x, tail_y)
    c.line_to(tail_x + 7, y + h - 1)
    c.set_source_rgb(*hex_rgb(fill))
    c.fill_preserve()
    stroke(c, INK, 2.5)
    c.move_to(tail_x - 5, y + h - 1.5)
    c.line_to(tail_x + 6, y + h - 1.5)
    stroke(c, fill, 3)


def window(c, x, y, w, h, accent):
    rounded_rect(c, x, y, w, h, 5)
    fill_stroke(c, "#ffffff", INK, 2.5)
    c.rectangle(x + 1.5, y + 1.5, w - 3, 9)
    c.set_source_rgb(*hex_rgb(accent))
    c.fill()
    for i, col in enumerate(("#ff6b5e", "#ffc13b", "#4cc463")):
        ellipse(c, x + 7 + i * 6, y + 6, 2, 2)
        c.set_source_rgb(*hex_rgb(col))
        c.fill()
    c.move_to(x, y + 11)
    c.line_to(x + w, y + 11)
    stroke(c, INK, 2)


def headphones(c, pose):
    cx, cy, r = pose["_crown"]
    c.new_sub_path()
    c.arc(cx, cy, r, math.pi * 1.08, math.pi * 1.92)
    c.set_source_rgb(*hex_rgb("#3a3f55"))
    c.set_line_width(6)
    c.set_line_cap(1)
    c.stroke()
    for a in (math.pi * 1.08, math.pi * 1.92):
        ex, ey = cx + r * math.cos(a), cy + r * math.sin(a) + 10
        rounded_rect(c, ex - 7, ey - 11, 14, 22, 6)
        fill_stroke(c, "#e8455a", "#3a3f55", 2.5)


def music_notes(c, pose):
    ph = pose["_ph"]
    for off, col in ((0.0, "#5b4bd6"), (0.5, "#e8455a")):
        x, y, a = rising(ph, off, 150, 70, 26, -58)
        note(c, x, y, 9, a, col)


def glyph_lt_gt(c, x, y, s, colour):
    polyline(c, [(x + s * 0.5, y - s * 0.5), (x, y), (x + s * 0.5, y + s * 0.5)])
    stroke(c, colour, 2.6)
    polyline(c, [(x + s * 0.9, y + s * 0.6), (x + s * 1.3, y - s * 0.6)])
    stroke(c, colour, 2.6)
    polyline(c, [(x + s * 1.7, y - s * 0.5), (x + s * 2.2, y), (x + s * 1.7, y + s * 0.5)])
    stroke(c, colour, 2.6)


def letter_z(c, x, y, s, alpha):
    c.push_group()
    polyline(c, [(x, y), (x + s, y), (x, y + s), (x + s, y + s)])
    stroke(c, "#4a5bd6", max(2.0, s * 0.22))
    c.pop_group_to_source()
    c.paint_with_alpha(alpha)


def keyboard(c, pose):
    c.move_to(48, 184)
    c.line_to(58, 160)
    c.line_to(142, 160)
    c.line_to(152, 184)
    c.close_path()
    fill_stroke(c, "#cfd5de", INK, 2.5)
    pressed = pose.get("_keys", ())
    for row in range(3):
        y = 164 + row * 6.5
        inset = 10 - row * 3.2
        n = 9
        w = (84 + (row * 6.4)) / n
        for k in range(n):
            x = 58 - row * 3.2 + inset * 0 + k * w + 1.5
            c.rectangle(x, y, w - 2.2, 4.6)
            c.set_source_rgb(*hex_rgb("#7d8ec9" if (row, k) in pressed else "#ffffff"))
            c.fill()


def code_window(c, pose):
    ph = pose["_ph"]
    window(c, 6, 12, 62, 50, "#d9e2ff")
    glyph_lt_gt(c, 44, 6, 7, "#5b4bd6")
    colours = ("#5b4bd6", "#e8455a", "#3aa35b", "#5b4bd6")
    shown = ph * 4.0
    for i in range(4):
        length = min(1.0, max(0.0, shown - i)) * (38 - (i % 2) * 12)
        if length > 0:
            c.move_to(12 + (i % 2) * 6, 30 + i * 8)
            c.line_to(12 + (i % 2) * 6 + length, 30 + i * 8)
            stroke(c, colours[i], 3)
    # Blinking cursor.
    if int(ph * 6) % 2 == 0:
        i = min(3, int(shown))
        length = min(1.0, max(0.0, shown - i)) * (38 - (i % 2) * 12)
        c.rectangle(12 + (i % 2) * 6 + length + 2, 26 + i * 8, 2, 8)
        c.set_source_rgb(*hex_rgb(INK))
        c.fill()


def browser_window(c, pose):
    ph = pose["_ph"]
    window(c, 6, 12, 62, 52, "#ffe3c2")
    # A globe in the address bar.
    ellipse(c, 14, 19, 4.5, 4.5)
    fill_stroke(c, "#7fc8f8", INK, 1.4)
    c.move_to(9.5, 19)
    c.line_to(18.5, 19)
    stroke(c, INK, 1)
    c.save()
    c.rectangle(8, 25, 58, 37)
    c.clip()
    scroll = ph * 24
    for i in range(5):
        y = 28 + i * 12 - scroll
        if i % 2 == 0:
            c.rectangle(11, y, 18, 9)
            c.set_source_rgb(*hex_rgb(("#ffc13b", "#7fc8f8", "#9be08f")[i // 2 % 3]))
            c.fill()
            c.move_to(33, y + 2)
            c.line_to(60, y + 2)
            c.move_to(33, y + 7)
            c.line_to(52, y + 7)
            stroke(c, "#9aa3ad", 2.2)
        else:
            c.move_to(11, y + 4)
            c.line_to(60, y + 4)
            stroke(c, "#c9ced6", 2.2)
    c.restore()
    # The pointer.
    px, py = 44 + 8 * math.cos(TAU * ph), 44 + 5 * math.sin(TAU * ph)
    polyline(c, [(px, py), (px, py + 11), (px + 3, py + 8), (px + 6, py + 13), (px + 8, py + 12),
                 (px + 5, py + 7), (px + 9, py + 7)])
    c.close_path()
    fill_stroke(c, "#ffffff", INK, 1.5)


def mouse_device(c, pose):
    x, y = pose["rhand"]
    ellipse(c, x + 2, y + 8, 10, 12)
    fill_stroke(c, "#cfd5de", INK, 2.2)
    c.move_to(x + 2, y - 3)
    c.line_to(x + 2, y + 4)
    stroke(c, INK, 1.5)


def phone(c, x, y, angle=0.0, screen="#7fc8f8"):
    c.save()
    c.translate(x, y)
    c.rotate(angle)
    rounded_rect(c, -8, -14, 16, 28, 3.5)
    fill_stroke(c, "#3a3f55", INK, 2)
    c.rectangle(-5.5, -10.5, 11, 20)
    c.set_source_rgb(*hex_rgb(screen))
    c.fill()
    c.restore()


def chat_bubble(c, pose):
    ph = pose["_ph"]
    bubble(c, 124, 10, 66, 36, 140, 58)
    for i in range(3):
        lift = max(0.0, wave(ph, 2, -i * 0.12)) * 4
        ellipse(c, 143 + i * 14, 28 - lift, 4.2, 4.2)
        c.set_source_rgb(*hex_rgb(("#5b4bd6", "#3aa35b", "#e8455a")[i]))
        c.fill()


def chat_phone(c, pose):
    x, y = pose["rhand"]
    phone(c, x - 3, y - 14, 0.15)


def notepad(c, pose):
    ph = pose["_ph"]
    c.save()
    c.translate(100, 168)
    c.rotate(-0.08)
    rounded_rect(c, -36, -20, 72, 36, 3)
    fill_stroke(c, "#fffbe8", INK, 2.5)
    for i in range(3):
        c.move_to(-30, -10 + i * 9)
        c.line_to(30, -10 + i * 9)
        stroke(c, "#bcd3f2", 1.3)
    # The scribble grows through the loop, one line after another.
    done = ph * 3
    for i in range(3):
        length = min(1.0, max(0.0, done - i)) * 52
        if length <= 0:
            continue
        c.move_to(-28, -13 + i * 9)
        steps = int(length / 2)
        for s in range(1, steps + 1):
            c.line_to(-28 + s * 2, -13 + i * 9 + (1.6 if s % 2 else -1.2))
        stroke(c, "#3a3f55", 1.4)
    c.restore()


def pencil(c, pose):
    x, y = pose["rhand"]
    c.save()
    c.translate(x + 2, y + 2)
    c.rotate(0.6)
    c.rectangle(-3, -26, 6, 22)
    fill_stroke(c, "#ffc13b", INK, 1.8)
    c.rectangle(-3, -30, 6, 5)
    fill_stroke(c, "#ff8fa3", INK, 1.8)
    polyline(c, [(-3, -4), (0, 4), (3, -4)])
    c.close_path()
    fill_stroke(c, "#f2d7a6", INK, 1.8)
    c.restore()


def book(c, pose):
    ph = pose["_ph"]
    cx, cy = 100, 146
    # Cover.
    c.move_to(cx - 44, cy - 20)
    c.line_to(cx, cy - 14)
    c.line_to(cx + 44, cy - 20)
    c.line_to(cx + 44, cy + 22)
    c.line_to(cx, cy + 28)
    c.line_to(cx - 44, cy + 22)
    c.close_path()
    fill_stroke(c, "#3f7fd9", INK, 2.5)
    for side in (-1, 1):
        c.move_to(cx, cy - 12)
        c.curve_to(cx + side * 14, cy - 20, cx + side * 28, cy - 20, cx + side * 40, cy - 16)
        c.line_to(cx + side * 40, cy + 19)
        c.curve_to(cx + side * 28, cy + 15, cx + side * 14, cy + 16, cx, cy + 24)
        c.close_path()
        fill_stroke(c, "#ffffff", INK, 2)
        for i in range(4):
            y = cy - 8 + i * 7
            c.move_to(cx + side * 8, y)
            c.line_to(cx + side * 33, y - 2)
            stroke(c, "#b5bcc8", 1.6)
    # A page turns over near the end of each loop.
    turn = smooth(0.7, 0.95, ph)
    if 0 < turn < 1:
        w = 40 * math.cos(math.pi * turn)
        c.move_to(cx, cy - 12)
        c.curve_to(cx + w * 0.35, cy - 22, cx + w * 0.7, cy - 22, cx + w, cy - 16)
        c.line_to(cx + w, cy + 19)
        c.curve_to(cx + w * 0.7, cy + 15, cx + w * 0.35, cy + 16, cx, cy + 24)
        c.close_path()
        fill_stroke(c, "#f4f6fa", INK, 2)


def camera(c, pose):
    ph = pose["_ph"]
    rounded_rect(c, 10, 22, 40, 28, 6)
    fill_stroke(c, "#3a3f55", INK, 2.5)
    polyline(c, [(50, 30), (64, 22), (64, 50), (50, 42)])
    c.close_path()
    fill_stroke(c, "#3a3f55", INK, 2.5)
    ellipse(c, 30, 36, 9, 9)
    fill_stroke(c, "#7fc8f8", "#cfd5de", 2.5)
    ellipse(c, 30, 36, 3.5, 3.5)
    c.set_source_rgb(*hex_rgb(INK))
    c.fill()
    if wave(ph, 2) > -0.3:
        ellipse(c, 16, 16, 4, 4)
        fill_stroke(c, "#ff3b3b", INK, 1.5)
    # Signal waves.
    for i in range(2):
        c.new_sub_path()
        c.arc(64, 36, 8 + i * 6, -0.6, 0.6)
        stroke(c, "#3aa35b", 2.2)


def zzz(c, pose):
    ph = pose["_ph"]
    for off, size in ((0.0, 9), (0.33, 12), (0.66, 15)):
        x, y, a = rising(ph, off, 148, 64, 30, -52)
        letter_z(c, x, y, size * (0.6 + 0.4 * ((ph + off) % 1.0)), a)


def moon(c, pose):
    c.new_sub_path()
    c.arc(30, 30, 14, 0, TAU)
    c.set_source_rgb(*hex_rgb("#ffe48a"))
    c.fill()
    c.new_sub_path()
    c.arc(38, 25, 12, 0, TAU)
    c.set_operator(0)  # clear: carve the crescent
    c.fill()
    c.set_operator(2)


def social_bits(c, pose):
    ph = pose["_ph"]
    for off, dx in ((0.0, 0), (0.33, 14), (0.66, -10)):
        x, y, a = rising(ph, off, 142 + dx, 92, 12, -70)
        heart(c, x, y, 7, alpha=a)
    x, y, a = rising(ph, 0.5, 24, 80, 6, -50)
    # A thumbs-up badge.
    c.push_group()
    ellipse(c, x, y, 11, 11)
    fill_stroke(c, "#4a7bff", INK, 2)
    rounded_rect(c, x - 5, y - 2, 9, 8, 2)
    c.set_source_rgb(1, 1, 1)
    c.fill()
    rounded_rect(c, x - 2, y - 8, 4, 8, 2)
    c.fill()
    c.pop_group_to_source()
    c.paint_with_alpha(a)


def social_phone(c, pose):
    x, y = pose["lhand"]
    phone(c, x + 4, y - 14, -0.2, "#ffd0da")


def tv(c, pose):
    ph = pose["_ph"]
    rounded_rect(c, 6, 14, 62, 44, 6)
    fill_stroke(c, "#3a3f55", INK, 2.5)
    hue = ("#7fc8f8", "#9be08f", "#ffc13b", "#ff8fa3")[int(ph * 4) % 4]
    rounded_rect(c, 11, 19, 52, 34, 3)
    c.set_source_rgb(*hex_rgb(hue))
    c.fill()
    polyline(c, [(31, 27), (31, 45), (46, 36)])
    c.close_path()
    c.set_source_rgb(1, 1, 1)
    c.fill()
    polyline(c, [(28, 58), (22, 66)])
    stroke(c, INK, 2.5)
    polyline(c, [(46, 58), (52, 66)])
    stroke(c, INK, 2.5)


def popcorn(c, pose):
    x, y = pose["lhand"]
    x += 6
    polyline(c, [(x - 14, y - 14), (x + 14, y - 14), (x + 10, y + 16), (x - 10, y + 16)])
    c.close_path()
    fill_stroke(c, "#ffffff", INK, 2.2)
    for sx in (-8, 0, 8):
        polyline(c, [(x + sx - 2, y - 14), (x + sx + 2, y - 14), (x + sx * 0.75 + 1.5, y + 16),
                     (x + sx * 0.75 - 1.5, y + 16)])
        c.close_path()
        c.set_source_rgb(*hex_rgb("#e8455a"))
        c.fill()
    for px, py in ((-9, -17), (-2, -20), (5, -17), (11, -19), (1, -14)):
        ellipse(c, x + px, y + py, 5, 4.4)
        fill_stroke(c, "#fff4c2", "#c9a227", 1.3)


def envelope(c, pose):
    ph = pose["_ph"]
    x, y = 100, 150
    rounded_rect(c, x - 30, y - 18, 60, 38, 3)
    fill_stroke(c, "#fffbe8", INK, 2.5)
    open_ = smooth(0.2, 0.45, ph) * (1 - smooth(0.75, 0.95, ph))
    tip = y - 18 + 22 * (1 - 2 * open_)
    if open_ > 0.5:
        # A letter peeks out of the open envelope.
        rounded_rect(c, x - 22, y - 30 * open_, 44, 26, 2)
        fill_stroke(c, "#ffffff", INK, 1.8)
        c.move_to(x - 14, y - 30 * open_ + 8)
        c.line_to(x + 14, y - 30 * open_ + 8)
        stroke(c, "#b5bcc8", 1.6)
    polyline(c, [(x - 30, y - 18), (x, tip), (x + 30, y - 18)])
    fill_stroke(c, "#f2e6b8", INK, 2.2)
    polyline(c, [(x - 30, y + 20), (x - 6, y + 2)])
    stroke(c, INK, 1.6)
    polyline(c, [(x + 30, y + 20), (x + 6, y + 2)])
    stroke(c, INK, 1.6)


def at_sign(c, pose):
    ph = pose["_ph"]
    x, y, a = rising(ph, 0.0, 150, 80, 18, -60)
    c.push_group()
    c.new_sub_path()
    c.arc(x, y, 4, 0, TAU)
    stroke(c, "#4a7bff", 2.6)
    c.new_sub_path()
    c.arc(x, y, 9, 0.2, TAU - 0.6)
    stroke(c, "#4a7bff", 2.6)
    c.move_to(x + 4, y - 4)
    c.line_to(x + 4, y + 3)
    c.curve_to(x + 4, y + 7, x + 10, y + 6, x + 9, y + 1)
    stroke(c, "#4a7bff", 2.6)
    c.pop_group_to_source()
    c.paint_with_alpha(a)
    x, y, a = rising(ph, 0.5, 30, 90, 16, -62)
    c.push_group()
    rounded_rect(c, x - 10, y - 7, 20, 14, 2)
    fill_stroke(c, "#fffbe8", INK, 2)
    polyline(c, [(x - 10, y - 7), (x, y + 1), (x + 10, y - 7)])
    stroke(c, INK, 1.8)
    c.pop_group_to_source()
    c.paint_with_alpha(a)


def sweat(c, pose):
    ph = pose["_ph"]
    y = 46 + 10 * ((ph * 2) % 1.0)
    c.move_to(70, y - 8)
    c.curve_to(64, y, 66, y + 5, 70, y + 5)
    c.curve_to(74, y + 5, 76, y, 70, y - 8)
    fill_stroke(c, "#9fd6ff", "#3a7bb5", 1.6)


def tired_bits(c, pose):
    ph = pose["_ph"]
    sweat(c, pose)
    a = pulse(ph, 0.55, 0.25)
    if a > 0:
        # The sigh of a yawn.
        c.push_group()
        for i in range(3):
            c.move_to(150 + i * 8, 54 - i * 6)
            c.curve_to(154 + i * 8, 50 - i * 6, 158 + i * 8, 58 - i * 6, 162 + i * 8, 54 - i * 6)
            stroke(c, "#8a94a6", 2.2)
        c.pop_group_to_source()
        c.paint_with_alpha(a)


def stretch_marks(c, pose):
    ph = pose["_ph"]
    for side in (-1, 1):
        a = max(0.0, wave(ph, 1) * side)
        if a <= 0.1:
            continue
        c.push_group()
        for i in range(3):
            c.new_sub_path()
            c.arc(100 + side * 60, 60, 8 + i * 7, math.pi if side > 0 else 0, math.pi * 1.5 if side > 0 else math.pi * 0.5)
            stroke(c, "#8a94a6", 2)
        c.pop_group_to_source()
        c.paint_with_alpha(a)


def water_glass(c, pose):
    x, y = pose["rhand"]
    tilt = pose.get("_sip", 0.0) * -0.9
    c.save()
    c.translate(x - 2, y - 10)
    c.rotate(tilt)
    polyline(c, [(-9, -14), (9, -14), (7, 14), (-7, 14)])
    c.close_path()
    c.set_source_rgba(0.85, 0.94, 1, 0.9)
    c.fill_preserve()
    stroke(c, "#3a7bb5", 2)
    c.save()
    polyline(c, [(-9, -14), (9, -14), (7, 14), (-7, 14)])
    c.close_path()
    c.clip()
    c.rotate(-tilt)
    c.rectangle(-20, -2, 40, 30)
    c.set_source_rgb(*hex_rgb("#6cc0ff"))
    c.fill()
    c.restore()
    c.restore()


def water_drops(c, pose):
    ph = pose["_ph"]
    for off in (0.0, 0.5):
        x, y, a = rising(ph, off, 150, 50, 10, -30)
        c.push_group()
        c.move_to(x, y - 6)
        c.curve_to(x - 5, y, x - 4, y + 4, x, y + 4)
        c.curve_to(x + 4, y + 4, x + 5, y, x, y - 6)
        fill_stroke(c, "#9fd6ff", "#3a7bb5", 1.5)
        c.pop_group_to_source()
        c.paint_with_alpha(a)


def motion_lines(c, pose):
    ph = pose["_ph"]
    for side in (-1, 1):
        for i in range(3):
            x = 100 + side * (58 + i * 6)
            y = 100 + i * 18 + 3 * wave(ph, 2, i * 0.2)
            c.move_to(x, y)
            c.line_to(x + side * 10, y + 4)
            stroke(c, "#8a94a6", 2.4)


def alarm(c, pose):
    ph = pose["_ph"]
    shake = 0.18 * wave(ph, 4)
    c.save()
    c.translate(34, 38)
    c.rotate(shake)
    for side in (-1, 1):
        ellipse(c, side * 12, -17, 7, 5)
        fill_stroke(c, "#ffc13b", INK, 2)
    ellipse(c, 0, 0, 20, 20)
    fill_stroke(c, "#e8455a", INK, 2.5)
    ellipse(c, 0, 0, 15, 15)
    fill_stroke(c, "#ffffff", INK, 1.5)
    polyline(c, [(0, -10), (0, 0), (7, 4)])
    stroke(c, INK, 2.4)
    polyline(c, [(-10, 18), (-14, 24)])
    stroke(c, INK, 2.4)
    polyline(c, [(10, 18), (14, 24)])
    stroke(c, INK, 2.4)
    c.restore()
    for i in range(3):
        c.new_sub_path()
        c.arc(34, 38, 27 + i * 5, -0.5 + (i % 2) * 0.1, 0.5)
        stroke(c, "#e8455a", 2)


def warning_sign(c, pose):
    ph = pose["_ph"]
    s = 1 + 0.12 * max(0.0, wave(ph, 2))
    c.save()
    c.translate(160, 34)
    c.scale(s, s)
    polyline(c, [(0, -18), (18, 14), (-18, 14)])
    c.close_path()
    fill_stroke(c, "#ffc13b", INK, 2.5)
    rounded_rect(c, -2.2, -8, 4.4, 13, 2)
    c.set_source_rgb(*hex_rgb(INK))
    c.fill()
    ellipse(c, 0, 9, 2.4, 2.4)
    c.fill()
    c.restore()


def glow(c, pose, alpha):
    """The flow glow: a warm halo behind the pet and sparkles turning around it."""
    if alpha <= 0:
        return
    ph = pose.get("_ph", 0.0)
    strength = alpha * (0.85 + 0.15 * wave(ph, 2))
    c.push_group()
    for r, a in ((92, 0.18), (78, 0.22), (64, 0.28)):
        ellipse(c, 100, 112, r, r * 0.95)
        c.set_source_rgba(1.0, 0.82, 0.3, a)
        c.fill()
    c.pop_group_to_source()
    c.paint_with_alpha(strength)


def sparkles(c, pose, alpha):
    if alpha <= 0:
        return
    ph = pose.get("_ph", 0.0)
    for i in range(4):
        a = TAU * (ph / 4 + i / 4)
        x, y = 100 + 84 * math.cos(a), 108 + 76 * math.sin(a)
        star(c, x, y, 6 + 2 * wave(ph, 2, i / 4), alpha=alpha * (0.7 + 0.3 * wave(ph, 1, i / 4)))


def hi_bubble(c, pose):
    a = pose.get("_hi", 0.0)
    if a <= 0:
        return
    c.push_group()
    bubble(c, 128, 10, 54, 38, 142, 58)
    polyline(c, [(142, 20), (142, 38)])
    stroke(c, "#5b4bd6", 3.4)
    polyline(c, [(154, 20), (154, 38)])
    stroke(c, "#5b4bd6", 3.4)
    polyline(c, [(142, 29), (154, 29)])
    stroke(c, "#5b4bd6", 3.4)
    polyline(c, [(163, 27), (163, 38)])
    stroke(c, "#5b4bd6", 3.4)
    ellipse(c, 163, 21, 2, 2)
    c.set_source_rgb(*hex_rgb("#5b4bd6"))
    c.fill()
    polyline(c, [(171, 19), (171, 32)])
    stroke(c, "#e8455a", 3.4)
    ellipse(c, 171, 38, 2, 2)
    c.set_source_rgb(*hex_rgb("#e8455a"))
    c.fill()
    c.pop_group_to_source()
    c.paint_with_alpha(a)


# --- scenes -------------------------------------------------------------------------------------------

REST_L, REST_R = (76, 154), (124, 154)


def base_pose(ph):
    return {
        "_ph": ph,
        "sy": 1 + 0.018 * wave(ph),
        "sx": 1 - 0.008 * wave(ph),
        "blink": pulse(ph, 0.62, 0.06),
        "wag": wave(ph),
        "lhand": REST_L,
        "rhand": REST_R,
        "eyes": "open",
        "mouth": "smile",
    }


def scene_idle(ph):
    p = base_pose(ph)
    p["look"] = (0.4 * wave(ph), 0.0)
    return p, {}


def scene_coding(ph):
    p = base_pose(ph)
    tap_l, tap_r = max(0.0, wave(ph, 4)), max(0.0, wave(ph, 4, 0.5))
    p["lhand"] = (80, 160 - 5 * tap_l)
    p["rhand"] = (120, 160 - 5 * tap_r)
    p["look"] = (-0.5, -0.4)
    p["_keys"] = {(1, 2 + int(ph * 8) % 3), (0, 6 - int(ph * 8) % 4)}
    return p, {"back": [code_window], "front": [keyboard]}


def with_music(scene):
    def music_scene(ph):
        p, layers = scene(ph)
        p["tilt"] = p.get("tilt", 0.0) + 0.06 * wave(ph, 2)
        layers = {k: list(v) for k, v in layers.items()}
        layers.setdefault("head", []).append(headphones)
        layers.setdefault("air", []).append(music_notes)
        return p, layers
    return music_scene


def scene_idle_music(ph):
    p, layers = with_music(scene_idle)(ph)
    p["eyes"] = "happy"
    p["lean"] = 0.04 * wave(ph, 2)
    p["lhand"] = (74, 150 + 4 * wave(ph, 2))
    p["rhand"] = (126, 150 - 4 * wave(ph, 2))
    return p, layers


def scene_browsing(ph):
    p = base_pose(ph)
    p["look"] = (-0.7, -0.5)
    p["rhand"] = (130 + 3 * math.cos(TAU * ph), 164 + 2 * math.sin(TAU * ph))
    return p, {"back": [browser_window], "hands": [mouse_device]}


def scene_chat(ph):
    p = base_pose(ph)
    p["rhand"] = (128, 142 + 2 * wave(ph, 4))
    p["look"] = (0.6, 0.3)
    p["mouth"] = "smile"
    return p, {"hands": [chat_phone], "air": [chat_bubble]}


def scene_writing(ph):
    p = base_pose(ph)
    p["lhand"] = (72, 168)
    t = ph * 3 % 1.0
    line = min(2, int(ph * 3))
    p["rhand"] = (80 + 50 * t, 150 + line * 9 + 2 * wave(ph, 12))
    p["look"] = (0.2 * wave(ph, 3), 0.7)
    return p, {"front": [notepad], "hands": [pencil]}


def scene_reading(ph):
    p = base_pose(ph)
    p["lhand"] = (58, 150)
    p["rhand"] = (142, 150)
    p["look"] = (-0.6 + 1.2 * (ph * 2 % 1.0), 0.7)
    p["tilt"] = 0.05
    return p, {"front": [book]}


def scene_video_call(ph):
    p = base_pose(ph)
    p["rhand"] = (150 + 8 * wave(ph, 3), 96 - 4 * abs(wave(ph, 3)))
    p["mouth"] = "open"
    p["look"] = (-0.5, -0.3)
    return p, {"back": [camera]}


def scene_sleeping(ph):
    p = base_pose(ph)
    p["eyes"] = "closed"
    p["mouth"] = "flat"
    p["sy"] = 1 + 0.03 * wave(ph)
    p["tilt"] = 0.12
    p["head_dy"] = 4
    p["lhand"] = (84, 158)
    p["rhand"] = (116, 158)
    p["blink"] = 0
    return p, {"back": [moon], "air": [zzz]}


def scene_social(ph):
    p = base_pose(ph)
    p["lhand"] = (78, 140)
    p["eyes"] = "happy"
    p["mouth"] = "grin"
    p["rhand"] = (126, 150 + 3 * wave(ph, 2))
    return p, {"hands": [social_phone], "air": [social_bits]}


def scene_entertainment(ph):
    p = base_pose(ph)
    p["lhand"] = (74, 156)
    bite = pulse(ph, 0.5, 0.25)
    p["rhand"] = (126 - 6 * bite, 150 - 44 * bite)
    p["mouth"] = "open" if bite > 0.6 else "smile"
    p["look"] = (-0.6, -0.5)
    return p, {"back": [tv], "hands": [popcorn]}


def scene_email(ph):
    p = base_pose(ph)
    p["lhand"] = (70, 152)
    p["rhand"] = (130, 152)
    p["look"] = (0.0, 0.7)
    return p, {"front": [envelope], "air": [at_sign]}


def scene_browsing_tired(ph):
    p = base_pose(ph)
    yawn = pulse(ph, 0.55, 0.25)
    p["eyes"] = "closed" if yawn > 0.5 else "half"
    p["mouth"] = "yawn" if yawn > 0.3 else "flat"
    p["blink"] = 0
    p["sy"] = 1 + 0.02 * wave(ph) + 0.05 * yawn
    p["lhand"] = (76 - 8 * yawn, 154 - 80 * yawn)
    p["rhand"] = (124 + 8 * yawn, 154 - 80 * yawn)
    p["tilt"] = -0.1 * yawn
    return p, {"air": [tired_bits]}


def scene_break_stretching(ph):
    p = base_pose(ph)
    p["lean"] = 0.14 * wave(ph)
    p["eyes"] = "happy"
    p["mouth"] = "open"
    p["lhand"] = (86, 40)
    p["rhand"] = (114, 40)
    p["sy"] = 1.04 + 0.02 * wave(ph, 2)
    return p, {"air": [stretch_marks]}


def scene_break_pace(ph):
    p = base_pose(ph)
    p["x"] = 22 * wave(ph)
    p["step"] = wave(ph, 4)
    p["dy"] = -3 * abs(wave(ph, 4))
    p["lhand"] = (74 + 6 * wave(ph, 4), 150)
    p["rhand"] = (126 + 6 * wave(ph, 4), 150)
    p["look"] = (0.8 * math.cos(TAU * ph), 0.0)
    return p, {}


def scene_break_water(ph):
    p = base_pose(ph)
    sip = smooth(0.25, 0.45, ph) * (1 - smooth(0.7, 0.9, ph))
    p["_sip"] = sip
    p["rhand"] = (128 + 10 * sip, 152 - 64 * sip)
    p["eyes"] = "happy" if sip > 0.5 else "open"
    p["tilt"] = -0.08 * sip
    return p, {"hands": [water_glass], "air": [water_drops]}


def scene_dragging(ph):
    p = base_pose(ph)
    p["dy"] = -16
    p["lean"] = 0.1 * wave(ph, 2)
    p["eyes"] = "wide"
    p["mouth"] = "o"
    p["blink"] = 0
    p["lhand"] = (66, 98 + 6 * wave(ph, 4))
    p["rhand"] = (134, 98 - 6 * wave(ph, 4))
    p["step"] = wave(ph, 4)
    p["sy"] = 1.05
    return p, {"air": [motion_lines]}


def scene_overuse(ph):
    p = base_pose(ph)
    p["eyes"] = "wide"
    p["mouth"] = "frown"
    p["blink"] = 0
    p["rhand"] = (150, 112 + 3 * wave(ph, 4))
    p["head_dx"] = 2 * wave(ph, 4)
    p["look"] = (-0.6, -0.4)
    return p, {"back": [alarm], "air": [warning_sign]}


SCENES = {
    "idle": scene_idle,
    "coding": scene_coding,
    "coding-music": with_music(scene_coding),
    "browsing": scene_browsing,
    "chat": scene_chat,
    "writing": scene_writing,
    "writing-music": with_music(scene_writing),
    "reading": scene_reading,
    "reading-music": with_music(scene_reading),
    "video-call": scene_video_call,
    "idle-music": scene_idle_music,
    "sleeping": scene_sleeping,
    "social": scene_social,
    "entertainment": scene_entertainment,
    "email": scene_email,
    "browsing-tired": scene_browsing_tired,
    "break-stretching": scene_break_stretching,
    "break-pace": scene_break_pace,
    "break-water": scene_break_water,
    "dragging": scene_dragging,
    "overuse": scene_overuse,
}


# --- resting loops --------------------------------------------------------------------------------
# The idle and the sleeping pet rest: each pose holds a while and the motions go in a few held steps,
# so that these loops, which play far longer than any other, show a new picture only a couple of
# times a second (every new picture costs the pet window a repaint). A loop is a list of steps
# (milliseconds, phase, changes to the scene's pose at that phase); its first step is the scene at
# phase 0 unchanged, the picture every transition into or out of the loop starts or ends on.

def breath(depth, amount):
    """A breath drawn in to `amount` (0..1): the body swells by `depth` of its height."""
    return {"sy": 1 + depth * amount, "sx": 1 - depth * 0.45 * amount}


IDLE_BREATH = 0.024
IDLE_GLANCE = (-0.75, -0.15)


def idle_breath(amount):
    return breath(IDLE_BREATH, amount)


IDLE_REST = [
    (3400, 0.0, {}),
    # A breath: drawn in over two held steps, let out at once.
    (500, 0.0, idle_breath(0.5)),
    (1100, 0.0, idle_breath(1.0)),
    (2400, 0.0, {}),
    # A blink: the lids shut for a moment.
    (120, 0.0, {"blink": 1.0}),
    (2600, 0.0, {}),
    # A glance aside, at the screen, and back.
    (1800, 0.0, {"look": IDLE_GLANCE}),
    (2000, 0.0, {}),
    (500, 0.0, idle_breath(0.5)),
    (1100, 0.0, idle_breath(1.0)),
]

SLEEP_STEPS = 10
SLEEP_STEP_MS = 1000
SLEEP_BREATH = 0.03

# The "z"s rise one held step at a time; the sleeper breathes twice a loop, slowly.
SLEEP_REST = [
    (SLEEP_STEP_MS, k / SLEEP_STEPS, breath(SLEEP_BREATH, wave(k / SLEEP_STEPS, 2)))
    for k in range(SLEEP_STEPS)
]

RESTING = {"idle": IDLE_REST, "sleeping": SLEEP_REST}


# --- working loops --------------------------------------------------------------------------------
# The pet spends its person's working day in these loops, so they hold their poses too: a few key
# taps and a look at the screen, a pencil stroke a line, the eyes along the page, each a held
# picture. The steps are (milliseconds, phase) of the scene; the first is phase 0, where the
# transitions meet the loop, and the motions come out as they do in the scene, only in fewer
# pictures (a tap at the top of its wave, a stroke at its ends).

def taps(rest_ms, tap_ms, first, second):
    """Two bursts of taps on a four-beat wave: the phases of the taps, held `tap_ms` each, and a
    look at the screen of `rest_ms` before each burst."""
    return ([(rest_ms, 0.0)] + [(tap_ms, ph) for ph in first]
            + [(rest_ms, 0.5)] + [(tap_ms, ph) for ph in second])


CODING_STEPS = taps(1800, 200, (1 / 16, 3 / 16), (9 / 16, 11 / 16))
WRITING_STEPS = [(700, ph) for ph in (0.0, 0.15, 1 / 3, 1 / 3 + 0.15, 2 / 3, 2 / 3 + 0.15)]
READING_STEPS = [(700, ph) for ph in (0.0, 0.17, 0.34, 0.5, 0.67, 0.84)]

HELD = {
    "coding": CODING_STEPS,
    "coding-music": CODING_STEPS,
    "writing": WRITING_STEPS,
    "writing-music": WRITING_STEPS,
    "reading": READING_STEPS,
    "reading-music": READING_STEPS,
    "browsing": [(800, ph) for ph in (0.0, 0.25, 0.5, 0.75)],
    "chat": taps(1500, 250, (1 / 16, 3 / 16), (9 / 16, 11 / 16)),
    "email": [(1000, 0.0), (1000, 0.25), (1000, 0.5), (150, 0.62), (1000, 0.75)],
    "video-call": [(600, 0.0), (350, 1 / 12), (350, 3 / 12), (350, 5 / 12), (600, 0.5), (350, 7 / 12),
                   (350, 9 / 12), (350, 11 / 12)],
}


def held_steps(scene):
    """The loop of a working scene as (milliseconds, pose, layers) steps."""
    for ms, ph in HELD[scene]:
        pose, layers = SCENES[scene](ph)
        yield ms, pose, layers


def resting_steps(scene):
    """The loop of a resting scene as (milliseconds, pose, layers) steps."""
    for ms, ph, changes in RESTING[scene]:
        pose, layers = SCENES[scene](ph)
        pose.update(changes)
        yield ms, pose, layers

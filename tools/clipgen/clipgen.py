#!/usr/bin/python3
"""Draws the pets' clips and pictures.

    tools/clipgen/clipgen.py [--out resources] [--animal NAME]... [--clip NAME]... [--sheet FILE]

For every animal it writes videos/<animal>/<clip>.mov (PNG frames with alpha in a QuickTime file) for
every clip the pet page can ask for, and images/<picture>.png for the character picker; then one
contact sheet with a frame of every clip. Needs python3-cairo and pngquant; the output is the same from
run to run."""

import argparse
import io
import math
import multiprocessing
import os
import subprocess
import sys
import tempfile

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import animals as A  # noqa: E402
import clipnames  # noqa: E402
import quicktime  # noqa: E402
import scenes as S  # noqa: E402

SIZE = 160  # pixels per side of a clip frame; the pet window scales it up
FRAME_MS = 100  # how long each frame of a clip shows, except in the resting loops
LOOP_FRAMES = 12
TRANSITION_FRAMES = 5
INTO_FLOW_FRAMES = 8
HELLO_FRAMES = 16
HATCHING_FRAMES = 30
PICTURE_SIZE = 256
# At its default place the pet window reaches 40 of its 300 pixels past the screen's right and bottom
# edges, so a clip draws everything into the top-left part of its frame that stays on screen, with two
# window pixels to spare for the smoothing of the scale-up.
VISIBLE = 258 / 300

CROWN = {"alligator": (-8, -12, 30), "honey-badger": (-4, -6, 30), "capybara": (0, -6, 34),
         "lobster": (0, -4, 28)}


def new_frame(size, fit=1.0):
    """A frame of `size` pixels on which the drawing's 200 units of width and height fill the top-left
    `fit` of each side."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(surface)
    c.scale(size * fit / 200, size * fit / 200)
    # What reaches past the drawing's square stays cut off, as the frame's edge cuts it at fit 1.
    c.rectangle(0, 0, 200, 200)
    c.clip()
    return surface, c


def with_alpha(draw, alpha):
    def drawn(c, pose):
        if alpha <= 0.0:
            return
        if alpha >= 1.0:
            draw(c, pose)
            return
        c.push_group()
        draw(c, pose)
        c.pop_group_to_source()
        c.paint_with_alpha(alpha)
    return drawn


def paint(c, animal, pose, layers, glow):
    pose["_crown"] = CROWN[animal.name]
    S.glow(c, pose, glow)
    A.draw_pet(c, animal, pose, layers)
    S.sparkles(c, pose, glow)


def lerp(a, b, t):
    if isinstance(a, tuple):
        return tuple(lerp(x, y, t) for x, y in zip(a, b))
    return a + (b - a) * t


DEFAULTS = {"x": 0.0, "dy": 0.0, "sx": 1.0, "sy": 1.0, "lean": 0.0, "tilt": 0.0, "head_dx": 0.0,
            "head_dy": 0.0, "look": (0.0, 0.0), "step": 0.0, "wag": 0.0, "blink": 0.0, "_sip": 0.0}


def blend_poses(pa, pb, t):
    pose = {}
    for key in set(pa) | set(pb):
        a, b = pa.get(key, DEFAULTS.get(key)), pb.get(key, DEFAULTS.get(key))
        if isinstance(a, (int, float, tuple)) and isinstance(b, type(a)) and key != "_keys":
            pose[key] = lerp(a, b, t)
        else:
            pose[key] = (b if t >= 0.5 else a) if a is not None and b is not None else (a if b is None else b)
    return pose


def blend_layers(la, lb, ta, tb):
    layers = {}
    for key in set(la) | set(lb):
        layers[key] = [with_alpha(d, ta) for d in la.get(key, [])] + [with_alpha(d, tb) for d in lb.get(key, [])]
    return layers


def loop_frames(animal, scene, glow):
    if scene in S.RESTING and not glow:
        for ms, pose, layers in S.resting_steps(scene):
            yield (pose, layers, 0.0), ms
        return
    if scene in S.HELD:
        for ms, pose, layers in S.held_steps(scene):
            yield (pose, layers, 1.0 if glow else 0.0), ms
        return
    for k in range(LOOP_FRAMES):
        pose, layers = S.SCENES[scene](k / LOOP_FRAMES)
        yield (pose, layers, 1.0 if glow else 0.0), FRAME_MS


def transition_frames(animal, clip):
    if clip.start == clip.end and clip.glow != clip.end_glow:
        # Into flow: the scene goes on for one loop, a little faster, while the glow rises.
        for k in range(INTO_FLOW_FRAMES):
            pose, layers = S.SCENES[clip.start](k / INTO_FLOW_FRAMES)
            t = S.smooth(0.0, 1.0, k / (INTO_FLOW_FRAMES - 1))
            yield pose, layers, t if clip.end_glow else 1 - t
        return
    for k in range(TRANSITION_FRAMES):
        t = k / (TRANSITION_FRAMES - 1)
        pa, la = S.SCENES[clip.start](0.0)
        pb, lb = S.SCENES[clip.end](0.0)
        e = S.smooth(0.0, 1.0, t)
        pose = blend_poses(pa, pb, e)
        # A little hop carries the change, with a blink at its top.
        hop = math.sin(math.pi * t)
        pose["dy"] = pose.get("dy", 0.0) - 12 * hop
        pose["sy"] = pose.get("sy", 1.0) * (1 + 0.05 * hop)
        pose["blink"] = max(pose.get("blink", 0.0), max(0.0, 1 - abs(t - 0.5) * 5))
        layers = blend_layers(la, lb, 1 - S.smooth(0.1, 0.6, t), S.smooth(0.4, 0.9, t))
        glow = (1 - e) * (1.0 if clip.glow else 0.0) + e * (1.0 if clip.end_glow else 0.0)
        yield pose, layers, glow


def hello_frames(animal):
    for k in range(HELLO_FRAMES):
        t = k / (HELLO_FRAMES - 1)
        pose, layers = S.SCENES["idle"](0.0)
        env = S.smooth(0.0, 0.2, t) * (1 - S.smooth(0.8, 1.0, t))
        wave_x = 8 * math.sin(2 * math.pi * 3 * t)
        pose["rhand"] = lerp(S.REST_R, (150 + wave_x, 92), env)
        pose["eyes"] = "happy" if 0.25 < t < 0.75 else "open"
        pose["mouth"] = "open" if env > 0.5 else "smile"
        pose["dy"] = -6 * math.sin(math.pi * min(1.0, t * 2.5)) if t < 0.4 else 0.0
        pose["_hi"] = env
        layers = {"air": [S.hi_bubble]}
        yield pose, layers, 0.0


def hatching_frames(animal):
    """The egg wobbles, cracks, pops open and the pet climbs out."""
    for k in range(HATCHING_FRAMES):
        t = k / (HATCHING_FRAMES - 1)
        yield ("hatch", t)


def draw_egg_half(c, top, wobble, crack, open_):
    cx, cy, rx, ry = 100, 134, 44, 54
    c.save()
    c.translate(cx, cy + ry)
    c.rotate(wobble)
    c.translate(-cx, -(cy + ry))
    zig = [(cx - rx - 2, cy - 4)]
    for i in range(1, 9):
        zig.append((cx - rx + i * rx * 2 / 8, cy - 4 + (-7 if i % 2 else 4)))
    c.save()
    if top:
        c.translate(cx + 30 * open_, cy - 70 * open_)
        c.rotate(0.9 * open_)
        c.translate(-cx, -cy)
    # The shell clipped to its half.
    c.move_to(*zig[0])
    for p in zig[1:]:
        c.line_to(*p)
    if top:
        c.line_to(cx + rx + 4, cy - ry - 10)
        c.line_to(cx - rx - 4, cy - ry - 10)
    else:
        c.line_to(cx + rx + 4, cy + ry + 10)
        c.line_to(cx - rx - 4, cy + ry + 10)
    c.close_path()
    c.clip()
    A.ellipse(c, cx, cy, rx, ry)
    A.fill_stroke(c, "#fff4d6", "#8a7a4e")
    for sx, sy, r in ((-20, -30, 7), (18, -18, 9), (-14, 20, 8), (22, 28, 6), (0, -44, 5)):
        A.ellipse(c, cx + sx, cy + sy, r, r * 0.8)
        c.set_source_rgb(*A.hex_rgb("#9ed47e"))
        c.fill()
    c.restore()
    if crack > 0 and open_ <= 0:
        n = max(1, int(round(crack * (len(zig) - 1))))
        c.move_to(*zig[0])
        for p in zig[1:n + 1]:
            c.line_to(*p)
        S.stroke(c, "#8a7a4e", 2.4)
    c.restore()


def paint_hatching(c, animal, t):
    wobble = 0.14 * math.sin(2 * math.pi * 4 * t) * S.smooth(0.0, 0.15, t) * (1 - S.smooth(0.45, 0.55, t))
    crack = S.smooth(0.25, 0.5, t)
    open_ = S.smooth(0.55, 0.72, t)
    rise = S.smooth(0.6, 0.88, t)
    shell_fade = 1 - S.smooth(0.85, 1.0, t)
    if open_ > 0.3:
        # The pet grows out of the shell, standing on the spot where the egg stood.
        pose, layers = S.SCENES["idle"](0.0)
        pose["eyes"] = "happy" if t < 0.93 else "open"
        pose["mouth"] = "open" if 0.6 < t < 0.9 else "smile"
        pose["_crown"] = CROWN[animal.name]
        grow = 0.5 + 0.5 * rise
        c.save()
        c.translate(100, 186)
        c.scale(grow, grow)
        c.translate(-100, -186)
        A.draw_pet(c, animal, pose, {})
        c.restore()
        burst = S.pulse(t, 0.72, 0.12)
        if burst > 0:
            for i in range(6):
                a = 2 * math.pi * i / 6
                r = 60 + 30 * (t - 0.6)
                S.star(c, 100 + r * math.cos(a), 110 + r * 0.8 * math.sin(a), 7, alpha=burst)
    if shell_fade > 0:
        c.push_group()
        draw_egg_half(c, False, wobble, crack, open_)
        if open_ < 1:
            draw_egg_half(c, True, wobble, crack, open_)
        c.pop_group_to_source()
        c.paint_with_alpha(shell_fade)


def frames_for(animal, clip):
    """The clip's frames, each with how many milliseconds it shows."""
    if clip.loops:
        return list(loop_frames(animal, clip.start, clip.glow))
    if clip.kind == "hatching":
        frames = hatching_frames(animal)
    elif clip.kind == "hello":
        frames = hello_frames(animal)
    else:
        frames = transition_frames(animal, clip)
    return [(frame, FRAME_MS) for frame in frames]


def render(animal, frame, size, fit=1.0):
    surface, c = new_frame(size, fit)
    if frame[0] == "hatch":
        paint_hatching(c, animal, frame[1])
    else:
        pose, layers, glow = frame
        paint(c, animal, dict(pose), layers, glow)
    surface.flush()
    return surface


def quantize(pngs):
    """Reduces the frames to palettes with alpha (pngquant): a third of the size, edges kept smooth."""
    with tempfile.TemporaryDirectory() as tmp:
        names = []
        for i, png in enumerate(pngs):
            names.append(os.path.join(tmp, f"{i:03d}.png"))
            with open(names[-1], "wb") as f:
                f.write(png)
        # Exit status 99 means a frame could not be brought to the quality asked: it stays as it was.
        done = subprocess.run(["pngquant", "--quality", "40-85", "--nofs", "--speed", "8", "--strip",
                               "--force", "--ext", ".png", *names], capture_output=True)
        if done.returncode not in (0, 99):
            raise RuntimeError(done.stderr.decode())
        out = []
        for name in names:
            with open(name, "rb") as f:
                out.append(f.read())
        return out


def surface_png(surface):
    buf = io.BytesIO()
    surface.write_to_png(buf)
    return buf.getvalue()


def make_clip(job):
    """Draws one clip and writes it under each of its names (names that show the same thing, such as
    the transitions of "chatting" and "work-chat", get the same file)."""
    out, animal_name, names = job
    animal = A.ANIMALS[animal_name]
    clip = clipnames.all_clips()[names[0]]
    frames = frames_for(animal, clip)
    pngs = [surface_png(render(animal, f, SIZE, VISIBLE)) for f, _ in frames]
    data = quicktime.movie(list(zip(quantize(pngs), (ms for _, ms in frames))))
    for name in names:
        with open(os.path.join(out, "videos", animal_name, name + ".mov"), "wb") as f:
            f.write(data)
    return animal_name, names, pngs[len(pngs) // 2]


def make_picture(out, animal):
    pose, _ = S.SCENES["idle"](0.0)
    pose["blink"] = 0.0
    pose["look"] = (0.3, 0.0)
    surface = render(animal, (pose, {}, 0.0), PICTURE_SIZE)
    surface.write_to_png(os.path.join(out, "images", A.PICTURES[animal.name]))


def contact_sheet(path, thumbs):
    cell, label, cols = 80, 12, 20
    rows = []
    for animal_name in sorted({a for a, _, _ in thumbs}):
        mine = sorted((n, p) for a, n, p in thumbs if a == animal_name)
        rows.append(("title", animal_name))
        for i in range(0, len(mine), cols):
            rows.append(("clips", mine[i:i + cols]))
    height = sum(22 if kind == "title" else cell + label for kind, _ in rows)
    sheet = cairo.ImageSurface(cairo.FORMAT_RGB24, cols * cell, height)
    c = cairo.Context(sheet)
    c.set_source_rgb(0.93, 0.95, 0.97)
    c.paint()
    c.select_font_face("DejaVu Sans")
    y = 0
    for kind, content in rows:
        if kind == "title":
            c.set_source_rgb(0.1, 0.1, 0.2)
            c.set_font_size(16)
            c.move_to(6, y + 17)
            c.show_text(content)
            y += 22
            continue
        for i, (name, png) in enumerate(content):
            img = cairo.ImageSurface.create_from_png(io.BytesIO(png))
            c.save()
            c.translate(i * cell, y)
            c.scale(cell / img.get_width(), cell / img.get_height())
            c.set_source_surface(img)
            c.paint()
            c.restore()
            c.set_source_rgb(0.2, 0.2, 0.3)
            c.set_font_size(7)
            c.move_to(i * cell + 2, y + cell + 9)
            c.show_text(name[:22])
        y += cell + label
    sheet.write_to_png(path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(root, "resources"))
    parser.add_argument("--animal", action="append", choices=sorted(A.ANIMALS))
    parser.add_argument("--clip", action="append", help="only these clips (for trying out a drawing)")
    parser.add_argument("--sheet", default=os.path.join(here, "out", "contact-sheet.png"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()

    animals = args.animal or sorted(A.ANIMALS)
    clips = clipnames.all_clips()
    wanted = args.clip or sorted(clips)
    unknown = [n for n in wanted if n not in clips]
    if unknown:
        parser.error("no such clip: " + ", ".join(unknown))
    os.makedirs(os.path.join(args.out, "images"), exist_ok=True)
    for name in animals:
        os.makedirs(os.path.join(args.out, "videos", name), exist_ok=True)
        make_picture(args.out, A.ANIMALS[name])
    same = {}
    for name in wanted:
        c = clips[name]
        same.setdefault((c.kind, c.start, c.end, c.glow, c.end_glow), []).append(name)
    jobs = [(args.out, a, names) for a in animals for names in same.values()]
    with multiprocessing.Pool(args.jobs) as pool:
        done = pool.map(make_clip, jobs, chunksize=2)
    thumbs = [(a, name, png) for a, names, png in done for name in names]
    os.makedirs(os.path.dirname(os.path.abspath(args.sheet)), exist_ok=True)
    contact_sheet(args.sheet, thumbs)
    total = sum(os.path.getsize(os.path.join(dp, f)) for dp, _, fs in os.walk(args.out) for f in fs)
    print(f"{len(thumbs)} clips for {len(animals)} animals; {total / 1e6:.1f} MB under {args.out}; "
          f"contact sheet {args.sheet}")


if __name__ == "__main__":
    main()

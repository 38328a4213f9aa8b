import "../../support/fake-video.mjs";
import { test } from "node:test";
import assert from "node:assert/strict";
import { recordingCanvas } from "../../support/fake-canvas.mjs";
import { PetRenderer, fitWithEllipsis, formatClock, timedOverlayLook, wrapBubbleText } from "../../../src/pet/canvas-renderer.js";

function rig(name = "") {
    const { ctx, canvas } = recordingCanvas();
    return { ctx, renderer: new PetRenderer(canvas, { petName: () => name }) };
}

const near = (a, b) => Math.abs(a - b) < 1e-9;
// Bar pieces: everything filled on the bar's row.
const barFills = (ctx) => ctx.of("fill").filter((f) => f.y >= 240 && f.y <= 242 && f.h <= 8);
const dots = (ctx) => ctx.of("fill").filter((f) => f.style === "rgba(255, 255, 255, 0.3)");
const texts = (ctx) => ctx.of("fillText").map((t) => t.text);

test("construction needs a 2d context", () => {
    assert.throws(() => new PetRenderer({ getContext: () => null }), { message: "Failed to get 2d context" });
});

test("video frames are fitted and centred", () => {
    const cases = [
        [1920, 1080, { x: 0, y: 65.625, w: 300, h: 168.75 }],
        [600, 600, { x: 0, y: 0, w: 300, h: 300 }],
        [100, 200, { x: 75, y: 0, w: 150, h: 300 }],
    ];
    for (const [videoWidth, videoHeight, expected] of cases) {
        const { ctx, renderer } = rig();
        const video = { videoWidth, videoHeight };
        renderer.drawVideoFrame(video);
        const [{ image, x, y, w, h }] = ctx.of("drawImage");
        assert.equal(image, video);
        assert.deepEqual({ x, y, w, h }, expected);
    }
    const { ctx, renderer } = rig();
    renderer.drawVideoFrame({ videoWidth: 0, videoHeight: 0 });
    assert.equal(ctx.of("drawImage").length, 0, "no frame, nothing drawn");
});

test("power bar and timer", async (t) => {
    await t.test("299 s: white bar almost full, no timer", () => {
        const { ctx, renderer } = rig();
        renderer.drawOverlays(299, "browsing", 0);
        const [backing, track, fill] = barFills(ctx);
        assert.deepEqual([backing.x, backing.y, backing.w, backing.h, backing.style], [109, 241, 82, 8, "rgba(0, 0, 0, 0.4)"]);
        assert.deepEqual([track.x, track.y, track.w, track.h, track.style, track.alpha], [110, 242, 80, 6, "rgba(255, 255, 255, 0.2)", 0.35]);
        assert.equal(fill.style, "#ffffff");
        assert.equal(fill.alpha, 1);
        assert.equal(fill.w, 80, "whole pixels");
        assert.equal(dots(ctx).length, 0);
        assert.deepEqual(texts(ctx), []);
    });

    await t.test("300 s: next colour over a white track, one dot, 5:00", () => {
        const { ctx, renderer } = rig();
        renderer.drawOverlays(300, "browsing", 0);
        const [, track, fill] = barFills(ctx);
        assert.deepEqual([track.style, track.alpha], ["#ffffff", 0.35]);
        assert.deepEqual([fill.style, fill.w], ["#f0d060", 2]);
        assert.deepEqual(dots(ctx).map((d) => [d.x + 2, d.y + 2]), [[194, 245]]);
        const [timer] = ctx.of("fillText");
        assert.deepEqual([timer.text, timer.x, timer.y, timer.font, timer.align], ["5:00", 150, 245, "bold 13px monospace", "center"]);
        const pill = ctx.of("fill").find((f) => f.style === "rgba(0, 0, 0, 0.55)");
        assert.deepEqual([pill.x, pill.y, pill.w, pill.h], [150 - 38 / 2, 236, 26 + 12, 18]);
        assert.equal(ctx.textAlign, "start");
        assert.equal(ctx.textBaseline, "alphabetic");
    });

    await t.test("from 20 minutes on the last colour stays, with four dots", () => {
        for (const secs of [1500, 1650, 3700]) {
            const { ctx, renderer } = rig();
            renderer.drawOverlays(secs, "coding", 0, false, 0, true);
            const [, track, fill] = barFills(ctx);
            assert.deepEqual([track.style, fill.style], ["#9070c0", "#6840a0"], `${secs}`);
            assert.equal(fill.w, Math.max(2, Math.round(((secs % 300) / 300) * 80)));
            assert.equal(dots(ctx).length, 4);
        }
    });

    await t.test("pomodoro seconds take the place of the state's", () => {
        const { ctx, renderer } = rig();
        renderer.drawOverlays(10, "writing", 0, false, 0, true, false, 3665);
        assert.deepEqual(texts(ctx), ["61:05"]);
    });

    await t.test("untimed states show neither bar nor timer", () => {
        for (const state of ["idle", "idle-music", "sleeping", "music"]) {
            const { ctx, renderer } = rig();
            renderer.drawOverlays(900, state, 0, false, 0, false, false, 900);
            assert.deepEqual(ctx.ops, [], state);
        }
    });

    await t.test("equal looks are equal pictures, and the bar alone changes every few seconds", () => {
        const drawn = new Map();
        for (let secs = 0; secs < 1700; secs += 0.5) {
            const { ctx, renderer } = rig();
            renderer.drawOverlays(secs, "coding", 0, false, 0, true);
            const look = timedOverlayLook(secs);
            const ops = JSON.stringify(ctx.ops);
            if (drawn.has(look)) assert.equal(ops, drawn.get(look), `${secs} s looks like an earlier second`);
            drawn.set(look, ops);
        }
        const looks = new Set();
        for (let secs = 0; secs < 300; secs += 1) looks.add(timedOverlayLook(secs));
        assert.equal(looks.size, 79, "one look per pixel of the bar (at least two) in the first five minutes");
        assert.notEqual(timedOverlayLook(301), timedOverlayLook(302), "the timer counts every second");
    });

    await t.test("clock texts", () => {
        const cases = [[0, "0:00"], [59.9, "0:59"], [300, "5:00"], [1500, "25:00"], [3665, "61:05"], [-3, "0:00"]];
        for (const [secs, text] of cases) assert.equal(formatClock(secs), text);
    });
});

test("flow swirls", async (t) => {
    const swirlStrokes = (ctx) => ctx.of("stroke").filter((s) => s.style.startsWith("hsla("));
    const alphaOf = (style) => Number(/, ([\d.]+)\)$/.exec(style)[1]);

    await t.test("half strength at 630 s in coding, full from 660 s", () => {
        for (const [secs, strength] of [[630, 0.5], [660, 1], [900, 1]]) {
            const { ctx, renderer } = rig();
            renderer.drawOverlays(secs, "coding", 7);
            const strokes = swirlStrokes(ctx);
            assert.equal(strokes.length, 8);
            assert.ok(strokes.every((s) => s.points === 12));
            const c = 7 * 0.08;
            strokes.forEach((s, l) => assert.ok(near(alphaOf(s.style), (0.7 + Math.sin(c + 2 * l) * 0.2) * strength)));
            assert.equal(ctx.of("fill").filter((f) => f.style.startsWith("hsla(")).length, 16, "two head circles each");
        }
    });

    await t.test("not drawn with a flow clip, before 600 s, or outside the flow list", () => {
        const cases = [
            [630, "coding", true, undefined],
            [599, "coding", false, undefined],
            [630, "browsing", false, undefined],
            [630, "coding", false, ["writing"]],
        ];
        for (const [secs, state, flowClip, flowList] of cases) {
            const { ctx, renderer } = rig();
            renderer.drawOverlays(secs, state, 0, false, 0, flowClip, false, undefined, flowList);
            assert.equal(swirlStrokes(ctx).length, 0, `${state} ${secs}`);
        }
        const { ctx, renderer } = rig();
        renderer.drawOverlays(630, "browsing", 0, false, 0, false, false, undefined, ["browsing"]);
        assert.equal(swirlStrokes(ctx).length, 8, "a configured flow category swirls");
    });
});

test("pet name", async (t) => {
    await t.test("drawn in coding, shrunk to fit, never below 9 px", () => {
        const cases = [
            ["Snappy", 13], // 6 × 6.5 = 39 px at 13 px
            ["Sir Snapsalot", 13 * 72 / (13 * 6.5)],
            ["Bartholomew the Magnificent", 9],
        ];
        for (const [name, size] of cases) {
            const { ctx, renderer } = rig(name);
            renderer.drawOverlays(10, "coding-music", 0);
            const fill = ctx.of("fillText").find((f) => f.text === name);
            assert.ok(fill.transformed, "drawn in the tilted frame");
            assert.equal(fill.style, "#ffffff");
            const px = Number(/600 ([\d.]+)px/.exec(fill.font)[1]);
            assert.ok(near(px, size), `${name}: ${px}`);
            const outline = ctx.of("strokeText").find((s) => s.text === name);
            assert.ok(near(outline.width, 3.5 * (size / 13)));
            assert.equal(ctx.of("fillText").at(-1).transformed, true);
        }
    });

    await t.test("not drawn in other states, while a transition plays, or without a name", () => {
        const cases = [
            ["Snappy", "browsing", false],
            ["Snappy", "coding", true],
            ["", "coding", false],
        ];
        for (const [name, state, transition] of cases) {
            const { ctx, renderer } = rig(name);
            renderer.drawOverlays(10, state, 0, false, 0, false, transition);
            assert.deepEqual(texts(ctx), [], `${name} ${state} ${transition}`);
        }
    });
});

test("break overlay", () => {
    const { ctx, renderer } = rig("Snappy");
    renderer.drawOverlays(2000, "coding", 0, true, 245, false, false, 2000);
    assert.deepEqual(texts(ctx), ["Take a break!", "4:05"]);
    const caption = ctx.of("fillText")[0];
    assert.deepEqual([caption.x, caption.y, caption.style, caption.font], [150, 62, "#80d080", "bold 14px system-ui, sans-serif"]);
    const fill = ctx.of("fill").find((f) => f.style === "#e05050");
    assert.equal(fill.w, Math.round((55 / 300) * 80));
    assert.ok(ctx.of("fill").some((f) => f.style === "rgba(255, 80, 80, 0.2)"));
    assert.ok(ctx.of("fill").some((f) => f.style === "rgba(0, 0, 0, 0.75)"));
    assert.equal(dots(ctx).length, 0, "no power bar");
    assert.equal(ctx.of("stroke").length, 0, "no swirls");
});

test("speech bubble", async (t) => {
    // 6 px per character at 12 px.
    const measure = (s) => Array.from(s).length * 6;

    await t.test("wrapping", () => {
        const sixtyWords = Array.from({ length: 60 }, (_, i) => `word${i}`).join(" ");
        const lines = wrapBubbleText(sixtyWords, 240, 3, measure);
        assert.equal(lines.length, 3);
        assert.ok(lines[2].endsWith("…"));
        assert.ok(lines.every((l) => measure(l) <= 240));
        assert.equal(lines[0], "word0 word1 word2 word3 word4 word5");

        const cases = [
            ["", [""]],
            ["   ", [""]],
            ["  hello   there  ", ["hello there"]],
            ["x".repeat(50), ["x".repeat(39) + "…"]],
            ["🐊".repeat(50), ["🐊".repeat(39) + "…"]],
        ];
        for (const [text, expected] of cases) assert.deepEqual(wrapBubbleText(text, 240, 3, measure), expected, text);
        assert.equal(fitWithEllipsis("ab cd", 24, measure), "ab…", "trailing space goes before the ellipsis");
    });

    await t.test("drawn centred above the pet, inside the part of the window left on screen, wrapped once per text", () => {
        const { ctx, renderer } = rig();
        const text = "Morning! Let's make it a good one today and then some more words here";
        let measured = 0;
        const measureText = ctx.measureText.bind(ctx);
        ctx.measureText = (s) => ((measured += 1), measureText(s));
        renderer.drawSpeechBubble(text);
        const firstCount = measured;
        const lines = texts(ctx);
        assert.equal(lines.length, 2);
        const body = ctx.of("fill")[0];
        const width = Math.max(...lines.map(measure)) + 20;
        assert.deepEqual([body.style, body.x, body.y, body.w, body.h], ["rgba(0, 0, 0, 0.7)", 130 - width / 2, 24, width, 44]);
        const tail = ctx.of("fill")[1];
        assert.deepEqual([tail.x, tail.y, tail.w, tail.h], [124, 68, 12, 8]);
        assert.deepEqual(ctx.of("fillText").map((l) => [l.x, l.y, l.style]), [[130, 38, "#ffffff"], [130, 54, "#ffffff"]]);
        measured = 0;
        renderer.drawSpeechBubble(text);
        assert.equal(measured, lines.length, "a repaint measures only the lines");
        assert.ok(firstCount > lines.length);
    });

    await t.test("the widest bubbles stay clear of the 40 px that overhang the screen", () => {
        for (const text of ["x".repeat(80), Array.from({ length: 60 }, (_, i) => `word${i}`).join(" ")]) {
            const { ctx, renderer } = rig();
            renderer.drawSpeechBubble(text);
            const [body, tail] = ctx.of("fill");
            assert.equal(body.w, 260, text);
            for (const shape of [body, tail]) {
                assert.ok(shape.x >= 0 && shape.x + shape.w <= 260, `${text}: ${shape.x}..${shape.x + shape.w}`);
                assert.ok(shape.y + shape.h <= 260);
            }
        }
    });
});

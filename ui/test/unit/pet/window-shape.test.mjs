import { test } from "node:test";
import assert from "node:assert/strict";
import { KEPT_SHAPES, MAX_SHAPE_RECTS, OPAQUE_ALPHA, WindowShaper, opaqueRects } from "../../../src/pet/window-shape.js";

// A picture from rows of characters: "#" opaque, "+" half-transparent (just below the cut),
// "." transparent.
function picture(rows) {
    const width = rows[0].length;
    const rgba = new Uint8ClampedArray(width * rows.length * 4);
    rows.forEach((row, y) =>
        [...row].forEach((c, x) => {
            rgba[(y * width + x) * 4 + 3] = c === "#" ? 255 : c === "+" ? OPAQUE_ALPHA - 1 : 0;
        }),
    );
    return { rgba, width, height: rows.length };
}

test("opaque pixels become rectangles, carried down while the rows below match", () => {
    const cases = [
        ["nothing drawn", ["....", "...."], []],
        ["everything", ["##", "##"], [[0, 0, 2, 2]]],
        ["soft edge pixels are left out", ["+##+", "+##+"], [[1, 0, 2, 2]]],
        ["two runs in a row", ["#..#", "#..#"], [[0, 0, 1, 2], [3, 0, 1, 2]]],
        ["a run that widens starts a new rectangle", [".#..", "###.", "###."], [[1, 0, 1, 1], [0, 1, 3, 2]]],
        ["a run that comes back later is a new rectangle", ["#", ".", "#"], [[0, 0, 1, 1], [0, 2, 1, 1]]],
        ["a run at the row's end", ["..##"], [[2, 0, 2, 1]]],
    ];
    const sorted = (rects) => [...rects].sort((a, b) => a[1] - b[1] || a[0] - b[0]);
    for (const [name, rows, want] of cases) {
        const { rgba, width, height } = picture(rows);
        assert.deepEqual(sorted(opaqueRects(rgba, width, height)), sorted(want), name);
    }
});

test("the shaper sends a shape only when it changed, and stops while the screen composites", async () => {
    let rows = ["##..", "##.."];
    const canvas = {
        width: 4,
        height: 2,
        getContext: () => ({ getImageData: () => ({ data: picture(rows).rgba }) }),
    };
    const sent = [];
    let answer = true;
    let wanted = null;
    const shaper = new WindowShaper(canvas, {
        window: { setShape: async ({ rects }) => (sent.push(rects), answer) },
        listenTo: async (event, handler) => {
            assert.equal(event, "window-shape-wanted");
            wanted = handler;
        },
    });
    const settle = () => new Promise((r) => setImmediate(r));

    shaper.renew();
    shaper.renew();
    await settle();
    assert.deepEqual(sent, [[0, 0, 2, 2]], "the same picture is not sent twice");

    rows = ["..##", "..##"];
    answer = false; // a compositing manager came up
    shaper.renew();
    await settle();
    rows = ["#...", "#..."];
    shaper.renew();
    await settle();
    assert.equal(sent.length, 2, "no reading while the screen composites");

    // The compositing manager went away: the current picture is sent at once.
    answer = true;
    wanted();
    await settle();
    assert.deepEqual(sent.at(-1), [0, 0, 1, 2]);
});

test("a canvas that cannot be read keeps the whole window", async () => {
    const sent = [];
    const errors = [];
    const original = console.error;
    console.error = (...args) => errors.push(args.join(" "));
    try {
        const canvas = {
            width: 300,
            height: 300,
            getContext: () => ({
                getImageData: () => {
                    throw new Error("tainted");
                },
            }),
        };
        new WindowShaper(canvas, { window: { setShape: async ({ rects }) => (sent.push(rects), true) }, listenTo: async () => {} }).renew();
        await new Promise((r) => setImmediate(r));
    } finally {
        console.error = original;
    }
    assert.deepEqual(sent, [[0, 0, 300, 300]]);
    assert.match(errors[0], /canvas not readable/);
});

// A program that keeps parts by number as the real one does, and forgets them on demand.
function keepingWindow() {
    const window = {
        sent: [],
        known: new Map(),
        async setShape(shape) {
            window.sent.push(shape);
            for (const part of shape.parts ?? []) {
                if (!part.rects && !window.known.has(part.id)) throw new Error(`unknown shape: ${part.id}`);
            }
            for (const part of shape.parts ?? []) if (part.rects && part.id !== undefined) window.known.set(part.id, part.rects);
            return true;
        },
    };
    return window;
}

function quietErrors(t) {
    const errors = [];
    const original = console.error;
    console.error = (...args) => errors.push(args.join(" "));
    t.after(() => (console.error = original));
    return errors;
}

const settle = () => new Promise((r) => setImmediate(r));

test("a painting's shape is read once under its key and sent once, then named by its number", async (t) => {
    let rows = ["##..", "##.."];
    let reads = 0;
    const canvas = {
        width: 4,
        height: 2,
        getContext: () => ({
            getImageData: () => {
                reads += 1;
                return { data: picture(rows).rgba };
            },
        }),
    };
    const window = keepingWindow();
    const sent = window.sent;
    const shaper = new WindowShaper(canvas, { window, listenTo: async () => {} });
    const errors = quietErrors(t);
    const show = (newRows, key) => {
        rows = newRows;
        shaper.renew(key);
    };
    const a = ["##..", "##.."];
    const b = ["..##", "..##"];

    // A clip of three pictures, the third shaped like the first, going round three times.
    for (let round = 0; round < 3; round += 1) {
        show(a, "clip#0|");
        show(b, "clip#1|");
        show(a, "clip#2|");
    }
    assert.equal(reads, 3, "each picture read once");
    assert.deepEqual(sent.slice(0, 3), [
        { parts: [{ id: 1, rects: [0, 0, 2, 2] }] },
        { parts: [{ id: 2, rects: [2, 0, 2, 2] }] },
        { parts: [{ id: 1 }] },
    ], "a shape goes with its rectangles once; a picture of the same shape shares its number");
    assert.equal(sent.length, 7, "each change of shape is sent, and only a change");
    assert.ok(sent.slice(3).every((s) => s.parts.every((p) => !p.rects)), "known shapes are named");

    show(["####", "##.."], null);
    show(["####", "##.."], null);
    assert.equal(reads, 5, "a painting without a key is read every time");
    assert.deepEqual(sent.slice(7), [{ rects: [0, 0, 4, 1, 0, 1, 2, 1] }], "but an unchanged shape is not sent again");

    // The program forgot the shapes: the next shape goes with its rectangles.
    window.known.clear();
    show(b, "clip#1|");
    await settle();
    show(a, "clip#0|");
    await settle();
    assert.deepEqual(sent.slice(-2), [{ parts: [{ id: 2 }] }, { parts: [{ id: 1, rects: [0, 0, 2, 2] }] }]);
    assert.match(errors.join("\n"), /unknown shape: 2/);

    // Only so many shapes are kept: the oldest are read again.
    for (let i = 0; i < KEPT_SHAPES; i += 1) show(a, `other#${i}|`);
    const before = reads;
    show(b, "clip#1|");
    assert.equal(reads, before + 1);
    await settle();
});

test("a shape seen again under a new key keeps every other shape's number", async () => {
    let rows = [];
    const canvas = {
        width: 4,
        height: 3,
        getContext: () => ({ getImageData: () => ({ data: picture(rows).rgba }) }),
    };
    const window = keepingWindow();
    const shaper = new WindowShaper(canvas, { window, listenTo: async () => {} });
    // Under a pixel always shown, every pattern of eight pixels: as many distinct shapes as are kept.
    const patterns = Array.from({ length: KEPT_SHAPES }, (_, n) => {
        const bits = n.toString(2).padStart(8, "0").replaceAll("0", ".").replaceAll("1", "#");
        return ["#...", bits.slice(0, 4), bits.slice(4)];
    });
    patterns.forEach((p, n) => {
        rows = p;
        shaper.renew(`first#${n}|`);
    });
    const firstId = window.sent[0].parts[0].id;
    rows = patterns[5];
    shaper.renew("again#5|");
    rows = patterns[0];
    shaper.renew("again#0|");
    await settle();
    assert.deepEqual(window.sent.at(-1), { parts: [{ id: firstId }] }, "the oldest shape is still named by its number");
});

test("a picture under a ticking overlay: each part read once, the window's shape their union by number", async (t) => {
    quietErrors(t);
    // Parts are drawn alone on the shaper's own canvas; each "renderer" call paints rows there.
    let layerRows = null;
    let reads = 0;
    const layer = {
        width: 4,
        height: 2,
        getContext: () => ({
            getImageData: () => {
                reads += 1;
                return { data: picture(layerRows).rgba };
            },
        }),
    };
    const canvas = { width: 4, height: 2, ownerDocument: { createElement: () => layer } };
    const window = keepingWindow();
    const shaper = new WindowShaper(canvas, {
        window,
        listenTo: async () => {},
        renderer: () => ({ clear: () => (layerRows = ["....", "...."]) }),
    });
    const part = (key, rows) => ({ key, draw: () => (layerRows = rows) });
    const pictures = [part("clip#0", ["#...", "#..."]), part("clip#1", [".#..", ".#.."])];
    const clock = (second) => part(`clock|${second}`, ["...#", "...."]);

    // Ten seconds of a clock over a two-picture clip, four pictures a second.
    for (let second = 0; second < 10; second += 1) {
        for (let i = 0; i < 4; i += 1) shaper.renew([pictures[i % 2], clock(second)]);
    }
    await settle();
    assert.equal(reads, 2 + 10, "each picture once, the overlay once a second");
    const sent = window.sent;
    assert.deepEqual(sent[0], { parts: [{ id: 1, rects: [0, 0, 1, 2] }, { id: 2, rects: [3, 0, 1, 1] }] });
    assert.deepEqual(sent[1], { parts: [{ id: 3, rects: [1, 0, 1, 2] }, { id: 2 }] });
    assert.equal(sent.length, 40, "every new picture changes the shape");
    assert.ok(sent.slice(2).every((s) => s.parts.every((p) => !p.rects)), "an overlay of the same shape keeps its number");
    assert.deepEqual(window.known.get(2), [3, 0, 1, 1]);

    // A part that moves with every painting (no key) is read and sent each time, beside the named ones.
    shaper.renew([pictures[0], part(null, ["..#.", "...."])]);
    assert.deepEqual(sent.at(-1), { parts: [{ id: 1 }, { rects: [2, 0, 1, 1] }] });
});

test("a painting of more rectangles than the program takes keeps the whole window", async () => {
    // A checkerboard: every other pixel of every row opaque, each its own rectangle.
    const width = 64;
    const height = 40;
    const rgba = new Uint8ClampedArray(width * height * 4);
    for (let i = 0; i < width * height; i += 1) rgba[i * 4 + 3] = (i + Math.floor(i / width)) % 2 ? 255 : 0;
    assert.ok(opaqueRects(rgba, width, height).length > MAX_SHAPE_RECTS);
    const canvas = { width, height, getContext: () => ({ getImageData: () => ({ data: rgba }) }) };
    const sent = [];
    new WindowShaper(canvas, { window: { setShape: async ({ rects }) => (sent.push(rects), true) }, listenTo: async () => {} }).renew();
    await new Promise((r) => setImmediate(r));
    assert.deepEqual(sent, [[0, 0, width, height]]);
});

import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { changedBox, readFrameTable } from "../../../src/pet/frame-clip.js";

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47];
const videos = new URL("../../../../resources/videos/", import.meta.url);
const ANIMALS = ["alligator", "honey-badger", "capybara", "lobster"];

async function readClip(animal, name) {
    const bytes = await readFile(new URL(`${animal}/${name}.mov`, videos));
    return { bytes, frames: readFrameTable(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length)) };
}

// A box of `type` around `parts` (boxes or byte arrays).
function box(type, ...parts) {
    const body = parts.flatMap((p) => [...p]);
    const size = 8 + body.length;
    return Uint8Array.from([size >>> 24, (size >>> 16) & 255, (size >>> 8) & 255, size & 255, ...Buffer.from(type), ...body]);
}
const u32 = (...values) => values.flatMap((v) => [v >>> 24, (v >>> 16) & 255, (v >>> 8) & 255, v & 255]);
const full = (...values) => Uint8Array.from([0, 0, 0, 0, ...u32(...values)]);

// A movie of one video track: frames of the given sizes in chunks of `perChunk`, its mdat
// right after the header so that offsets are known; `co64` writes 64-bit chunk offsets. Every
// frame lasts `delta`, unless `times` gives the time-to-sample table's [count, delta] runs.
function movie(sizes, { perChunk = 1, co64 = false, timescale = 10, delta = 1, times = null, handler = "vide" } = {}) {
    const runs = times ?? [[sizes.length, delta]];
    const chunkSizes = [];
    for (let i = 0; i < sizes.length; i += perChunk) chunkSizes.push(sizes.slice(i, i + perChunk));
    const tables = (offsets) =>
        box(
            "moov",
            box(
                "trak",
                box(
                    "mdia",
                    box("mdhd", full(0, 0, timescale, runs.reduce((sum, [n, d]) => sum + n * d, 0), 0)),
                    box("hdlr", full(0), Buffer.from(handler), new Uint8Array(12)),
                    box(
                        "minf",
                        box(
                            "stbl",
                            box("stts", full(runs.length, ...runs.flat())),
                            box("stsc", full(1, 1, perChunk, 1)),
                            box("stsz", full(0, sizes.length, ...sizes)),
                            co64
                                ? box("co64", full(offsets.length, ...offsets.flatMap((o) => [0, o])))
                                : box("stco", full(offsets.length, ...offsets)),
                        ),
                    ),
                ),
            ),
        );
    const headerLength = tables(chunkSizes.map(() => 0)).length;
    const offsets = [];
    let at = headerLength + 8;
    for (const chunk of chunkSizes) {
        offsets.push(at);
        at += chunk.reduce((a, b) => a + b, 0);
    }
    const data = sizes.flatMap((size, i) => Array(size).fill(i + 1));
    const bytes = Uint8Array.from([...tables(offsets), ...box("mdat", data)]);
    return bytes.buffer;
}

test("frame tables", async (t) => {
    await t.test("generated clips: PNG frames, each shown for its own time", async () => {
        const clips = {};
        for (const name of ["social", "idle", "sleeping"]) {
            const { bytes, frames } = await readClip("alligator", name);
            for (const { offset, size } of frames) {
                assert.deepEqual([...bytes.subarray(offset, offset + 4)], PNG_SIGNATURE, name);
                assert.ok(size > 0 && offset + size <= bytes.length, name);
            }
            clips[name] = frames.map((f) => f.duration);
        }
        assert.deepEqual(clips.social, Array(12).fill(0.1));
        // The resting idle loop holds its pose for seconds and blinks in a fraction of one.
        assert.ok(Math.min(...clips.idle) < 0.2 && Math.max(...clips.idle) >= 1, `idle: ${clips.idle}`);
        assert.ok(clips.sleeping.every((d) => d > 0.1), `sleeping: ${clips.sleeping}`);
    });

    await t.test("the resting and working loops hold their poses: a few new pictures a second", async () => {
        const most = { idle: 1, sleeping: 2, coding: 2, "coding-music": 2, writing: 2, "writing-music": 2, reading: 2, browsing: 2, chat: 2 };
        const working = ["coding", "coding-music", "coding-flow", "writing", "writing-music", "reading", "reading-flow", "browsing", "chat", "email", "video-call"];
        for (const animal of ANIMALS) {
            for (const name of ["idle", "sleeping", ...working]) {
                const { frames } = await readClip(animal, name);
                const seconds = frames.reduce((sum, f) => sum + f.duration, 0);
                const limit = most[name] ?? 3;
                assert.ok(frames.length / seconds <= limit, `${animal}/${name}: ${frames.length} pictures in ${seconds} s`);
                assert.ok(frames.length >= 4, `${animal}/${name} still moves: ${frames.length} pictures`);
            }
        }
    });

    await t.test("frames of their own durations", () => {
        const frames = readFrameTable(movie([3, 4, 5, 6, 7, 8], { timescale: 1000, times: [[2, 100], [1, 1400], [3, 250]] }));
        assert.deepEqual(
            frames.map((f) => f.duration),
            [0.1, 0.1, 1.4, 0.25, 0.25, 0.25],
        );
    });

    await t.test("frames in shared chunks and 64-bit chunk offsets", () => {
        for (const options of [{ perChunk: 2 }, { perChunk: 3, co64: true }, { timescale: 600, delta: 50 }]) {
            const buffer = movie([3, 4, 5, 6, 7], options);
            const frames = readFrameTable(buffer);
            const view = new Uint8Array(buffer);
            assert.deepEqual(
                frames.map((f) => [f.size, view[f.offset], view[f.offset + f.size - 1]]),
                [3, 4, 5, 6, 7].map((size, i) => [size, i + 1, i + 1]),
                JSON.stringify(options),
            );
            const each = (options.delta ?? 1) / (options.timescale ?? 10);
            assert.ok(frames.every((f) => Math.abs(f.duration - each) < 1e-9));
        }
    });

    await t.test("files that are no clip are refused with a reason", () => {
        const good = new Uint8Array(movie([3, 4]));
        const cut = (n) => good.slice(0, n).buffer;
        const cases = [
            ["an empty file", new ArrayBuffer(0), /no movie box/],
            ["only a data box", box("mdat", [1, 2, 3]).buffer, /no movie box/],
            ["a sound track only", movie([3], { handler: "soun" }), /no video track/],
            ["a box larger than the file", cut(40), /runs past/],
            ["a file cut short", cut(good.length - 2), /runs past/],
            ["no data box after the tables", cut(good.length - 8 - 7), /past the end/],
            ["time scale 0", movie([3], { timescale: 0 }), /time scale 0/],
            ["frames of no length", movie([3, 4], { delta: 0 }), /no length/],
        ];
        for (const [what, buffer, reason] of cases) {
            assert.throws(() => readFrameTable(buffer), reason, what);
        }
    });
});

test("the part of a picture that changed is the bounding box of the pixels that differ", () => {
    // Pictures of rows of characters, four pixels wide: each character one pixel's colour.
    const picture = (...rows) => new Uint8ClampedArray([...rows.join("")].flatMap((c) => [c.charCodeAt(0), 0, 0, 255]));
    const none = { x: 0, y: 0, width: 0, height: 0 };
    const cases = [
        ["the same picture", ["abcd", "efgh"], ["abcd", "efgh"], none],
        ["one pixel", ["abcd", "efgh"], ["abcd", "eXgh"], { x: 1, y: 1, width: 1, height: 1 }],
        ["two far apart", ["abcd", "efgh", "ijkl"], ["Xbcd", "efgh", "ijkX"], { x: 0, y: 0, width: 4, height: 3 }],
        ["a run in a row", ["abcd", "efgh"], ["aXXd", "efgh"], { x: 1, y: 0, width: 2, height: 1 }],
        ["a column", ["abcd", "efgh", "ijkl"], ["abcd", "efgX", "ijkX"], { x: 3, y: 1, width: 1, height: 2 }],
    ];
    for (const [name, before, after, box] of cases) {
        assert.deepEqual(changedBox(picture(...before), picture(...after), 4), box, name);
    }
    // Only the alpha differs: still a change.
    const clear = picture("abcd");
    const faded = clear.slice();
    faded[11] = 0;
    assert.deepEqual(changedBox(clear, faded, 4), { x: 2, y: 0, width: 1, height: 1 });
    assert.equal(changedBox(picture("abcd"), picture("abcd", "efgh"), 4), null, "pictures of other sizes");
    assert.equal(changedBox(null, picture("abcd"), 4), null, "a picture that could not be read");
});

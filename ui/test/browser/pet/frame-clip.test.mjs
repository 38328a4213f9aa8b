// Frame clips in a browser: a generated clip loads, plays once or in a loop, seeks, shows each
// picture for its own time, and a missing or unreadable file ends in an error, as the clip player
// expects of a video element.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { startRig } from "../../support/browser.mjs";
import { readFrameTable } from "../../../src/pet/frame-clip.js";

const videos = new URL("../../../../resources/videos/alligator/", import.meta.url);

let rig;
let page;
before(async () => {
    rig = await startRig();
    page = await rig.open("?view=intent&payload=2%3A1500%3Acoding%3Afocus", { label: "ui-intent" });
    // "coding" stands for a clip of twelve pictures a tenth of a second each ("social" is one); the
    // resting "idle" holds its pictures for their own times, from a tenth of a second to more than a
    // second.
    const clips = {
        "coding.mov": await readFile(new URL("social.mov", videos)),
        "idle.mov": await readFile(new URL("idle.mov", videos)),
    };
    await page.route("**/clips/*", (route) => {
        const name = new URL(route.request().url()).pathname.split("/").pop();
        if (clips[name]) return route.fulfill({ status: 200, contentType: "video/quicktime", body: clips[name] });
        if (name === "garbage.mov") return route.fulfill({ status: 200, contentType: "video/quicktime", body: "not a movie at all" });
        return route.fulfill({ status: 404, body: "" });
    });
    await rig.exposeModules(page);
    // One clip per test, its events counted; `clipState` reads it back with its drawn corners.
    await page.evaluate(() => {
        globalThis.newClip = (src) => {
            const clip = __pages.createFrameClip();
            clip.events = [];
            clip.onended = () => clip.events.push("ended");
            clip.onerror = () => clip.events.push("error");
            clip.src = src;
            clip.load();
            globalThis.clip = clip;
        };
        globalThis.clipState = () => {
            const clip = globalThis.clip;
            const canvas = document.createElement("canvas");
            canvas.width = canvas.height = 160;
            const ctx = canvas.getContext("2d");
            let opaque = 0;
            if (clip.readyState >= 2) {
                ctx.drawImage(clip, 0, 0);
                const data = ctx.getImageData(0, 0, 160, 160).data;
                for (let i = 3; i < data.length; i += 4) if (data[i] === 255) opaque += 1;
            }
            return {
                readyState: clip.readyState,
                paused: clip.paused,
                time: Math.round(clip.currentTime * 100) / 100,
                duration: Math.round(clip.duration * 100) / 100,
                size: [clip.videoWidth, clip.videoHeight],
                error: clip.error?.code ?? null,
                events: clip.events,
                cornerClear: clip.readyState >= 2 && ctx.getImageData(0, 0, 1, 1).data[3] === 0,
                opaque: opaque > 0,
            };
        };
    });
});
after(() => rig?.close());

const state = () => page.evaluate(() => clipState());
const until = (condition) => page.waitForFunction(condition, null, { timeout: 5000 });

test("a generated clip plays like a video", async (t) => {
    await t.test("it loads to its first frame, paused", async () => {
        await page.evaluate(() => newClip("/clips/coding.mov"));
        await until(() => clip.readyState === 4);
        assert.deepEqual(await state(), {
            readyState: 4,
            paused: true,
            time: 0,
            duration: 1.2,
            size: [160, 160],
            error: null,
            events: [],
            cornerClear: true,
            opaque: true,
        });
    });

    await t.test("played once, it ends at its end and says so once", async () => {
        await page.evaluate(() => clip.play());
        await until(() => clip.events.length > 0);
        await page.waitForTimeout(300);
        const seen = await state();
        assert.deepEqual([seen.paused, seen.time, seen.events], [true, 1.2, ["ended"]]);
    });

    await t.test("played again, it starts over; looping, it never ends", async () => {
        await page.evaluate(() => {
            clip.loop = true;
            clip.play();
        });
        const times = [];
        for (let i = 0; i < 8; i += 1) {
            await page.waitForTimeout(250);
            times.push((await state()).time);
        }
        const seen = await state();
        assert.deepEqual([seen.paused, seen.events], [false, ["ended"]]);
        assert.ok(times.some((time, i) => i > 0 && time < times[i - 1]), `it went round: ${times}`);
        assert.ok(times.every((time) => time >= 0 && time <= 1.2));
    });

    await t.test("paused and set, it holds its place; the place is kept within the clip", async () => {
        const seen = await page.evaluate(async () => {
            clip.pause();
            clip.currentTime = 0.55;
            const first = clip.currentTime;
            await new Promise((resolve) => setTimeout(resolve, 300));
            const held = clip.currentTime;
            clip.currentTime = 99;
            const clamped = clip.currentTime;
            clip.currentTime = -3;
            return [first, held, clamped, clip.currentTime, clip.paused];
        });
        assert.deepEqual(seen, [0.55, 0.55, 1.2, 0, true]);
    });

    await t.test("emptied, it shows nothing and plays nothing", async () => {
        await page.evaluate(() => {
            clip.removeAttribute("src");
            clip.load();
        });
        const seen = await state();
        assert.deepEqual([seen.readyState, seen.size, seen.paused, seen.error], [0, [0, 0], true, null]);
    });
});

test("a clip whose pictures last their own times shows each for its time", async () => {
    // Where each picture of the idle clip starts, read from its file as the page reads it.
    const bytes = await readFile(new URL("idle.mov", videos));
    let start = 0;
    const starts = readFrameTable(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length)).map((f) => {
        start += f.duration;
        return start - f.duration;
    });
    await page.evaluate(() => newClip("/clips/idle.mov"));
    await until(() => clip.readyState === 4);
    await page.evaluate(() => {
        clip.loop = true;
        return clip.play();
    });
    // Playing, it decodes every picture; until then a seek shows the picture before.
    await page.waitForFunction(
        ([last, count]) => {
            clip.currentTime = last + 0.01;
            return clip.frameIndex === count - 1;
        },
        [starts.at(-1), starts.length],
        { timeout: 5000 },
    );
    const seen = await page.evaluate((starts) => {
        // Just after each picture's start, and just before the next one's.
        const at = (time) => {
            clip.currentTime = time;
            return clip.frameIndex;
        };
        return starts.map((time, i) => [at(time + 0.01), at((starts[i + 1] ?? clip.duration) - 0.01)]);
    }, starts);
    const duration = await page.evaluate(() => clip.duration);
    await page.evaluate(() => clip.pause());
    assert.ok(Math.abs(duration - start) < 1e-9, `duration ${duration}, pictures to ${start}`);
    assert.deepEqual(seen, starts.map((_, i) => [i, i]));
});

test("a paced clip shows its next picture only when stepped, each held for its time in whole steps", async () => {
    const bytes = await readFile(new URL("idle.mov", videos));
    const durations = readFrameTable(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length)).map((f) => f.duration);
    // Picture i stays on show for its time rounded to whole steps, at least one; then the loop starts over.
    const expected = [];
    for (let round = 0; round < 2; round += 1) {
        durations.forEach((d, i) => expected.push(...Array(Math.max(1, Math.round(d))).fill(i)));
    }
    await page.evaluate(() => newClip("/clips/idle.mov"));
    await until(() => clip.readyState === 4);
    await page.evaluate(() => {
        clip.loop = true;
        return clip.play();
    });
    // Playing, it decodes every picture; then it starts from its first, paced.
    await page.waitForFunction((last) => {
        clip.currentTime = last;
        return clip.frameIndex === 9;
    }, durations.slice(0, -1).reduce((a, b) => a + b, 0) + 0.01, { timeout: 5000 });
    // Just before its second picture's time, which passes while paced.
    await page.evaluate((at) => {
        clip.currentTime = at;
        clip.paced = true;
    }, durations[0] - 0.2);
    const unstepped = await page.evaluate(async () => {
        const before = [clip.frameIndex, clip.currentTime];
        await new Promise((resolve) => setTimeout(resolve, 600));
        return [before, [clip.frameIndex, clip.currentTime]];
    });
    assert.equal(unstepped[1][0], unstepped[0][0], "no new picture of its own while paced");
    assert.ok(unstepped[1][1] > unstepped[0][1] + 0.4, `its time runs on: ${unstepped}`);

    const shown = await page.evaluate((count) => {
        const seen = [clip.frameIndex];
        for (let i = 1; i < count; i += 1) {
            clip.stepPicture();
            seen.push(clip.frameIndex);
        }
        return seen;
    }, expected.length);
    assert.deepEqual(shown, expected);

    // Not paced any more, it shows the picture of its time again.
    const resumed = await page.evaluate(async () => {
        clip.paced = false;
        clip.currentTime = 3.5;
        return [clip.frameIndex, clip.stepPicture()];
    });
    await page.evaluate(() => clip.pause());
    assert.deepEqual(resumed, [1, false]);
});

test("clips that cannot play end in an error", async (t) => {
    for (const [what, src] of [
        ["a missing file", "/clips/missing.mov"],
        ["a file that is no movie", "/clips/garbage.mov"],
    ]) {
        await t.test(what, async () => {
            await page.evaluate((src) => newClip(src), src);
            await until(() => clip.events.length > 0);
            const rejected = await page.evaluate(() => clip.play().then(() => null, (e) => e.name));
            const seen = await state();
            assert.deepEqual([seen.events, seen.error, seen.readyState, rejected], [["error"], 4, 0, "NotSupportedError"]);
        });
    }

    await t.test("a load given up before the file came leaves no trace", async () => {
        await page.evaluate(() => {
            newClip("/clips/coding.mov");
            clip.src = "";
            clip.load();
        });
        await page.waitForTimeout(500);
        const seen = await state();
        assert.deepEqual([seen.readyState, seen.events, seen.error], [0, [], null]);
    });
});

// The pet's canvas in a browser, with real clips, clip player, renderer and frame loop: a playing
// clip is painted once per picture it shows, not once per animation frame (and the loop itself runs
// about once per picture), and a bubble or a drag is painted at once. The window's shape is read
// from the canvas once per distinct painting.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { startRig } from "../../support/browser.mjs";

const videos = new URL("../../../../resources/videos/alligator/", import.meta.url);

let rig;
let page;
before(async () => {
    rig = await startRig();
    page = await rig.open("?view=intent&payload=2%3A1500%3Aidle%3Afocus", { label: "ui-intent" });
    // The idle and coding clips hold their pictures, with a new one only now and then; a clip of
    // twelve pictures a tenth of a second each stands in for them, so that a second or so shows
    // pictures enough to count.
    const clips = {
        "idle.mov": await readFile(new URL("social.mov", videos)),
        "dragging.mov": await readFile(new URL("dragging.mov", videos)),
        "coding.mov": await readFile(new URL("social.mov", videos)),
    };
    await page.route("**/clips/*", (route) => {
        const body = clips[new URL(route.request().url()).pathname.split("/").pop()];
        if (body) return route.fulfill({ status: 200, contentType: "video/quicktime", body });
        return route.fulfill({ status: 404, body: "" });
    });
    await rig.exposeModules(page);
    // A pet canvas whose frames, paintings and clip pictures are counted.
    await page.evaluate(() => {
        const canvas = document.createElement("canvas");
        canvas.width = canvas.height = 300;
        document.body.append(canvas);
        // frames: the loop's animation frames; ticks: all animation frames of the page; reads and
        // shapes: the canvas read for the window's shape, and shapes sent; seconds: how many times
        // the clock drawn showed a new value.
        const counts = { frames: 0, ticks: 0, paints: 0, pictures: 0, reads: 0, shapes: 0, clocks: 0, seconds: 0, bubbles: [] };
        let lastShown = null;
        const renderer = new __pages.PetRenderer(canvas, { petName: () => "" });
        const drawTimer = renderer.drawTimer.bind(renderer);
        renderer.drawTimer = (secs) => {
            counts.clocks += 1;
            const shown = __pages.formatClock(secs);
            if (shown !== lastShown) counts.seconds += 1;
            lastShown = shown;
            drawTimer(secs);
        };
        const drawVideoFrame = renderer.drawVideoFrame.bind(renderer);
        renderer.drawVideoFrame = (video) => {
            counts.paints += 1;
            drawVideoFrame(video);
        };
        const drawSpeechBubble = renderer.drawSpeechBubble.bind(renderer);
        renderer.drawSpeechBubble = (text) => {
            counts.bubbles.push(text);
            drawSpeechBubble(text);
        };
        const video = new __pages.ClipPlayer({ videosBase: () => "/clips" });
        const controller = new __pages.PetController(canvas, {
            video,
            renderer,
            invoke: () => Promise.resolve(null),
            requestFrame: (cb) =>
                requestAnimationFrame((t) => {
                    counts.frames += 1;
                    cb(t);
                }),
        });
        const shaper = new __pages.WindowShaper(canvas, {
            window: { setShape: async () => ((counts.shapes += 1), true) },
            listenTo: async () => {},
            renderer: (layer) => new __pages.PetRenderer(layer, { petName: () => "" }),
        });
        const readRects = shaper.readRects.bind(shaper);
        shaper.readRects = (from) => {
            counts.reads += 1;
            return readRects(from);
        };
        controller.afterPaint = (parts) => shaper.renew(parts);
        // Counts the pictures of whichever clip plays, and notes which it showed.
        const seen = new Set();
        let watched = null;
        const watch = () => {
            counts.ticks += 1;
            const clip = video.activeVideo;
            if (clip && clip !== watched) {
                watched = clip;
                const onPicture = () => {
                    if (video.activeVideo !== clip) return;
                    counts.pictures += 1;
                    seen.add(`${clip.src}#${clip.frameIndex}`);
                    clip.requestVideoFrameCallback(onPicture);
                };
                clip.requestVideoFrameCallback(onPicture);
            }
            requestAnimationFrame(watch);
        };
        watch();
        controller.start();
        globalThis.pet = { controller, video, counts, seen, renderer, canvas };
    });
});
after(() => rig?.close());

const counts = () => page.evaluate(() => ({ ...pet.counts, bubbles: [...pet.counts.bubbles] }));
const until = (condition) => page.waitForFunction(condition, null, { timeout: 10000 });

test("the canvas is painted when what it shows changes, not on every animation frame", async (t) => {
    await until(() => pet.video.activeVideo?.readyState === 4 && !pet.video.activeVideo.paused && pet.counts.pictures > 2);

    await t.test("a playing clip: one painting per picture", async () => {
        const before = await counts();
        await page.waitForTimeout(1500);
        const after = await counts();
        const [frames, ticks, paints, pictures] = ["frames", "ticks", "paints", "pictures"].map((k) => after[k] - before[k]);
        assert.ok(pictures >= 5, `the clip went on: ${pictures} pictures`);
        assert.ok(Math.abs(paints - pictures) <= 1, `${paints} paintings for ${pictures} pictures`);
        assert.ok(frames <= pictures + 8, `the loop ran ${frames} times for ${pictures} pictures`);
        assert.ok(ticks > frames * 2, `the page had ${ticks} animation frames, the loop ${frames}`);
    });

    await t.test("a new picture repaints only what changed, and the canvas is as a whole painting leaves it", async () => {
        const result = await page.evaluate(async () => {
            const paintWithin = pet.renderer.paintWithin.bind(pet.renderer);
            let parts = 0;
            let whole = 0;
            pet.renderer.paintWithin = (area, draw) => {
                if (area) parts += 1;
                else whole += 1;
                paintWithin(area, draw);
            };
            await new Promise((resolve) => setTimeout(resolve, 1500));
            const clip = pet.video.activeVideo;
            clip.pause();
            await new Promise((resolve) => setTimeout(resolve, 100));
            const read = (canvas) => Array.from(canvas.getContext("2d").getImageData(0, 0, 300, 300).data);
            const shown = read(pet.canvas);
            const fresh = document.createElement("canvas");
            fresh.width = fresh.height = 300;
            new __pages.PetRenderer(fresh, { petName: () => "" }).paintWithin(null, (r) => r.drawVideoFrame(clip));
            const expected = read(fresh);
            const differing = shown.filter((v, i) => v !== expected[i]).length;
            pet.renderer.paintWithin = paintWithin;
            clip.play();
            return { parts, whole, differing };
        });
        assert.ok(result.parts >= 5 && result.whole <= 1, `${result.parts} partial paintings, ${result.whole} whole ones`);
        assert.equal(result.differing, 0, "the canvas differs from a whole painting of the same picture");
    });

    await t.test("the window's shape: read once per picture and overlay, sent when it changes", async () => {
        // The clip has twelve pictures: once each has shown (a picture still being decoded is
        // passed over the first time round), each one's shape is known.
        await until(() => pet.seen.size >= 12);
        await page.waitForTimeout(200);
        const before = await counts();
        await page.waitForTimeout(1500);
        const after = await counts();
        const [reads, shapes, pictures] = ["reads", "shapes", "pictures"].map((k) => after[k] - before[k]);
        assert.equal(reads, 0, `the canvas was read ${reads} times for ${pictures} known pictures`);
        assert.ok(shapes >= pictures / 2 && shapes <= pictures + 1, `${shapes} shapes sent for ${pictures} pictures`);

        // Under a bubble each picture is a new painting, read once; after it, the old ones are known.
        const bubble = await page.evaluate(async () => {
            const from = { ...pet.counts };
            pet.controller.showSpeechBubble("a bubble", 1000);
            await new Promise((resolve) => setTimeout(resolve, 1000));
            return { reads: pet.counts.reads - from.reads, pictures: pet.counts.pictures - from.pictures };
        });
        assert.ok(bubble.reads >= 1 && bubble.reads <= bubble.pictures + 1, `${bubble.reads} reads under the bubble for ${bubble.pictures} pictures`);
        await page.waitForTimeout(300);
        const settled = await counts();
        await page.waitForTimeout(1000);
        assert.equal((await counts()).reads, settled.reads, "the pictures without the bubble are known");
    });

    await t.test("a pomodoro's clock shown over a clip: the canvas is read once a second, not per picture, and repainted in part", async () => {
        // Coding, seven minutes into the pomodoro (its intent prompt already answered): the clock
        // shows and changes every second, over a clip of twelve pictures a second.
        await page.evaluate(async () => {
            const c = pet.controller;
            await c.setState("coding");
            c.intentPromptShown = true;
            c.sessionStartTime -= 420_000;
        });
        await until(() => pet.video.activeVideo?.src.endsWith("/coding.mov") && !pet.video.activeVideo.paused);
        await page.evaluate(() => {
            const clip = pet.video.activeVideo;
            pet.codingSeen = new Set();
            const onPicture = () => {
                pet.codingSeen.add(clip.frameIndex);
                clip.requestVideoFrameCallback(onPicture);
            };
            clip.requestVideoFrameCallback(onPicture);
        });
        await until(() => pet.codingSeen.size >= 12);
        await page.waitForTimeout(200);
        // Each partial painting is checked against a whole painting of the same picture and clock,
        // made next on the same canvas.
        await page.evaluate(() => {
            const paintWithin = pet.renderer.paintWithin.bind(pet.renderer);
            const read = () => pet.canvas.getContext("2d").getImageData(0, 0, 300, 300).data;
            // whole: whole paintings that showed a new clock value.
            pet.partial = { parts: 0, whole: 0, differing: 0 };
            pet.renderer.paintWithin = (area, draw) => {
                const seconds = pet.counts.seconds;
                paintWithin(area, draw);
                if (!area) {
                    if (pet.counts.seconds !== seconds) pet.partial.whole += 1;
                    return;
                }
                pet.partial.parts += 1;
                const shown = read();
                paintWithin(null, draw);
                const expected = read();
                for (let i = 0; i < shown.length; i += 1) {
                    const off = Math.abs(shown[i] - expected[i]);
                    if (off > 0) pet.partial.differing += 1;
                    if (off > (pet.partial.most ?? 0)) pet.partial.most = off;
                }
            };
            pet.restorePaint = () => (pet.renderer.paintWithin = paintWithin);
        });
        const before = await counts();
        await page.waitForTimeout(3000);
        const after = await counts();
        const partial = await page.evaluate(() => (pet.restorePaint(), pet.partial));
        const [reads, shapes, pictures, clocks, paints, seconds] = ["reads", "shapes", "pictures", "clocks", "paints", "seconds"].map(
            (k) => after[k] - before[k],
        );
        assert.ok(pictures >= 15, `the clip went on: ${pictures} pictures`);
        assert.ok(clocks >= paints - 1 && paints >= pictures - 1, `the clock was drawn on ${clocks} of ${paints} paintings`);
        // One reading of the overlay per value the clock showed (counted, not timed, as a slow
        // machine may fit more seconds in the wait); every picture's shape was known.
        assert.ok(seconds >= 2, `the clock went on: ${seconds} values`);
        assert.ok(reads <= seconds + 1, `the canvas was read ${reads} times for ${seconds} clock values and ${pictures} pictures`);
        assert.ok(shapes >= pictures / 2, `the shape still follows the pictures: ${shapes} sent for ${pictures}`);
        // A tick of the clock repaints the clock's strip and what the picture changed, not the
        // canvas (a picture passed over on a slow machine may still bring a whole painting).
        assert.ok(partial.whole <= 1, `${partial.whole} of ${seconds} ticks of the clock painted the whole canvas`);
        assert.ok(partial.parts >= 5, `${partial.parts} partial paintings for ${pictures} pictures`);
        assert.equal(partial.differing, 0, `a partial painting left the canvas other than a whole painting would (most ${partial.most})`);
        await page.evaluate(() => pet.controller.setState("idle"));
        await until(() => pet.video.activeVideo?.src.endsWith("/idle.mov"));
    });

    await t.test("a paused clip and nothing else: no painting at all", async () => {
        await page.evaluate(() => pet.video.activeVideo.pause());
        await page.waitForTimeout(100);
        const before = await counts();
        await page.waitForTimeout(500);
        assert.equal((await counts()).paints, before.paints);
    });

    await t.test("a bubble is painted at once", async () => {
        const painted = await page.evaluate(async () => {
            pet.controller.showSpeechBubble("hello there");
            // Two animation frames: the one already asked for and the next.
            await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
            return pet.counts.bubbles.at(-1);
        });
        assert.equal(painted, "hello there");
    });

    await t.test("a drag is painted as soon as its clip is ready", async () => {
        const before = await counts();
        await page.evaluate(() => pet.controller.startDragging());
        await until(() => pet.video.activeVideo?.src.endsWith("/dragging.mov") && pet.counts.pictures > 0);
        const shown = await page.evaluate(async (paints) => {
            await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
            return pet.counts.paints > paints;
        }, before.paints);
        assert.ok(shown, "the drag clip was painted");
    });
});

test("a frame clip calls its frame callbacks once per new picture, with the picture's time", async () => {
    const seen = await page.evaluate(async () => {
        const clip = __pages.createFrameClip();
        clip.src = "/clips/idle.mov";
        clip.load();
        await new Promise((resolve) => {
            const wait = () => (clip.readyState === 4 ? resolve() : setTimeout(wait, 10));
            wait();
        });
        const times = [];
        let cancelled = 0;
        const cancelledId = clip.requestVideoFrameCallback(() => (cancelled += 1));
        clip.cancelVideoFrameCallback(cancelledId);
        const onPicture = (now, metadata) => {
            times.push(metadata.mediaTime);
            if (times.length < 8) clip.requestVideoFrameCallback(onPicture);
        };
        clip.requestVideoFrameCallback(onPicture);
        clip.loop = true;
        await clip.play();
        await new Promise((resolve) => setTimeout(resolve, 1500));
        clip.pause();
        return { times, cancelled, duration: clip.duration };
    });
    assert.equal(seen.times.length, 8, "one call per request");
    assert.equal(seen.cancelled, 0, "a cancelled callback is never called");
    assert.ok(
        seen.times.every((time, i) => time >= 0 && time < seen.duration && (i === 0 || time !== seen.times[i - 1])),
        `each call a new picture: ${seen.times}`,
    );
});

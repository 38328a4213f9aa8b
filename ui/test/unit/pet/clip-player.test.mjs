import { FakeClips, settle } from "../../support/fake-video.mjs";
import { test } from "node:test";
import assert from "node:assert/strict";
import { ClipPlayer, MAX_CACHE, loopClipFor, tiredLoopFor, transitionChain } from "../../../src/pet/clip-player.js";
import { baseState, isFlowState, isTimedState } from "../../../src/pet/pet-states.js";

const BASE = "asset://localhost/res/videos/alligator";

function rig(clips) {
    const library = new FakeClips(clips);
    const player = new ClipPlayer({ videosBase: () => BASE, createVideo: () => library.create() });
    return { library, player };
}

const ready = (...names) => Object.fromEntries(names.map((n) => [n, "ready"]));

// Ends whatever one-shot clip plays and lets the player move on.
async function endCurrent(player) {
    player.activeVideo.end();
    await settle();
}

test("state classification and clip names", async (t) => {
    await t.test("base, timed and flow states", () => {
        const cases = [
            // state, base, timed, flow (default list), flow with ["browsing"]
            ["coding-music", "coding", true, true, false],
            ["idle-music", "idle", false, false, false],
            ["writing-music", "writing", true, true, false],
            ["reading", "reading", true, true, false],
            ["browsing", "browsing", true, false, true],
            ["music", "music", false, false, false],
            ["sleeping", "sleeping", false, false, false],
            ["idle", "idle", false, false, false],
        ];
        for (const [state, base, timed, flow, flowBrowsing] of cases) {
            assert.deepEqual(
                [baseState(state), isTimedState(state), isFlowState(state), isFlowState(state, ["browsing"])],
                [base, timed, flow, flowBrowsing],
                state,
            );
        }
        assert.equal(isFlowState("coding", []), false, "an empty list is a list");
    });

    await t.test("loops", () => {
        const cases = [
            ["chatting", "chat"],
            ["work-chat", "chat"],
            ["video-call", "video-call"],
            ["music", "idle"],
            ["coding-music", "coding-music"],
            ["browsing", "browsing"],
        ];
        for (const [state, loop] of cases) assert.equal(loopClipFor(state), loop, state);
    });

    await t.test("transition chains", () => {
        const cases = [
            ["coding", "coding", []],
            ["coding", "coding-music", ["coding-to-coding-music"]],
            ["idle-music", "idle", ["idle-music-to-idle"]],
            ["coding-music", "work-chat", ["coding-music-to-coding", "coding-to-work-chat"]],
            ["chatting", "writing-music", ["chatting-to-writing", "writing-to-writing-music"]],
            ["coding-music", "reading-music", ["coding-music-to-coding", "coding-to-reading", "reading-to-reading-music"]],
            ["browsing", "work-chat", ["browsing-to-work-chat"]],
            ["music", "idle", ["music-to-idle"]],
        ];
        for (const [from, to, chain] of cases) assert.deepEqual(transitionChain(from, to), chain, `${from} → ${to}`);
    });

    await t.test("tired loops", () => {
        const cases = [
            ["browsing-tired", "browsing-tired"],
            ["chatting-tired", "browsing-tired"],
            ["work-chat-tired", "browsing-tired"],
            ["coding-tired", null],
            ["toString", null],
        ];
        for (const [clip, loop] of cases) assert.equal(tiredLoopFor(clip), loop, clip);
    });
});

test("state changes play what exists of the chain, then the loop", async (t) => {
    const cases = [
        {
            name: "three-step chain, all ready",
            change: ["coding", "reading-music"],
            clips: ready("coding-to-reading", "reading-to-reading-music", "reading-music"),
            plays: ["coding-to-reading", "reading-to-reading-music"],
            loop: "reading-music",
        },
        {
            name: "first step missing",
            change: ["coding", "reading-music"],
            clips: { ...ready("reading-to-reading-music", "reading-music"), "coding-to-reading": "missing" },
            plays: ["reading-to-reading-music"],
            loop: "reading-music",
        },
        {
            name: "whole chain missing or loading",
            change: ["coding", "reading-music"],
            clips: { ...ready("reading-music"), "reading-to-reading-music": "loading" },
            plays: [],
            loop: "reading-music",
        },
        {
            name: "same state with its own clip",
            change: ["coding", "coding"],
            clips: ready("coding-to-coding", "coding"),
            plays: ["coding-to-coding"],
            loop: "coding",
        },
        {
            name: "same state without a clip",
            change: ["coding", "coding"],
            clips: ready("coding"),
            plays: [],
            loop: "coding",
        },
        {
            name: "loops through an alias",
            change: ["browsing", "work-chat"],
            clips: ready("browsing-to-work-chat", "chat"),
            plays: ["browsing-to-work-chat"],
            loop: "chat",
        },
        {
            name: "music loops idle",
            change: ["idle", "music"],
            clips: ready("idle"),
            plays: [],
            loop: "idle",
        },
    ];
    for (const c of cases) {
        await t.test(c.name, async () => {
            const { library, player } = rig(c.clips);
            player.onStateChange(...c.change);
            for (const clip of c.plays) {
                assert.equal(player.phase, "transition");
                assert.equal(player.activeVideo.name, clip);
                assert.equal(player.activeVideo.loop, false);
                await endCurrent(player);
            }
            assert.equal(player.phase, "loop");
            assert.equal(player.activeVideo.name, c.loop);
            assert.equal(player.activeVideo.loop, true);
            assert.deepEqual(library.played, [...c.plays, c.loop]);
        });
    }

    await t.test("no loop to play leaves the player idle until one can start", async () => {
        const { library, player } = rig({ coding: "loading" });
        player.onStateChange("idle", "coding");
        assert.equal(player.isPlaying, false);
        assert.equal(player.activeVideo, null);
        library.clips.coding = "ready";
        library.elementsOf("coding")[0].load();
        player.tryStartLoop("coding");
        assert.equal(player.activeVideo.name, "coding");
        player.tryStartLoop("browsing");
        assert.equal(player.activeVideo.name, "coding", "a playing clip is left alone");
    });

    await t.test("a refused start of a transition moves on, of a loop goes idle", async () => {
        const { library, player } = rig(ready("idle-to-coding", "coding"));
        library.rejectPlay.add("idle-to-coding");
        player.onStateChange("idle", "coding");
        await settle();
        assert.equal(player.activeVideo.name, "coding");
        library.rejectPlay.add("coding");
        player.stop();
        player.tryStartLoop("coding");
        await settle();
        assert.equal(player.isPlaying, false);
    });

    await t.test("an element that was stopped cannot move the player on", async () => {
        const { library, player } = rig(ready("idle-to-coding", "coding", "browsing"));
        player.onStateChange("idle", "coding");
        const transition = player.activeVideo;
        player.stop();
        player.tryStartLoop("browsing");
        transition.end();
        await settle();
        assert.equal(player.activeVideo.name, "browsing");
        assert.deepEqual(library.played, ["idle-to-coding", "browsing"]);
    });
});

test("the cache", async (t) => {
    await t.test("the 65th clip evicts the least recently used element that is neither playing nor saved", () => {
        const names = Array.from({ length: MAX_CACHE + 1 }, (_, i) => `clip-${i}`);
        const { player } = rig(ready(...names));
        player.tryStartLoop("clip-0");
        player.startDragLoop(); // clip-0 is saved for after the drag; "dragging" does not exist
        player.tryStartLoop("clip-1");
        player.preloadClips(names.slice(2, MAX_CACHE));
        assert.equal(player.cache.size, MAX_CACHE, "the missing drag clip takes no place");
        const evicted = player.cache.get("clip-2");
        player.preloadClips(["clip-64"]);
        assert.equal(player.cache.size, MAX_CACHE);
        assert.ok(player.cache.has("clip-0") && player.cache.has("clip-1"));
        assert.ok(!player.cache.has("clip-2"));
        assert.deepEqual([evicted.src, evicted.paused, evicted.loads], ["", true, 2]);
    });

    await t.test("a missing clip is never asked for again until invalidate", () => {
        const { library, player } = rig({ coding: "missing" });
        for (let i = 0; i < 5; i += 1) player.tryStartLoop("coding");
        player.preload("coding", null);
        assert.equal(library.elementsOf("coding").length, 1);
        assert.ok(player.failed.has("coding"));
        assert.ok(!player.cache.has("coding"));
        library.clips.coding = "ready";
        player.invalidate();
        player.tryStartLoop("coding");
        assert.equal(player.activeVideo.name, "coding");
        assert.equal(library.elementsOf("coding").length, 2);
    });

    await t.test("invalidate stops playback and empties every element", () => {
        const { library, player } = rig(ready("coding", "idle"));
        player.tryStartLoop("coding");
        player.preloadClips(["idle"]);
        player.invalidate();
        assert.equal(player.isPlaying, false);
        assert.equal(player.cache.size, 0);
        for (const v of library.made) assert.deepEqual([v.src, v.paused, v.onerror], ["", true, null]);
    });

    await t.test("addresses are the clip folder plus the clip's file", () => {
        const { library, player } = rig(ready("coding"));
        player.tryStartLoop("coding");
        assert.equal(library.made[0].src, `${BASE}/coding.mov`);
    });

    await t.test("preloading a state's neighbourhood", () => {
        const cases = [
            ["idle", null, ["idle", "idle-to-coding", "idle-to-writing"]],
            [
                "coding-music",
                null,
                [
                    "coding-music",
                    "coding-music-to-coding",
                    "coding-to-idle",
                    "coding-to-writing",
                    "coding-to-coding-music",
                    "coding-to-flow",
                    "coding-flow",
                    "coding-music-to-flow",
                    "coding-music-flow",
                    "coding-flow-to-coding-music-flow",
                    "coding-music-flow-to-coding-flow",
                ],
            ],
            ["coding-music", ["writing"], ["coding-music", "coding-music-to-coding", "coding-to-idle", "coding-to-writing", "coding-to-coding-music"]],
            ["chatting", ["chatting"], ["chat", "chatting-to-idle", "chatting-to-coding", "chatting-to-writing", "chatting-to-flow", "chatting-flow"]],
        ];
        for (const [state, flowList, names] of cases) {
            const library = new FakeClips();
            const everything = new Proxy({}, { get: () => "loading" });
            library.clips = everything;
            const player = new ClipPlayer({ videosBase: () => BASE, createVideo: () => library.create() });
            player.preload(state, flowList);
            assert.deepEqual([...player.cache.keys()].sort(), [...names].sort(), state);
        }
    });
});

test("reactions", async (t) => {
    await t.test("flow on a music variant falls back to the base's flow clips", async () => {
        const { library, player } = rig({ ...ready("coding-to-flow", "coding-flow"), "coding-music-flow": "missing" });
        player.onFlowTrigger("coding-music");
        assert.equal(player.phase, "flow-transition");
        assert.equal(player.activeVideo.name, "coding-to-flow");
        assert.ok(player.isFlowActive && player.isTransition);
        await endCurrent(player);
        assert.equal(player.phase, "flow-loop");
        assert.equal(player.activeVideo.name, "coding-flow");
        player.onFlowTrigger("coding-music");
        assert.deepEqual(library.played, ["coding-to-flow", "coding-flow"], "a playing flow clip is left alone");
    });

    await t.test("flow waits while no flow loop is ready", () => {
        const { player } = rig(ready("coding", "coding-to-flow"));
        player.tryStartLoop("coding");
        player.onFlowTrigger("coding");
        assert.equal(player.activeVideo.name, "coding");
        assert.equal(player.isFlowActive, false);
    });

    await t.test("a music variant's own flow clips come first", async () => {
        const { player } = rig(ready("coding-music-to-flow", "coding-music-flow", "coding-to-flow", "coding-flow"));
        player.onFlowTrigger("coding-music");
        assert.equal(player.activeVideo.name, "coding-music-to-flow");
        await endCurrent(player);
        assert.equal(player.activeVideo.name, "coding-music-flow");
    });

    await t.test("switching music on and off in flow", async () => {
        const { player } = rig(ready("coding-flow", "coding-flow-to-coding-music-flow", "coding-music-flow"));
        player.onFlowMusicToggle("coding", "coding-music");
        assert.equal(player.activeVideo.name, "coding-flow", "a target loop never loaded is not waited for");
        player.preload("coding-music", null);
        player.onFlowMusicToggle("coding", "coding-music");
        assert.equal(player.activeVideo.name, "coding-flow-to-coding-music-flow");
        await endCurrent(player);
        assert.equal(player.activeVideo.name, "coding-music-flow");
        assert.equal(player.phase, "flow-loop");
        // No clip back, and the target loop is the base's.
        player.onFlowMusicToggle("coding-music", "coding");
        assert.equal(player.activeVideo.name, "coding-flow");
        assert.equal(player.phase, "flow-loop");
    });

    await t.test("tired", async () => {
        const { library, player } = rig(ready("chat-to-tired", "browsing-tired"));
        player.onTiredTrigger("chatting", "coding-tired");
        assert.equal(player.isPlaying, false, "a clip without a tired loop does nothing");
        player.onTiredTrigger("chatting", "chatting-tired");
        assert.equal(player.activeVideo.name, "chat-to-tired");
        await endCurrent(player);
        assert.equal(player.activeVideo.name, "browsing-tired");
        assert.deepEqual(library.played, ["chat-to-tired", "browsing-tired"]);
    });

    await t.test("breaks walk to idle first", async () => {
        const { library, player } = rig(
            ready("coding-music-to-coding", "coding-to-idle", "idle-to-break-water", "break-water", "idle-to-break-pace", "break-pace"),
        );
        player.onBreakStart("coding-music", "break-water");
        for (let i = 0; i < 3; i += 1) await endCurrent(player);
        assert.equal(player.activeVideo.name, "break-water");
        assert.equal(player.phase, "loop");
        player.onBreakCycle("break-pace");
        await endCurrent(player);
        assert.equal(player.activeVideo.name, "break-pace");
        assert.deepEqual(library.played, [
            "coding-music-to-coding",
            "coding-to-idle",
            "idle-to-break-water",
            "break-water",
            "idle-to-break-pace",
            "break-pace",
        ]);
    });

    await t.test("overuse", () => {
        const { player } = rig(ready("coding", "overuse"));
        player.tryStartLoop("coding");
        player.tryStartOveruseLoop();
        assert.equal(player.activeVideo.name, "coding");
        player.onOveruseTrigger();
        assert.equal(player.activeVideo.name, "overuse");
        assert.equal(player.phase, "loop");
    });
});

test("dragging", async (t) => {
    await t.test("a loop resumes where it was paused", async () => {
        const { player } = rig(ready("coding", "dragging"));
        player.tryStartLoop("coding");
        const loop = player.activeVideo;
        loop.currentTime = 2.5;
        player.startDragLoop();
        assert.equal(player.activeVideo.name, "dragging");
        assert.equal(loop.paused, true);
        player.stopDragLoop();
        assert.equal(player.activeVideo, loop);
        assert.equal(player.phase, "loop");
        assert.equal(loop.currentTime, 2.5);
        assert.equal(loop.paused, false);
        assert.equal(player.dragSaved, null);
    });

    await t.test("a transition does not resume; the player goes idle", async () => {
        const { library, player } = rig(ready("idle-to-coding", "coding", "dragging"));
        player.onStateChange("idle", "coding");
        const transition = player.activeVideo;
        player.startDragLoop();
        transition.end();
        await settle();
        assert.equal(player.activeVideo.name, "dragging", "the paused transition's end is ignored");
        player.stopDragLoop();
        assert.equal(player.isPlaying, false);
        player.tryStartLoop("coding");
        assert.equal(player.activeVideo.name, "coding");
        assert.deepEqual(library.played, ["idle-to-coding", "dragging", "coding"]);
    });

    await t.test("a discarded saved loop is not resumed", () => {
        const { player } = rig(ready("coding", "dragging"));
        player.tryStartLoop("coding");
        player.startDragLoop();
        player.discardDragSaved();
        player.stopDragLoop();
        assert.equal(player.isPlaying, false);
    });

    await t.test("a refused resume goes idle", async () => {
        const { library, player } = rig(ready("coding", "dragging"));
        player.tryStartLoop("coding");
        player.startDragLoop();
        library.rejectPlay.add("coding");
        player.stopDragLoop();
        await settle();
        assert.equal(player.isPlaying, false);
    });
});

test("intro and hatching", async (t) => {
    await t.test("the intro waits for hello, plays it once and goes idle", async () => {
        const { library, player } = rig({ hello: "loading" });
        player.preloadIntro();
        player.startIntro();
        assert.equal(player.isIntroPending, true);
        assert.equal(player.isPlaying, false);
        library.clips.hello = "ready";
        library.elementsOf("hello")[0].load();
        player.tryStartIntro();
        assert.equal(player.isIntroPending, false);
        assert.equal(player.activeVideo.name, "hello");
        assert.equal(player.isTransition, true);
        await endCurrent(player);
        assert.equal(player.isPlaying, false);
        player.tryStartIntro();
        assert.deepEqual(library.played, ["hello"]);
    });

    await t.test("hatching calls done when it ends, fails to start, or is not ready", async () => {
        const outcomes = [];
        for (const [kind, reject] of [["ready", false], ["ready", true], ["loading", false]]) {
            const { library, player } = rig({ hatching: kind });
            if (reject) library.rejectPlay.add("hatching");
            let done = 0;
            player.startHatching(() => (done += 1));
            const before = done;
            if (player.isPlaying) await endCurrent(player);
            await settle();
            outcomes.push([before, done, player.isPlaying]);
        }
        assert.deepEqual(outcomes, [
            [0, 1, false],
            [0, 1, false],
            [1, 1, false],
        ]);
    });
});

test("stall watchdog", async (t) => {
    await t.test("a stuck loop is reloaded once, then abandoned; progress resets it", async (t) => {
        const warn = t.mock.method(console, "warn", () => {});
        const { player } = rig(ready("coding"));
        player.tryStartLoop("coding");
        const video = player.activeVideo;
        video.currentTime = 1.234;
        player.pumpWatchdog(1000);
        player.pumpWatchdog(2500); // 1,500 ms: not yet
        assert.equal(warn.mock.callCount(), 0);
        player.pumpWatchdog(2600);
        assert.deepEqual(warn.mock.calls.map((c) => c.arguments[0]), [
            "[video] stalled at 1.23s for 1600ms — reloading element",
        ]);
        assert.equal(video.loads, 2);
        player.pumpWatchdog(3000); // takes the position after the reload
        player.pumpWatchdog(5600);
        assert.equal(player.isPlaying, true);
        player.pumpWatchdog(5700);
        assert.equal(warn.mock.calls[1].arguments[0], "[video] recovery failed after 3100ms — dropping to idle");
        assert.equal(player.isPlaying, false);
        player.tryStartLoop("coding");
        assert.equal(player.activeVideo, video, "the next frame starts the loop anew");
    });

    await t.test("moving forward or looping back is progress", (t) => {
        const warn = t.mock.method(console, "warn", () => {});
        const { player } = rig(ready("coding"));
        player.tryStartLoop("coding");
        const video = player.activeVideo;
        const frames = [
            [0, 0.5],
            [1400, 1.9],
            [2800, 0.1], // the loop started over
            [4200, 1.5],
            [5600, 1.505], // within 0.01 s: standing still since 4,200
        ];
        for (const [now, position] of frames) {
            video.currentTime = position;
            player.pumpWatchdog(now);
        }
        assert.equal(warn.mock.callCount(), 0);
        player.pumpWatchdog(5800);
        assert.equal(warn.mock.callCount(), 1);
    });

    await t.test("a paused or idle player is not watched", (t) => {
        const warn = t.mock.method(console, "warn", () => {});
        const { player } = rig(ready("coding"));
        player.pumpWatchdog(0);
        player.pumpWatchdog(10000);
        player.tryStartLoop("coding");
        player.activeVideo.pause();
        player.pumpWatchdog(20000);
        player.pumpWatchdog(30000);
        assert.equal(warn.mock.callCount(), 0);
        assert.equal(player.watchdogVideo, null);
    });
});

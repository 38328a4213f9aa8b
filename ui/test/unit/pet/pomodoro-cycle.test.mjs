import { test } from "node:test";
import assert from "node:assert/strict";

import { makeRig, WALL_START } from "../../support/pet-fakes.mjs";
import { FakeClips } from "../../support/fake-video.mjs";
import { ClipPlayer } from "../../../src/pet/clip-player.js";
import { breakClipFor, intentPromptKind, INTENT_TEXTS, CELEBRATION_TEXTS } from "../../../src/pet/pomodoro-cycle.js";

const approx = (actual, expected, label) => assert.ok(Math.abs(actual - expected) < 1e-6, `${label}: ${actual} ≠ ${expected}`);

test("break clips: one per third of the break, rotated by one place per pomodoro", () => {
    const cases = [
        // pomodoros before, seconds into the break, clip
        [0, 0, "break-stretching"],
        [0, 99.9, "break-stretching"],
        [0, 100, "break-pace"],
        [0, 250, "break-water"],
        [0, 299, "break-water"],
        [1, 0, "break-pace"],
        [1, 150, "break-water"],
        [1, 200, "break-stretching"],
        [2, 0, "break-water"],
        [2, 100, "break-stretching"],
        [5, 200, "break-pace"],
    ];
    for (const [count, secs, clip] of cases) assert.equal(breakClipFor(count, secs), clip, `${count} @ ${secs}`);
});

test("intent prompt kind", () => {
    const cases = [
        ["coding", undefined, undefined, "focus"],
        ["reading-music", undefined, undefined, "focus"],
        ["email", undefined, undefined, "focus"],
        ["video-call", undefined, undefined, "focus"],
        ["browsing", undefined, undefined, "distract"],
        ["social", undefined, undefined, "distract"],
        ["work-chat", undefined, undefined, "distract"],
        ["browsing", ["browsing"], undefined, "focus"],
        ["email", ["coding"], ["email"], "distract"],
        ["coding", ["writing"], ["coding"], "distract"],
        ["coding", ["writing"], [], "focus"],
    ];
    for (const [state, flow, tired, kind] of cases) {
        assert.equal(intentPromptKind(state, flow, tired), kind, `${state} ${JSON.stringify(flow)} ${JSON.stringify(tired)}`);
    }
});

test("a pomodoro across coding and writing ends in a recorded break with three clips", async () => {
    const rig = await makeRig({ pomodoroCount: 2 });
    assert.deepEqual(rig.sent("get_todays_pomodoro_count"), [undefined]);
    await rig.ctl.setState("coding");
    rig.advance(1_000_000);
    await rig.ctl.setState("writing");
    rig.advance(499_000);
    assert.equal(rig.ctl.isOnBreak, false);
    rig.advance(1000);
    assert.equal(rig.ctl.isOnBreak, true);

    assert.deepEqual(rig.sent("record_pomodoro"), [
        {
            startTs: new Date(rig.clock.wall - 1_500_000).toISOString(),
            durationSecs: 1500,
            primaryState: "writing",
            pomodoroNumber: 3,
            focusMode: "normal",
        },
    ]);
    assert.match(rig.sent("record_pomodoro")[0].startTs, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    assert.deepEqual(rig.sent("record_break_start"), [{ pomodoroNumber: 3, preBreakState: "writing" }]);
    assert.deepEqual(rig.video.called("onBreakStart"), [["writing", "break-water"]]);

    const bubbles = rig.renderer.called("drawSpeechBubble").length;
    rig.advance(100_000);
    rig.advance(100_000);
    assert.deepEqual(rig.video.called("onBreakCycle"), [["break-stretching"], ["break-pace"]]);
    const overlays = rig.renderer.called("drawOverlays").at(-1);
    assert.equal(overlays[3], true, "break overlay");
    approx(overlays[4], 100, "seconds left");
    assert.equal(rig.renderer.called("drawSpeechBubble").length, bubbles, "no bubble during a break");

    // A state reported during the break is the one that comes back, without a transition.
    await rig.ctl.setState("browsing");
    assert.equal(rig.ctl.currentState, "writing");
    rig.video.clearCalls();
    rig.advance(100_000);
    assert.equal(rig.ctl.isOnBreak, false);
    assert.deepEqual(rig.sent("record_break_end"), [{ pomodoroNumber: 3, durationSecs: 300 }]);
    assert.equal(rig.ctl.pomodoroCount, 3);
    assert.equal(rig.ctl.currentState, "browsing");
    assert.deepEqual(rig.video.called("onStateChange"), []);
    assert.deepEqual(rig.video.called("preload")[0], ["browsing", undefined]);
    approx(rig.pomodoroSecs(), 0, "a fresh pomodoro");
    assert.equal(rig.ctl.sessionActive, true);
});

test("a break's clock and picture run on while its clips are late or missing", async (t) => {
    // A break reached from a state whose break clips were never loaded: the first is still
    // loading when the break starts, the transitions are missing.
    const cases = [
        // clips ready at the start, stand-in expected while the break clip loads
        [["coding", "idle"], "idle"],
        [["coding"], "coding"],
        [[], null],
    ];
    for (const [readyNames, standIn] of cases) {
        await t.test(standIn ?? "nothing ready", async () => {
            const library = new FakeClips({
                ...Object.fromEntries(readyNames.map((n) => [n, "ready"])),
                "break-stretching": "loading",
            });
            const video = new ClipPlayer({ videosBase: () => "clips", createVideo: () => library.create() });
            const rig = await makeRig({ video });
            await rig.ctl.setState("coding");
            rig.advance(1_500_000);
            assert.equal(rig.ctl.isOnBreak, true);
            const countdown = () => rig.renderer.called("drawOverlays").at(-1)?.slice(3, 5);
            const pictures = () => rig.renderer.called("drawVideoFrame").length;

            rig.advance(2000);
            assert.deepEqual(countdown(), [true, 298]);
            assert.equal(video.activeVideo?.name ?? null, standIn);
            const drawn = pictures();
            rig.advance(1000);
            assert.deepEqual(countdown(), [true, 297], "the countdown is drawn every second");
            assert.equal(pictures(), standIn ? drawn + 1 : 0);

            // The clip arrives: it takes over on the next frame.
            for (const v of library.elementsOf("break-stretching")) v.readyState = 4;
            rig.step(16);
            assert.equal(video.activeVideo.name, "break-stretching");
            rig.advance(297_000);
            assert.equal(rig.ctl.isOnBreak, false);
        });
    }
});

test("the next pomodoro carries the next number and rotates the break clips", async () => {
    const rig = await makeRig({ pomodoroCount: new Error("no day log") });
    await rig.ctl.setState("coding");
    rig.advance(1_500_000 + 300_000);
    rig.advance(1_500_000);
    assert.deepEqual(rig.sent("record_pomodoro").map((a) => a.pomodoroNumber), [1, 2]);
    assert.deepEqual(rig.sent("record_break_start").map((a) => a.pomodoroNumber), [1, 2]);
    assert.deepEqual(rig.video.called("onBreakStart"), [["coding", "break-stretching"], ["coding", "break-pace"]]);
});

test("pomodoro numbers start over after local midnight, above what the new day holds", async (t) => {
    const cases = [
        // local start time, answers of the day's count, numbers recorded
        ["midnight within a pomodoro", [23, 50], [2, 0], [1, 2]],
        ["midnight at the end of a break", [23, 30], [2, 3], [3, 4]],
    ];
    for (const [name, [hour, minute], answers, numbers] of cases) {
        await t.test(name, async () => {
            const asks = [...answers];
            const rig = await makeRig({ wall: new Date(2026, 11, 17, hour, minute).getTime(), pomodoroCount: () => asks.shift() });
            await rig.ctl.setState("coding");
            for (let i = 0; i < numbers.length; i += 1) {
                rig.advance(1_500_000);
                rig.advance(300_000);
                // A frame after the break, then the count of the new day arrives.
                rig.step(1000);
                await new Promise((resolve) => setImmediate(resolve));
            }
            assert.deepEqual(rig.sent("record_pomodoro").map((a) => a.pomodoroNumber), numbers);
            assert.equal(rig.sent("get_todays_pomodoro_count").length, 2, "asked once more, at the new day");
        });
    }
});

test("a hidden pet keeps real time: its pomodoro, intent prompt and break end at their own instants", async (t) => {
    const cases = [
        // the hidden page's timers: on time, or held back by the browser (a hidden page's timers
        // may be throttled) so that the turns come late
        ["timers on time", 300, (rig, ms) => rig.advance(ms)],
        ["timers late", 350, (rig, ms) => {
            rig.idle(ms - 7000);
            rig.step(7000);
        }],
    ];
    for (const [name, promptSecs, pass] of cases) {
        await t.test(name, async () => {
            const rig = await makeRig();
            const prompts = [];
            rig.ctl.setIntentPromptCallback((...args) => prompts.push(args));
            await rig.ctl.setState("coding");
            rig.advance(100_000);
            rig.setHidden(true);
            const painted = rig.renderer.calls.length;

            pass(rig, 250_000);
            assert.deepEqual(prompts, [[1, promptSecs, "coding", "focus"]], "the intent prompt while hidden");
            pass(rig, 1_150_000);
            const [pomodoro] = rig.sent("record_pomodoro");
            assert.equal(pomodoro?.durationSecs, 1500);
            assert.equal(Date.parse(pomodoro.startTs), WALL_START);
            assert.deepEqual(rig.sent("record_break_start"), [{ pomodoroNumber: 1, preBreakState: "coding" }]);
            pass(rig, 300_000);
            assert.deepEqual(rig.sent("record_break_end"), [{ pomodoroNumber: 1, durationSecs: 300 }]);
            assert.equal(rig.ctl.isOnBreak, false);
            assert.equal(rig.renderer.calls.length, painted, "nothing painted while hidden");

            // Shown again: the next pomodoro has run since the break's end, and the pet paints at once.
            rig.setHidden(false);
            rig.step(16);
            approx(rig.pomodoroSecs(), 0.016, "the next pomodoro's clock runs from the break's end");
            assert.ok(rig.renderer.calls.length > painted, "painted on show");
        });
    }
});

test("a pet shown after a long hide catches up at once: the break ended where it was due", async () => {
    const rig = await makeRig();
    await rig.ctl.setState("coding");
    rig.setHidden(true);
    // No timer ran while hidden (a suspended page); the first frame on show sees it all.
    rig.idle(1_500_000 + 400_000);
    rig.setHidden(false);
    rig.step(16);
    rig.step(16);
    assert.deepEqual(rig.sent("record_pomodoro").map((p) => [p.durationSecs, Date.parse(p.startTs)]), [[1500, WALL_START]]);
    assert.deepEqual(rig.sent("record_break_end"), [{ pomodoroNumber: 1, durationSecs: 300 }]);
    approx(rig.pomodoroSecs(), 100.032, "the next pomodoro counts from the break's end");
});

test("a pause ends the break early and records its real length", async () => {
    const rig = await makeRig({ mode: "monk" });
    await rig.ctl.setState("coding");
    rig.advance(1_500_000);
    assert.equal(rig.ctl.isOnBreak, true);
    assert.equal(rig.sent("record_pomodoro")[0].focusMode, "monk");
    rig.advance(120_000);
    rig.ctl.enterPause("Sleeping… 💤");
    assert.deepEqual(rig.sent("record_break_end"), [{ pomodoroNumber: 1, durationSecs: 120 }]);
    assert.equal(rig.ctl.isOnBreak, false);
    assert.equal(rig.ctl.pomodoroCount, 1);
});

test("record commands that fail cost only their record: the cycle goes on", async (t) => {
    const errors = [];
    t.mock.method(console, "error", (...args) => errors.push(args.join(" ")));
    const records = ["record_pomodoro", "record_break_start", "record_break_end"];
    const rig = await makeRig({ failing: records });
    await rig.ctl.setState("coding");
    rig.advance(1_500_000);
    assert.equal(rig.ctl.isOnBreak, true);
    rig.advance(300_000);
    assert.equal(rig.ctl.isOnBreak, false);
    assert.equal(rig.ctl.pomodoroCount, 1);
    assert.equal(rig.ctl.currentState, "coding");
    await new Promise((resolve) => setImmediate(resolve));
    for (const name of records) {
        assert.ok(errors.some((e) => e.startsWith(`[main] ${name} failed:`)), `a tagged line for ${name}: ${errors}`);
    }
});

test("the intent prompt comes once per session at five minutes", async () => {
    const rig = await makeRig({ pomodoroCount: 4 });
    const prompts = [];
    rig.ctl.setIntentPromptCallback((...args) => prompts.push(args));
    await rig.ctl.setState("coding");
    rig.advance(299_000);
    assert.equal(rig.ctl.isIntentPromptActive(), false);
    rig.advance(1000);
    assert.deepEqual(prompts, [[5, 300, "coding", "focus"]]);
    assert.equal(rig.ctl.intentBubbleText, INTENT_TEXTS.focus[0]);
    assert.equal(rig.ctl.isIntentPromptActive(), true);
    assert.equal(rig.ctl.recoveryMode, null);
    rig.advance(60_000);
    assert.equal(prompts.length, 1);
    rig.ctl.clearIntentBubble();
    assert.equal(rig.ctl.isIntentPromptActive(), false);
    // The bubble stays until answered; without a callback it still shows.
    const quiet = await makeRig();
    await quiet.ctl.setState("social");
    quiet.advance(300_000);
    assert.equal(quiet.ctl.intentBubbleText, INTENT_TEXTS.distract[0]);
});

test("a distract prompt starts the momentum watch: two minutes of flow celebrate and restart the pomodoro", async () => {
    const rig = await makeRig();
    await rig.ctl.setState("browsing");
    rig.advance(300_000);
    assert.equal(rig.ctl.recoveryMode, "momentum");
    assert.equal(rig.ctl.recoveryStreakStartedAt, null);

    await rig.ctl.setState("coding");
    rig.advance(100_000);
    await rig.ctl.setState("browsing");
    assert.equal(rig.ctl.recoveryStreakStartedAt, null, "leaving flow clears the streak");
    await rig.ctl.setState("writing");
    rig.advance(60_000);
    await rig.ctl.setState("coding-music");
    rig.advance(59_000);
    assert.equal(rig.ctl.recoveryMode, "momentum");
    rig.advance(1000);
    assert.equal(rig.ctl.recoveryMode, null);
    assert.ok(CELEBRATION_TEXTS.momentum.includes(rig.ctl.speechBubbleText));
    assert.equal(rig.ctl.intentBubbleText, null);
    approx(rig.pomodoroSecs(), 0, "pomodoro restarted");
    approx(rig.stateSecs(), 0, "state clock restarted");
    assert.equal(rig.ctl.sessionActive, true);
});

test("answering the prompt ends the momentum watch; a distracted answer celebrates after one minute of flow", async () => {
    const rig = await makeRig();
    await rig.ctl.setState("social");
    rig.advance(300_000);
    assert.equal(rig.ctl.recoveryMode, "momentum");
    rig.ctl.clearIntentBubble();
    assert.equal(rig.ctl.recoveryMode, null);
    rig.ctl.enterRecoveryWatch();
    assert.equal(rig.ctl.recoveryMode, "answered");
    rig.ctl.setCommittedIntent("just a break");
    await rig.ctl.setState("reading");
    rig.advance(59_000);
    assert.equal(rig.ctl.committedIntentText, "just a break");
    rig.advance(1000);
    assert.equal(rig.ctl.speechBubbleText, "Good job getting back on track! 🎉");
    assert.equal(rig.ctl.committedIntentText, null, "a fresh session forgets the intent");
    rig.advance(1000);
    assert.deepEqual(rig.renderer.called("drawSpeechBubble").at(-1), ["Good job getting back on track! 🎉"]);
});

test("a committed intent hides nudges until the break", async () => {
    const rig = await makeRig({ mode: "focused" });
    await rig.ctl.setState("coding");
    rig.ctl.setCommittedIntent("write the parser");
    rig.ctl.showSpeechBubble("50m on social — still on track?");
    rig.advance(2000);
    assert.deepEqual(rig.renderer.called("drawSpeechBubble").at(-1), ["write the parser"]);
    rig.advance(1_500_000);
    assert.equal(rig.ctl.isOnBreak, true);
    assert.equal(rig.ctl.committedIntentText, null);
});

import { test, beforeEach } from "node:test";
import assert from "node:assert/strict";

import { makeRig, WALL_START } from "../../support/pet-fakes.mjs";

const KEY = "pondrik-session-snapshot";
const approx = (actual, expected, label) => assert.ok(Math.abs(actual - expected) < 1e-6, `${label}: ${actual} ≠ ${expected}`);

beforeEach(() => localStorage.clear());

function storeSnapshot(fields) {
    const snapshot = {
        state: "coding",
        stateElapsedMs: 400_000,
        sessionElapsedMs: 700_000,
        sessionActive: true,
        intentPromptShown: true,
        committedIntentText: "fix the parser",
        currentPomodoroNumber: 4,
        savedAt: WALL_START - 120_000,
        ...fields,
    };
    localStorage.setItem(KEY, JSON.stringify(snapshot));
}

test("a running session is written every 5 s and removed in an untimed state", async () => {
    const rig = await makeRig({ persistSession: true });
    await rig.ctl.setState("coding");
    // The rig's frame clock starts at 1 s: the first write comes at 5 s of frame time.
    rig.advance(4000);
    const first = localStorage.getItem(KEY);
    assert.notEqual(first, null);
    rig.ctl.setCommittedIntent("ship it");
    rig.advance(4000);
    assert.equal(localStorage.getItem(KEY), first, "at most once per 5 s");
    rig.advance(1000);
    const saved = JSON.parse(localStorage.getItem(KEY));
    assert.deepEqual(saved, {
        state: "coding",
        stateElapsedMs: 9000,
        sessionElapsedMs: 9000,
        sessionActive: true,
        intentPromptShown: false,
        committedIntentText: "ship it",
        currentPomodoroNumber: 0,
        savedAt: rig.clock.wall,
    });
    await rig.ctl.setState("idle");
    rig.advance(5000);
    assert.equal(localStorage.getItem(KEY), null);

    const off = await makeRig();
    await off.ctl.setState("coding");
    off.advance(10_000);
    assert.equal(localStorage.getItem(KEY), null, "only the pet page keeps a snapshot");
});

test("a page restarted within five minutes resumes the snapshot in a state of the same base", async (t) => {
    const cases = [
        // snapshot fields, the states reported after the restart, whether it resumes
        [{}, ["coding"], true],
        [{ state: "coding-music" }, ["coding"], true],
        [{}, ["browsing", "coding"], true],
        [{ savedAt: WALL_START + 1000 }, ["coding"], false],
        [{ savedAt: WALL_START - 301_000 }, ["coding"], false],
        [{}, ["writing"], false],
    ];
    for (const [fields, states, resumes] of cases) {
        await t.test(`${JSON.stringify(fields)} then ${states.join(", ")}`, async () => {
            storeSnapshot(fields);
            const rig = await makeRig({ persistSession: true });
            for (const s of states) await rig.ctl.setState(s);
            if (resumes) {
                approx(rig.stateSecs(), 400, "state seconds");
                approx(rig.pomodoroSecs(), 700, "pomodoro seconds");
                assert.equal(rig.ctl.intentPromptShown, true);
                assert.equal(rig.ctl.committedIntentText, "fix the parser");
                assert.equal(rig.ctl.currentPomodoroNumber, 4);
                assert.equal(rig.ctl.pendingResume, null);
            } else {
                approx(rig.stateSecs(), 0, "state seconds");
                assert.equal(rig.ctl.committedIntentText, null);
            }
        });
    }
});

test("a pending snapshot waits for a matching state only until five minutes after it was saved", async () => {
    storeSnapshot({ savedAt: WALL_START - 200_000 });
    const rig = await makeRig({ persistSession: true });
    await rig.ctl.setState("browsing");
    assert.notEqual(rig.ctl.pendingResume, null);
    rig.idle(101_000);
    await rig.ctl.setState("coding");
    assert.equal(rig.ctl.pendingResume, null);
    approx(rig.stateSecs(), 0, "too late to resume");
});

test("the intro's end resumes a snapshot of the greeted state", async () => {
    storeSnapshot({});
    const rig = await makeRig({ persistSession: true });
    rig.ctl.playIntro("coding-music");
    rig.advance(3100);
    assert.equal(rig.ctl.introActive, false);
    approx(rig.stateSecs(), 400, "state seconds");
});

test("unusable snapshots are ignored", async () => {
    for (const raw of ["{not json", "42", "null", JSON.stringify({ state: "idle", stateElapsedMs: 1, sessionElapsedMs: 1, savedAt: WALL_START }), JSON.stringify({ state: "coding", savedAt: "soon" })]) {
        localStorage.setItem(KEY, raw);
        const rig = await makeRig({ persistSession: true });
        assert.equal(rig.ctl.pendingResume, null, raw);
        assert.equal(localStorage.getItem(KEY), raw, "left in place");
    }
});

test("sleep detection: a wall clock far ahead of the frame clock starts the clocks afresh", async (t) => {
    const cases = [
        // wall-clock lead, whether it counts as a sleep
        [600_000, true],
        [300_001, true],
        [290_000, false],
    ];
    for (const [lead, slept] of cases) {
        await t.test(`${lead} ms ahead`, async () => {
            const rig = await makeRig({ persistSession: true });
            await rig.ctl.setState("browsing");
            rig.ctl.setOveruseActive(true);
            rig.advance(400_000);
            assert.equal(rig.ctl.tiredTriggered, true);
            assert.notEqual(localStorage.getItem(KEY), null);
            rig.step(1000, 1000 + lead);
            if (slept) {
                approx(rig.stateSecs(), 0, "state seconds");
                approx(rig.pomodoroSecs(), 0, "pomodoro seconds");
                assert.equal(rig.ctl.sessionActive, true, "a fresh session in a timed state");
                assert.equal(rig.ctl.tiredTriggered, false);
                assert.equal(rig.ctl.overuseTriggered, true, "a triggered overuse stays triggered");
                assert.equal(rig.ctl.overusePausedMs, 0);
                assert.equal(localStorage.getItem(KEY), null);
            } else {
                approx(rig.stateSecs(), 401, "state seconds");
                assert.notEqual(localStorage.getItem(KEY), null);
            }
        });
    }
});

test("waking during a break ends the break; a sleep while paused is not a wake", async () => {
    const rig = await makeRig();
    await rig.ctl.setState("coding");
    rig.advance(1_560_000);
    assert.equal(rig.ctl.isOnBreak, true);
    rig.step(1000, 3_600_000);
    assert.equal(rig.ctl.isOnBreak, false);
    assert.deepEqual(rig.sent("record_break_end"), [{ pomodoroNumber: 1, durationSecs: 61 }]);

    const paused = await makeRig();
    await paused.ctl.setState("coding");
    paused.advance(10_000);
    paused.ctl.enterPause("Sleeping… 💤");
    paused.step(1000, 3_600_000);
    paused.ctl.exitPause();
    paused.advance(5000);
    approx(paused.stateSecs(), 5, "only the pause's own restart");
});

test("frozen timers stand still and lose the frozen span when thawed", async () => {
    const rig = await makeRig();
    await rig.ctl.setState("coding");
    rig.advance(200_000);
    rig.ctl.showSpeechBubble("hello", 5000);
    rig.ctl.freezeTimers();
    const overlays = rig.renderer.called("drawOverlays").length;
    rig.advance(120_000);
    approx(rig.stateSecs(), 200, "state seconds while frozen");
    approx(rig.pomodoroSecs(), 200, "pomodoro seconds while frozen");
    assert.equal(rig.ctl.intentPromptShown, false, "no prompt while frozen");
    const frozenOverlays = rig.renderer.called("drawOverlays").slice(overlays);
    assert.ok(frozenOverlays.length > 0);
    for (const args of frozenOverlays) {
        approx(args[0], 200, "overlay state seconds");
        approx(args[7], 200, "overlay pomodoro seconds");
    }
    assert.deepEqual(rig.renderer.called("drawSpeechBubble").at(-1), ["hello"], "the bubble does not expire");
    rig.ctl.unfreezeTimers();
    approx(rig.stateSecs(), 200, "state seconds after the thaw");
    approx(rig.ctl.speechBubbleExpiry - rig.clock.perf, 5000, "the bubble's time left");
    rig.advance(100_000);
    assert.equal(rig.ctl.intentPromptShown, true);
});

test("what begins while frozen loses only the time it spent frozen", async (t) => {
    // mode, states before the freeze and the one reached during it, expected after the thaw
    const cases = [
        ["focused", "coding", "writing", { state: 0, pomodoro: 0 }],
        ["normal", "coding", "writing", { state: 0, pomodoro: 100 }],
        ["normal", "idle", "coding", { state: 0, pomodoro: 0 }],
    ];
    for (const [mode, first, next, after] of cases) {
        await t.test(`${mode}: ${first} then ${next}`, async () => {
            const rig = await makeRig({ mode });
            await rig.ctl.setState(first);
            rig.advance(100_000);
            rig.ctl.freezeTimers();
            rig.advance(30_000);
            await rig.ctl.setState(next);
            rig.ctl.showSpeechBubble("hi", 5000);
            rig.advance(60_000);
            rig.ctl.unfreezeTimers();
            approx(rig.stateSecs(), after.state, "state seconds at the thaw");
            approx(rig.pomodoroSecs(), after.pomodoro, "pomodoro seconds at the thaw");
            approx(rig.ctl.speechBubbleExpiry - rig.clock.perf, 5000, "the bubble's time left");
            rig.advance(10_000);
            approx(rig.stateSecs(), after.state + 10, "state seconds ten seconds later");
            approx(rig.pomodoroSecs(), after.pomodoro + 10, "pomodoro seconds ten seconds later");
        });
    }
});

test("frozen timers thaw by themselves after five minutes", async () => {
    const rig = await makeRig({ mode: "focused" });
    await rig.ctl.setState("writing");
    rig.advance(60_000);
    rig.ctl.freezeTimers();
    rig.advance(299_000);
    assert.equal(rig.ctl.timersFrozen, true);
    rig.advance(1000);
    assert.equal(rig.ctl.timersFrozen, false);
    approx(rig.stateSecs(), 60, "the frozen five minutes are not counted");
});

test("a pause releases a freeze without giving the span back; a wake while frozen counts from the wake", async () => {
    const rig = await makeRig();
    await rig.ctl.setState("coding");
    rig.advance(60_000);
    rig.ctl.freezeTimers();
    rig.advance(30_000);
    rig.ctl.enterPause("Sleeping… 💤");
    assert.equal(rig.ctl.timersFrozen, false);
    rig.advance(300_000);
    rig.ctl.exitPause();
    assert.equal(rig.ctl.timersFrozen, false, "the watchdog was cancelled");

    const woke = await makeRig();
    await woke.ctl.setState("coding");
    woke.advance(60_000);
    woke.ctl.freezeTimers();
    woke.advance(30_000);
    woke.step(1000, 3_600_000);
    woke.advance(20_000);
    woke.ctl.unfreezeTimers();
    approx(woke.stateSecs(), 0, "state seconds after the thaw");
    woke.advance(10_000);
    approx(woke.stateSecs(), 10, "state seconds ten seconds later");
});

test("a storage that refuses the snapshot costs only the snapshot: the cycle goes on", async (t) => {
    const warnings = [];
    t.mock.method(console, "warn", (...args) => warnings.push(args.join(" ")));
    for (const method of ["getItem", "setItem", "removeItem"]) {
        t.mock.method(localStorage, method, () => {
            throw new Error("quota exceeded");
        });
    }
    const rig = await makeRig({ persistSession: true });
    assert.equal(rig.ctl.pendingResume, null);
    await rig.ctl.setState("coding");
    rig.advance(1_500_000);
    assert.equal(rig.ctl.isOnBreak, true, "the break starts although the snapshot was never written");
    assert.equal(rig.sent("record_pomodoro").length, 1);
    for (const what of ["unreadable", "not written", "not removed"]) {
        assert.ok(
            warnings.some((w) => w.startsWith("[main] session snapshot " + what)),
            `a tagged warning for a snapshot ${what}: ${warnings.slice(0, 3)}`,
        );
    }
});

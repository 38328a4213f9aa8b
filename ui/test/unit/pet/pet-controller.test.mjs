import { test } from "node:test";
import assert from "node:assert/strict";

import { makeRig } from "../../support/pet-fakes.mjs";
import { focusModeConfig, graceWindowMs, tiredClipMap } from "../../../src/pet/pet-controller.js";

const approx = (actual, expected, label) => assert.ok(Math.abs(actual - expected) < 1e-6, `${label}: ${actual} ≠ ${expected}`);

test("grace window grows with the time spent, longest for flow states", () => {
    const cases = [
        // accumulated ms, state, multiplier, flow list, window ms
        [10_000, "coding", 1, undefined, 5_000],
        [30_000, "browsing", 1, undefined, 5_000],
        [200_000, "coding", 1, undefined, 21_667],
        [200_000, "coding", 0.5, undefined, 10_833],
        [200_000, "coding", 2, undefined, 43_333],
        [600_000, "coding-music", 1, undefined, 60_000],
        [3_600_000, "writing", 1, undefined, 60_000],
        [165_000, "browsing", 1, undefined, 10_000],
        [400_000, "browsing", 1, undefined, 15_000],
        [165_000, "browsing", 1, ["browsing"], 18_750],
        [200_000, "coding", 1, ["writing"], 11_296],
    ];
    for (const [ms, state, m, flow, expected] of cases) {
        assert.equal(graceWindowMs(ms, state, m, flow), expected, `${ms} ${state} ×${m} ${JSON.stringify(flow)}`);
    }
});

test("focus modes and tired clips", () => {
    assert.deepEqual(focusModeConfig("monk"), { mode: "monk", crossStateAccumulation: false, graceMultiplier: 0.5 });
    assert.deepEqual(focusModeConfig("chill"), { mode: "chill", crossStateAccumulation: true, graceMultiplier: 2 });
    assert.equal(focusModeConfig("toString"), null);
    assert.deepEqual(
        [...tiredClipMap(undefined)],
        [["browsing", "browsing-tired"], ["chatting", "chatting-tired"], ["work-chat", "work-chat-tired"]],
    );
    assert.deepEqual([...tiredClipMap(["work-chat", "social", "coding"])], [["work-chat", "work-chat-tired"]]);
    assert.deepEqual([...tiredClipMap([])], []);
    assert.equal(tiredClipMap("browsing").size, 3, "a list that is not one counts as none");
});

test("coming back to a state within its grace window keeps its clock", async (t) => {
    const cases = [
        // mode, seconds away, state seconds expected right after coming back
        ["normal", 21, 200],
        ["normal", 22, 0],
        ["monk", 10, 200],
        ["monk", 11, 0],
        ["chill", 43, 200],
        ["chill", 44, 0],
    ];
    for (const [mode, away, expected] of cases) {
        await t.test(`${mode}, ${away} s away`, async () => {
            const rig = await makeRig({ mode });
            await rig.ctl.setState("coding");
            rig.idle(200_000);
            await rig.ctl.setState("browsing");
            rig.idle(away * 1000);
            await rig.ctl.setState("coding");
            approx(rig.stateSecs(), expected, "state seconds");
        });
    }
});

test("a music variant keeps the state clock and, in flow, only swaps the flow clip", async () => {
    const rig = await makeRig();
    await rig.ctl.setState("coding");
    rig.idle(100_000);
    rig.video.phase = "flow-loop";
    rig.video.clearCalls();
    await rig.ctl.setState("coding-music");
    approx(rig.stateSecs(), 100, "state seconds");
    assert.deepEqual(rig.video.called("onFlowMusicToggle"), [["coding", "coding-music"]]);
    assert.deepEqual(rig.video.called("onStateChange"), []);
    assert.deepEqual(rig.video.called("stop"), []);
});

test("cross-state modes keep one session across timed states and short rests", async (t) => {
    const cases = [
        // mode, seconds idle between coding and writing, pomodoro seconds after arriving in writing
        ["normal", 5, 600],
        ["normal", 60, 600],
        ["normal", 61, 0],
        ["chill", 120, 600],
        ["focused", 5, 0],
    ];
    for (const [mode, rest, expected] of cases) {
        await t.test(`${mode}, ${rest} s idle`, async () => {
            const rig = await makeRig({ mode });
            await rig.ctl.setState("coding");
            rig.idle(600_000);
            await rig.ctl.setState("idle");
            rig.idle(rest * 1000);
            await rig.ctl.setState("writing");
            approx(rig.pomodoroSecs(), expected, "pomodoro seconds");
        });
    }
});

test("in focused mode the pomodoro follows the state clock", async () => {
    const rig = await makeRig({ mode: "focused" });
    await rig.ctl.setState("coding");
    rig.idle(300_000);
    await rig.ctl.setState("writing");
    approx(rig.pomodoroSecs(), 0, "after leaving coding");
    rig.idle(10_000);
    await rig.ctl.setState("coding");
    approx(rig.pomodoroSecs(), 300, "back in coding within the window");
});

test("a focus mode chosen while working starts a fresh pomodoro that runs", async () => {
    const rig = await makeRig({ mode: "focused" });
    await rig.ctl.setState("coding");
    rig.idle(100_000);
    rig.ctl.setFocusMode("normal");
    rig.idle(30_000);
    approx(rig.pomodoroSecs(), 30, "pomodoro seconds");
    rig.ctl.setFocusMode("turbo");
    assert.equal(rig.ctl.focusConfig.mode, "normal");
});

test("a frame stamped just before a state change reads zero, not a negative time", async () => {
    const rig = await makeRig();
    await rig.ctl.setState("coding");
    assert.equal(rig.ctl.getStateDurationSecs(rig.clock.perf - 16), 0);
    assert.equal(rig.ctl.getPomodoroDurationSecs(rig.clock.perf - 16), 0);
});

test("tired, flow and their one-time triggers", async () => {
    const rig = await makeRig();
    await rig.ctl.setState("browsing");
    rig.advance(299_000);
    assert.deepEqual(rig.video.called("onTiredTrigger"), []);
    rig.advance(2_000);
    assert.deepEqual(rig.video.called("onTiredTrigger"), [["browsing", "browsing-tired"]]);
    rig.advance(60_000);
    assert.equal(rig.video.called("onTiredTrigger").length, 1);

    const flow = await makeRig({ mode: "monk" });
    await flow.ctl.setState("coding");
    flow.advance(599_000);
    assert.deepEqual(flow.video.called("onFlowTrigger"), []);
    // The flow clip is not ready yet: it is asked again on the next frames.
    flow.video.onFlowTrigger = function (state) {
        this.calls.push(["onFlowTrigger", state]);
    };
    flow.advance(3_000);
    assert.equal(flow.video.called("onFlowTrigger").length, 3);
    assert.deepEqual(flow.video.called("onTiredTrigger"), []);
});

test("a tired list that leaves a state out keeps it from tiring", async () => {
    const rig = await makeRig();
    rig.ctl.setWorkProfile(["coding"], ["chatting"]);
    await rig.ctl.setState("browsing");
    rig.advance(400_000);
    assert.deepEqual(rig.video.called("onTiredTrigger"), []);
});

test("overuse counts on across short absences and starts over after long ones", async (t) => {
    const cases = [
        // seconds in front, seconds away, seconds back in front before it triggers
        [240, 20, 60],
        [240, 30, 60],
        [240, 40, 300],
    ];
    for (const [first, away, rest] of cases) {
        await t.test(`${first} s, away ${away} s`, async () => {
            const rig = await makeRig();
            await rig.ctl.setState("social");
            rig.ctl.setOveruseActive(true);
            rig.advance(first * 1000);
            rig.ctl.setOveruseActive(false);
            rig.advance(away * 1000);
            rig.ctl.setOveruseActive(true);
            rig.advance((rest - 1) * 1000);
            assert.deepEqual(rig.video.called("onOveruseTrigger"), [], "not yet");
            rig.advance(1000);
            assert.equal(rig.video.called("onOveruseTrigger").length, 1, "triggered");
            assert.equal(rig.ctl.tiredTriggered, true);
        });
    }
});

test("triggered overuse: leaving brings the state back, returning soon brings the overuse loop back at once", async () => {
    const rig = await makeRig();
    await rig.ctl.setState("social");
    rig.ctl.setOveruseActive(true);
    rig.advance(300_000);
    assert.equal(rig.ctl.overuseTriggered, true);
    // While triggered, state changes move the clocks but leave the overuse loop on screen.
    rig.video.clearCalls();
    await rig.ctl.setState("browsing");
    assert.equal(rig.ctl.currentState, "browsing");
    assert.deepEqual(rig.video.calls, []);

    rig.ctl.setOveruseActive(false);
    assert.deepEqual(rig.video.called("stop").length, 1);
    assert.deepEqual(rig.video.called("preload").at(-1), ["browsing", undefined]);
    rig.advance(10_000);
    rig.video.clearCalls();
    rig.ctl.setOveruseActive(true);
    assert.equal(rig.video.called("onOveruseTrigger").length, 1);

    rig.ctl.resetOveruse();
    assert.equal(rig.ctl.overuseActive, false);
    assert.equal(rig.ctl.overuseTriggered, false);
    assert.equal(rig.video.called("stop").length, 1);
});

test("state changes: transitions, forced changes and preloads", async () => {
    const rig = await makeRig();
    await rig.ctl.setState("browsing");
    assert.deepEqual(rig.video.called("onStateChange"), [["idle", "browsing"]]);
    assert.deepEqual(rig.video.called("preloadTired"), [["browsing", "browsing-tired"]]);
    assert.deepEqual(rig.video.called("preloadBreak"), [["browsing", ["break-stretching", "break-pace", "break-water"]]]);

    rig.video.clearCalls();
    await rig.ctl.setState("browsing");
    assert.deepEqual(rig.video.calls, [], "a repeated state changes nothing");

    rig.idle(50_000);
    await rig.ctl.setState("browsing", true);
    assert.deepEqual(rig.video.calls.map(([n]) => n), ["invalidate", "stop", "preloadTired", "preloadBreak", "preload"]);
    approx(rig.stateSecs(), 0, "a forced change restarts the clock");

    rig.video.clearCalls();
    await rig.ctl.setState("idle");
    assert.deepEqual(rig.video.called("preloadBreak"), [], "untimed states have no break");
});

test("a new animal or name reloads the clips and keeps every clock", async (t) => {
    for (const mode of ["chill", "normal", "focused", "monk"]) {
        await t.test(mode, async () => {
            const rig = await makeRig({ mode });
            await rig.ctl.setState("coding");
            rig.advance(400_000);
            const prompted = rig.ctl.intentPromptShown;
            rig.video.clearCalls();
            await rig.ctl.changeCharacter("coding");
            approx(rig.stateSecs(), 400, "state seconds");
            approx(rig.pomodoroSecs(), 400, "pomodoro seconds");
            assert.equal(rig.ctl.intentPromptShown, prompted);
            assert.deepEqual(rig.video.calls.map(([n]) => n), ["invalidate", "discardDragSaved", "preloadBreak", "preload"]);
            rig.step(1000);
            assert.deepEqual(rig.video.called("tryStartLoop"), [["coding"]], "the loop starts again without a transition");
            rig.advance(1_100_000);
            assert.equal(rig.sent("record_pomodoro").length, 1, "the pomodoro ends on its own time");
        });
    }
    await t.test("a missed state is an ordinary change; a break keeps its clock", async () => {
        const rig = await makeRig();
        await rig.ctl.setState("coding");
        rig.advance(100_000);
        await rig.ctl.changeCharacter("writing");
        assert.equal(rig.ctl.currentState, "writing");
        approx(rig.pomodoroSecs(), 100, "the session runs on across timed states");
        rig.advance(1_400_000);
        assert.equal(rig.ctl.isOnBreak, true);
        rig.advance(60_000);
        await rig.ctl.changeCharacter(null);
        rig.advance(239_000);
        assert.equal(rig.ctl.isOnBreak, true);
        rig.advance(1000);
        assert.equal(rig.ctl.isOnBreak, false);
    });
});

test("while dragging a state change only forgets the clip saved for after the drag", async () => {
    const rig = await makeRig();
    rig.ctl.startDragging();
    rig.video.clearCalls();
    await rig.ctl.setState("coding");
    assert.deepEqual(rig.video.calls, [["discardDragSaved"]]);
    assert.equal(rig.ctl.currentState, "coding");
    rig.ctl.stopDragging();
    assert.deepEqual(rig.video.called("preload"), [["coding", undefined]]);
});

test("pause shows the pet asleep, ignores states and restarts the clock on resume", async () => {
    const rig = await makeRig();
    await rig.ctl.setState("coding");
    rig.advance(100_000);
    rig.ctl.enterPause("Sleeping… 💤");
    await rig.ctl.setState("browsing");
    const overlays = rig.renderer.called("drawOverlays").length;
    rig.step(1000);
    assert.equal(rig.ctl.currentState, "sleeping");
    assert.equal(rig.ctl.pauseActive, true);
    rig.step(1000);
    assert.deepEqual(rig.renderer.called("drawSpeechBubble").at(-1), ["Sleeping… 💤"]);
    rig.advance(60_000);
    assert.equal(rig.renderer.called("drawOverlays").length, overlays, "no power bar or timer while paused");
    assert.equal(rig.ctl.intentPromptShown, false, "no prompt while paused");
    rig.ctl.exitPause();
    approx(rig.stateSecs(), 0, "state clock after resume");
    await rig.ctl.setState("coding", true);
    assert.equal(rig.ctl.currentState, "coding");
    approx(rig.pomodoroSecs(), 0, "pomodoro after resume");
});

// A rig coding, with a clip that tells of its pictures: `newPicture()` is its next one, `painted`
// the paintings so far.
async function codingWithFrameGate() {
    const rig = await makeRig();
    let onFrame = null;
    // Its pictures differ from the one before in one small box.
    const video = { readyState: 4, frameIndex: 0, requestVideoFrameCallback: (cb) => (onFrame = cb) };
    video.changeSince = (frame) => (frame === video.frameIndex - 1 ? { x: 1, y: 2, width: 3, height: 4 } : null);
    rig.video.video = video;
    await rig.ctl.setState("coding");
    rig.step(100);
    const newPicture = () => {
        video.frameIndex += 1;
        onFrame();
    };
    return { rig, newPicture, painted: rig.renderer.called("drawVideoFrame").length };
}

test("painting follows the frame gate, the loop waits for the clip's pictures, bubbles show by priority", async () => {
    const { rig, newPicture, painted } = await codingWithFrameGate();
    assert.equal(rig.framePending(), false, "no animation frame while only the next picture can change the canvas");
    rig.step(100);
    assert.equal(rig.renderer.called("drawVideoFrame").length, painted, "nothing new to paint");
    newPicture();
    assert.equal(rig.framePending(), true, "a new picture wakes the loop");
    rig.step(16);
    assert.equal(rig.renderer.called("drawVideoFrame").length, painted + 1, "a new video frame");
    assert.deepEqual(rig.renderer.called("paintWithin").at(-1), [{ x: 1, y: 2, width: 3, height: 4 }], "only what changed");
    rig.step(1000);
    assert.equal(rig.renderer.called("drawVideoFrame").length, painted + 1, "a second on, the power bar looks the same");
    rig.step(9000);
    assert.equal(rig.renderer.called("drawVideoFrame").length, painted + 2, "the power bar grew by a pixel");

    rig.ctl.showSpeechBubble("hello", 1000);
    assert.equal(rig.framePending(), true, "a bubble wakes the loop");
    rig.step(16);
    assert.deepEqual(rig.renderer.called("drawSpeechBubble").at(-1), ["hello"]);
    assert.deepEqual(rig.renderer.called("paintWithin").at(-1), [null], "a new overlay: the whole canvas");
    rig.ctl.intentBubbleText = "what now?";
    rig.step(1000);
    assert.deepEqual(rig.renderer.called("drawSpeechBubble").at(-1), ["what now?"], "the slow tick, at most a second");
    rig.ctl.setCommittedIntent("ship it");
    rig.step(16);
    assert.deepEqual(rig.renderer.called("drawSpeechBubble").at(-1), ["ship it"]);
    rig.ctl.setCommittedIntent(null);
    rig.ctl.intentBubbleText = null;
    rig.step(2000);
    const before = rig.renderer.called("drawSpeechBubble").length;
    rig.step(100);
    assert.equal(rig.renderer.called("drawSpeechBubble").length, before, "the speech bubble expired");

    const overlays = rig.renderer.called("drawOverlays").at(-1);
    assert.equal(overlays[1], "coding");
    assert.equal(overlays[3], false, "not on a break");
    assert.equal(typeof overlays[7], "number", "pomodoro seconds in a cross-state mode");
});

// A loop that can be paced as a frame clip is: unpaced, `own()` shows its next picture (its own
// time passed); paced, only `stepPicture()` does.
function pacedLoop(rig, picturesPerSecond) {
    let onFrame = null;
    const video = {
        readyState: 4,
        loop: true,
        paced: false,
        picturesPerSecond,
        frameIndex: 0,
        requestVideoFrameCallback: (cb) => (onFrame = cb),
        changeSince: () => null,
        stepPicture() {
            if (!this.paced) return false;
            this.frameIndex += 1;
            onFrame();
            return true;
        },
    };
    rig.video.video = video;
    const own = () => {
        if (video.paced) return;
        video.frameIndex += 1;
        onFrame();
    };
    return { video, own };
}

// Coding, its transition over.
async function codingLoop(rig) {
    await rig.ctl.setState("coding");
    rig.video.phase = "loop";
}

test("while the timer counts seconds, a loop that holds its poses steps with it", async (t) => {
    await t.test("one painting a tick, each with the loop's next picture", async () => {
        const rig = await makeRig();
        const { video, own } = pacedLoop(rig, 1.4);
        await codingLoop(rig);
        rig.step(100);
        const painted = () => rig.renderer.called("drawVideoFrame").length;
        let before = painted();
        own();
        rig.step(16);
        assert.deepEqual([video.paced, painted() - before], [false, 1], "no timer yet: the loop's own pace");

        rig.advance(300_000);
        assert.equal(video.paced, true, "the timer shows from five minutes on");
        before = painted();
        const first = video.frameIndex;
        const frames = rig.framesAsked();
        for (let tick = 0; tick < 5; tick += 1) rig.step(1000);
        assert.deepEqual([painted() - before, video.frameIndex - first], [5, 5]);
        assert.equal(rig.framesAsked(), frames, "a tick runs from a timer and asks for no animation frame");
        const clocks = rig.renderer.called("drawOverlays").slice(-5).map((args) => args[0]);
        assert.equal(new Set(clocks.map(Math.floor)).size, 5, `a new second in each painting: ${clocks}`);
    });

    for (const [what, picturesPerSecond, setUp] of [
        ["a loop of ten pictures a second", 10, () => {}],
        ["clocks frozen while the intent window is open", 1.4, (ctl) => ctl.freezeTimers()],
    ]) {
        await t.test(`${what} keeps its own pace`, async () => {
            const rig = await makeRig();
            const { video, own } = pacedLoop(rig, picturesPerSecond);
            await codingLoop(rig);
            rig.advance(301_000);
            setUp(rig.ctl);
            rig.step(1000);
            const before = rig.renderer.called("drawVideoFrame").length;
            own();
            rig.step(16);
            assert.deepEqual([video.paced, rig.renderer.called("drawVideoFrame").length - before], [false, 1]);
        });
    }
});

test("the loop rests while its window is hidden and goes on when it shows again", async () => {
    const { rig, newPicture, painted } = await codingWithFrameGate();
    rig.setHidden(true);
    newPicture();
    rig.advance(5000);
    assert.equal(rig.renderer.called("drawVideoFrame").length, painted, "nothing painted while hidden");
    rig.setHidden(false);
    rig.step(16);
    assert.equal(rig.renderer.called("drawVideoFrame").length, painted + 1, "the picture shown at once");
    rig.step(10000);
    assert.equal(rig.renderer.called("drawVideoFrame").length, painted + 2, "the slow tick again: the power bar grew");
});

test("the intro ends after 3 s without a clip and starts fresh clocks", async () => {
    const rig = await makeRig();
    rig.ctl.playIntro("coding");
    rig.ctl.start();
    assert.equal(rig.ctl.isRunning(), true);
    assert.deepEqual(rig.video.called("startIntro"), [[]]);
    await rig.ctl.setState("writing");
    assert.equal(rig.ctl.currentState, "writing");
    assert.deepEqual(rig.video.called("onStateChange"), [], "no transition during the intro");
    rig.advance(3000);
    assert.equal(rig.ctl.introActive, true);
    rig.step(100);
    assert.equal(rig.ctl.introActive, false);
    approx(rig.stateSecs(), 0, "state clock");
    assert.equal(rig.ctl.sessionActive, true);
    rig.ctl.stop();
    assert.equal(rig.ctl.isRunning(), false);
});

test("hatching reports its end through the callback", async () => {
    const rig = await makeRig();
    let done = 0;
    rig.ctl.playHatching(() => done++);
    assert.equal(rig.ctl.introActive, true);
    rig.video.hatchingDone();
    assert.equal(rig.ctl.introActive, false);
    assert.equal(done, 1);
});

test("a frame that throws leaves the loop running", async () => {
    const rig = await makeRig();
    await rig.ctl.setState("coding");
    rig.step(100);
    rig.renderer.drawVideoFrame = () => {
        throw new Error("the clip's element is in no state to be drawn");
    };
    rig.ctl.showSpeechBubble("hello");
    assert.throws(() => rig.step(16), /no state to be drawn/);
    delete rig.renderer.drawVideoFrame;
    const painted = rig.renderer.called("drawVideoFrame").length;
    rig.step(1000);
    rig.step(1000);
    assert.ok(rig.renderer.called("drawVideoFrame").length > painted, "the pet is painted again");
});

import { test } from "node:test";
import assert from "node:assert/strict";

import { baseState, isMusicVariant, isTimedState, isFlowState, sameBase } from "../../../src/pet/pet-states.js";

test("music variants fold into their base state; every other state is its own base", () => {
    const cases = [
        ["coding-music", "coding", true],
        ["idle-music", "idle", true],
        ["writing-music", "writing", true],
        ["reading-music", "reading", true],
        ["music", "music", false],
        ["work-chat", "work-chat", false],
        ["video-call", "video-call", false],
        ["toString", "toString", false],
    ];
    for (const [state, base, variant] of cases) {
        assert.equal(baseState(state), base, state);
        assert.equal(isMusicVariant(state), variant, state);
    }
});

test("only the four resting states are untimed", () => {
    const untimed = ["idle", "idle-music", "sleeping", "music"];
    const timed = ["coding", "coding-music", "browsing", "chatting", "writing", "reading", "reading-music",
        "work-chat", "video-call", "writing-music", "social", "entertainment", "email"];
    for (const s of untimed) assert.equal(isTimedState(s), false, s);
    for (const s of timed) assert.equal(isTimedState(s), true, s);
});

test("flow states follow the flow list, with coding, writing and reading until one is passed", () => {
    const cases = [
        ["coding", undefined, true],
        ["reading-music", null, true],
        ["browsing", undefined, false],
        ["coding", ["writing"], false],
        ["writing-music", ["writing"], true],
        ["browsing", ["browsing"], true],
        ["coding", [], false],
    ];
    for (const [state, list, expected] of cases) {
        assert.equal(isFlowState(state, list), expected, `${state} ${JSON.stringify(list)}`);
    }
});

test("sameBase pairs a state with its music variant only", () => {
    assert.equal(sameBase("coding", "coding-music"), true);
    assert.equal(sameBase("coding-music", "coding-music"), true);
    assert.equal(sameBase("idle", "music"), false);
    assert.equal(sameBase("coding", "writing-music"), false);
});

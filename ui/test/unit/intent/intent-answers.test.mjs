import { test } from "node:test";
import assert from "node:assert/strict";
import { distractEyebrow, focusEyebrow, lookBackMinutes, suggestionLabel } from "../../../src/intent/intent-answers.js";

test("minutes shown and minutes looked back", async (t) => {
    // elapsedSecs, eyebrow of a coding-music block, look-back
    const cases = [
        [0, "1 min into a coding block", 1],
        [29, "1 min into a coding block", 1],
        [61, "1 min into a coding block", 2],
        [90, "2 min into a coding block", 2],
        [1500, "25 min into a coding block", 25],
        [1799, "30 min into a coding block", 30],
        [3600, "60 min into a coding block", 30],
    ];
    for (const [secs, eyebrow, back] of cases) {
        await t.test(String(secs), () => {
            assert.equal(focusEyebrow(secs, "coding-music"), eyebrow);
            assert.equal(lookBackMinutes(secs), back);
        });
    }
});

test("only a trailing -music is taken off the activity", () => {
    assert.equal(distractEyebrow(300, "social"), "5 min on social");
    assert.equal(distractEyebrow(300, "music-player"), "5 min on music-player");
    assert.equal(focusEyebrow(0, "idle"), "1 min into a idle block");
});

test("the suggestion is named after the pet, or the pet when it has no name", () => {
    assert.equal(suggestionLabel("  Snappy "), "Snappy's suggestion");
    assert.equal(suggestionLabel(""), "Pet's suggestion");
    assert.equal(suggestionLabel("   "), "Pet's suggestion");
    assert.equal(suggestionLabel(null), "Pet's suggestion");
});

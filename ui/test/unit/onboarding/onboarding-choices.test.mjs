import { test } from "node:test";
import assert from "node:assert/strict";
import {
    FALLBACK_TARGETS,
    FOCUS_MODES,
    WORK_PROFILES,
    allGranted,
    animalPictureFile,
    nextPane,
    readStatus,
    storedChoice,
    withFocusMode,
    withGoal,
    withWorkProfile,
} from "../../../src/onboarding/onboarding-choices.js";

test("the chosen animal's picture; anything else shows the alligator", () => {
    const cases = [
        ["alligator", "pondrik.png"],
        ["capybara", "capybara.png"],
        ["honey-badger", "honeybadger.png"],
        ["lobster", "lobster.png"],
        ["gator", "pondrik.png"],
        [null, "pondrik.png"],
    ];
    for (const [animal, file] of cases) assert.equal(animalPictureFile(animal), file, String(animal));
});

test("permission status: what counts as granted and which pane comes next", () => {
    const cases = [
        [{ accessibility: true, automation: true }, true, null],
        [{ accessibility: false, automation: true }, false, "accessibility"],
        [{ accessibility: true, automation: false }, false, "automation"],
        [{ accessibility: "true", automation: 1 }, false, "accessibility"],
        [null, false, "accessibility"],
    ];
    for (const [answer, granted, pane] of cases) {
        const status = readStatus(answer);
        assert.equal(allGranted(status), granted, JSON.stringify(answer));
        assert.equal(nextPane(status), pane, JSON.stringify(answer));
    }
});

test("a stored choice counts only when it is offered", () => {
    assert.equal(storedChoice(FOCUS_MODES, "monk", "normal"), "monk");
    assert.equal(storedChoice(FOCUS_MODES, "Monk", "normal"), "normal");
    assert.equal(storedChoice(FOCUS_MODES, undefined, "normal"), "normal");
    assert.equal(storedChoice(WORK_PROFILES, "gentle", "builder"), "builder");
});

test("saving a work profile or focus mode changes only its keys", () => {
    const config = { focus_mode: "chill", work_profile: "builder", flow_categories: ["x"], llm_enabled: false };
    const builder = WORK_PROFILES[0];
    const next = withWorkProfile(config, WORK_PROFILES[2]);
    assert.deepEqual(next, {
        focus_mode: "chill",
        work_profile: "communicator",
        flow_categories: ["work-chat", "writing", "email"],
        tired_categories: ["browsing", "social", "entertainment"],
        llm_enabled: false,
    });
    // The lists are copies: changing the saved configuration leaves the profile as it was.
    withWorkProfile(config, builder).tired_categories.push("email");
    assert.deepEqual(builder.tired, ["browsing", "chatting", "work-chat"]);
    assert.deepEqual(withFocusMode(config, "monk"), { ...config, focus_mode: "monk" });
    assert.throws(() => withFocusMode(null, "monk"), /configuration/);
});

test("the goal replaces any earlier one whole, from the suggestion or the fallback", () => {
    const config = { goal: { enabled: false, focus_target_secs: 60, distracting_categories: ["email"] }, focus_mode: "normal" };
    const suggestion = { focus_target_secs: 5400, max_switches_per_hr: 22, max_distracting_secs: 600, days_sampled: 9 };
    assert.deepEqual(withGoal(config, suggestion).goal, {
        enabled: true,
        focus_target_secs: 5400,
        max_switches_per_hr: 22,
        max_distracting_secs: 600,
        distracting_categories: ["social", "entertainment"],
    });
    assert.deepEqual(withGoal(config, null), {
        focus_mode: "normal",
        goal: { enabled: true, ...FALLBACK_TARGETS, distracting_categories: ["social", "entertainment"] },
    });
});

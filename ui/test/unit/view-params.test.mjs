import { test } from "node:test";
import assert from "node:assert/strict";
import { parseIntentPayload, classifyDomain, preferencesTab } from "../../src/view-params.js";
import { windowAddress, windowOptions } from "../../src/bridge/window-table.js";

test("parseIntentPayload", async (t) => {
    const cases = [
        ["3:412:coding:distract", { pomodoroNumber: 3, elapsedSecs: 412, state: "coding", kind: "distract" }],
        ["x:y::other", { pomodoroNumber: 0, elapsedSecs: 0, state: "idle", kind: "focus" }],
        [null, { pomodoroNumber: 0, elapsedSecs: 0, state: "idle", kind: "focus" }],
        ["", { pomodoroNumber: 0, elapsedSecs: 0, state: "idle", kind: "focus" }],
        ["12abc:30.9:reading:focus", { pomodoroNumber: 12, elapsedSecs: 30, state: "reading", kind: "focus" }],
        ["-1:+5:email", { pomodoroNumber: 0, elapsedSecs: 0, state: "email", kind: "focus" }],
        ["2:60:coding:Distract", { pomodoroNumber: 2, elapsedSecs: 60, state: "coding", kind: "focus" }],
        ["7", { pomodoroNumber: 7, elapsedSecs: 0, state: "idle", kind: "focus" }],
    ];
    for (const [payload, expected] of cases) {
        await t.test(String(payload), () => assert.deepEqual(parseIntentPayload(payload), expected));
    }
});

test("classifyDomain falls back to unknown", () => {
    assert.equal(classifyDomain(new URLSearchParams("view=classify&domain=news.example.com")), "news.example.com");
    assert.equal(classifyDomain(new URLSearchParams("view=classify&domain=")), "unknown");
    assert.equal(classifyDomain(new URLSearchParams("view=classify")), "unknown");
});

test("preferencesTab prefers the stored tab", () => {
    assert.equal(preferencesTab("rules", "goals"), "rules");
    assert.equal(preferencesTab(null, "goals"), "goals");
    assert.equal(preferencesTab(null, null), "pet");
    assert.equal(preferencesTab("", ""), "pet");
});

test("windowAddress", async (t) => {
    const cases = [
        ["classify", "a b&c.example/x?y", "/?view=classify&domain=a%20b%26c.example%2Fx%3Fy"],
        ["preferences", "rules", "/?view=preferences&tab=rules"],
        ["intent", "3:412:coding:distract", "/?view=intent&payload=3%3A412%3Acoding%3Adistract"],
        ["onboarding", "ignored", "/?view=onboarding"],
        ["classify", undefined, "/?view=classify"],
        ["preferences", "", "/?view=preferences"],
    ];
    for (const [view, payload, expected] of cases) {
        await t.test(`${view} ${payload}`, () => assert.equal(windowAddress(view, payload), expected));
    }
    await t.test("an encoded domain reads back unchanged", () => {
        const domain = "x&view=preferences#frag";
        const params = new URLSearchParams(windowAddress("classify", domain).slice(2));
        assert.equal(params.get("view"), "classify");
        assert.equal(classifyDomain(params), domain);
    });
});

test("windowOptions", () => {
    assert.deepEqual(windowOptions("preferences", "/?view=preferences"), {
        url: "/?view=preferences", title: "Pondrik", width: 760, height: 620, center: true,
        decorations: true, resizable: true, alwaysOnTop: false, minWidth: 620, minHeight: 480,
    });
    assert.deepEqual(windowOptions("intent", "/?view=intent"), {
        url: "/?view=intent", title: "What are you working on?", width: 420, height: 400, center: true,
        decorations: true, resizable: false, alwaysOnTop: true, unheardCloseEvent: "intent-closed",
    });
});

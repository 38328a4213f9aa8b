import { test } from "node:test";
import assert from "node:assert/strict";
// The share card names its file after the pet, whose module reads local storage when loaded.
await import("../../../support/fake-storage.mjs");
const { goalBar, goalFactsFromSnapshot, goalPreviewRows, renderGoalPreview, shareFileName } = await import(
    "../../../../src/preferences/stats/share-card.js"
);
const { enabledGoal, toggleCategory, toggleTarget, GOAL_TARGETS } = await import("../../../../src/preferences/goals/goals-tab.js");

const labels = { priorDay: "yesterday", lastWeek: "last Tue" };
const metrics = (focus_secs, switches, distracting_secs) => ({ focus_secs, switches, distracting_secs, active_secs: 0 });
const snapshot = (goal, current, yesterday = null, last_week = null) => ({
    goal: { enabled: true, distracting_categories: [], ...goal },
    current,
    yesterday,
    yesterday_full: null,
    last_week,
    end_min: 600,
    is_today: true,
});

test("goal bar laps, colours and baseline tick", async (t) => {
    const cases = [
        // 2 h 30 m against 2 h: a quarter into the second lap, gold over white.
        [{ higherIsBetter: true, current: 9000, target: 7200 }, { fillPercent: 25, fillColor: "#f0d060", baseColor: "#ffffff" }],
        [{ higherIsBetter: true, current: 3600, target: 7200 }, { fillPercent: 50, fillColor: "#ffffff", baseColor: null }],
        // Four times the target or more: full in the last colour over the one before.
        [{ higherIsBetter: true, current: 28800, target: 7200 }, { fillPercent: 100, fillColor: "#6840a0", baseColor: "#9070c0" }],
        [{ higherIsBetter: true, current: 72000, target: 7200 }, { fillPercent: 100, fillColor: "#6840a0", baseColor: "#6840a0" }],
        [{ higherIsBetter: false, current: 36, target: 15 }, { fillPercent: 40, fillColor: "#e0607a", baseColor: "#f0d060" }],
        [{ higherIsBetter: false, current: 5, target: 0 }, { fillPercent: 0, fillColor: "#ffffff", baseColor: null }],
    ];
    for (const [row, expected] of cases) {
        await t.test(JSON.stringify(row), () => {
            const { tickPercent, ...bar } = goalBar({ ...row, baseline: null });
            assert.deepEqual(bar, expected);
            assert.equal(tickPercent, null);
        });
    }
    await t.test("the tick stands at the baseline, capped at the bar's end", () => {
        const row = { higherIsBetter: true, current: 100, target: 7200 };
        assert.equal(goalBar({ ...row, baseline: { prior: 3600, label: "yesterday" } }).tickPercent, 50);
        assert.equal(goalBar({ ...row, baseline: { prior: 9000, label: "yesterday" } }).tickPercent, 100);
        assert.equal(goalBar({ ...row, target: 0, baseline: { prior: 9000, label: "x" } }).tickPercent, null);
    });
});

test("goal preview rows", async (t) => {
    await t.test("switch rate against its limit: under, at and over", () => {
        const cases = [
            [12, "12/hr", " · 3 under limit ✓"],
            [15, "15/hr", " · 0 under limit ✓"],
            [18, "18/hr", " · 3 over limit"],
        ];
        for (const [switches, value, target] of cases) {
            const html = renderGoalPreview(snapshot({ max_switches_per_hr: 15 }, metrics(1800, switches, 0)), labels);
            assert.match(html, new RegExp(`<b style="color:#f0f0f5">${value}</b><span class="goals-prev-target">${target}</span>`));
        }
    });
    await t.test("focus met, with the kinder baseline", () => {
        const snap = snapshot(
            { focus_target_secs: 7200 },
            metrics(6000, 0, 0),
            metrics(6600, 0, 0),
            metrics(4800, 0, 0),
        );
        const [row] = goalPreviewRows(snap, labels);
        assert.equal(row.label, "Focus time");
        assert.equal(row.baseline.text, "+20m vs last Tue");
        const html = renderGoalPreview(snap, labels);
        assert.match(html, /<span class="goals-prev-target"> \/ 2h 0m<\/span>/);
        assert.match(html, /<div class="goals-prev-base good">\+20m vs last Tue<\/div>/);
        assert.match(html, /class="goals-bar-tick" style="left:66\.6+%" title="your last Tue"/);
    });
    await t.test("rows in order, only for targets set; the switch baseline uses rounded rates", () => {
        const snap = snapshot(
            { focus_target_secs: 3600, max_switches_per_hr: 20, max_distracting_secs: 600 },
            metrics(7200, 50, 900),
            metrics(3600, 31, 300),
            null,
        );
        const rows = goalPreviewRows(snap, labels);
        assert.deepEqual(
            rows.map((r) => [r.label, r.currentText, r.targetText, r.baseline?.text]),
            [
                ["Focus time", "2h 0m", "1h 0m", "+1h 0m vs yesterday"],
                ["App switches", "25/hr", "under 20/hr", "−6/hr vs yesterday"],
                ["Distracting time", "15m", "under 10m", "+10m vs yesterday"],
            ],
        );
        assert.equal(renderGoalPreview(snapshot({}, metrics(1, 1, 1)), labels), "");
    });
    await t.test("texts reach the markup escaped", () => {
        const html = renderGoalPreview(snapshot({ focus_target_secs: 60 }, metrics(60, 0, 0), metrics(0, 0, 0)), {
            priorDay: '<i>"day"</i>',
            lastWeek: "x",
        });
        assert.ok(!html.includes("<i>"));
        assert.match(html, /&lt;i&gt;&quot;day&quot;&lt;\/i&gt;/);
    });
});

test("goal facts for the takeaway", () => {
    assert.equal(goalFactsFromSnapshot(snapshot({}, metrics(0, 0, 0))), null);
    assert.equal(goalFactsFromSnapshot(null), null);
    assert.deepEqual(
        goalFactsFromSnapshot(
            snapshot({ focus_target_secs: 3600, max_switches_per_hr: 10, max_distracting_secs: 600 }, metrics(1800, 30, 600)),
        ),
        {
            focus: { current: 1800, target: 3600, met: false },
            switches: { current: 30, target: 10, met: false },
            distracting: { current: 600, target: 600, met: true },
        },
    );
});

test("share file names", () => {
    const cases = [
        ["Snappy", "snappy-2026-12-15.png"],
        ["", "pondrik-2026-12-15.png"],
        ["   ", "pondrik-2026-12-15.png"],
        [" Mr  Snappy ", "mr-snappy-2026-12-15.png"],
        [null, "pondrik-2026-12-15.png"],
    ];
    for (const [name, file] of cases) assert.equal(shareFileName(name, "2026-12-15"), file);
});

test("goals tab: turning the goal on and toggling", async (t) => {
    await t.test("enabledGoal", () => {
        const cases = [
            [
                "no goal, no suggestion: the fallback targets",
                undefined,
                null,
                { focus_target_secs: 7200, max_switches_per_hr: 30, max_distracting_secs: 1800, distracting_categories: ["social", "entertainment"] },
            ],
            [
                "no goal: the suggestion",
                null,
                { focus_target_secs: 5400, max_switches_per_hr: 25, max_distracting_secs: 900, days_sampled: 4 },
                { focus_target_secs: 5400, max_switches_per_hr: 25, max_distracting_secs: 900, distracting_categories: ["social", "entertainment"] },
            ],
            [
                "a disabled goal keeps its targets and list, untracked ones come back",
                { enabled: false, focus_target_secs: 3600, max_switches_per_hr: null, distracting_categories: [] },
                null,
                { focus_target_secs: 3600, max_switches_per_hr: 30, max_distracting_secs: 1800, distracting_categories: [] },
            ],
        ];
        for (const [name, old, suggestion, expected] of cases) {
            assert.deepEqual(enabledGoal(old, suggestion), { enabled: true, ...expected }, name);
        }
    });
    await t.test("untracking and tracking again restores the remembered value", () => {
        const focus = GOAL_TARGETS[0];
        const goal = { focus_target_secs: 5400 };
        toggleTarget(goal, focus, 5400);
        assert.equal("focus_target_secs" in goal, false);
        toggleTarget(goal, focus, 6300);
        assert.equal(goal.focus_target_secs, 6300);
    });
    await t.test("a chip is removed when chosen, else appended last", () => {
        const goal = { distracting_categories: ["social", "entertainment"] };
        toggleCategory(goal, "social");
        toggleCategory(goal, "deep-work");
        assert.deepEqual(goal.distracting_categories, ["entertainment", "deep-work"]);
        toggleCategory(goal, "entertainment");
        toggleCategory(goal, "deep-work");
        assert.deepEqual(goal.distracting_categories, []);
    });
    await t.test("slider ranges read from 30m to 8h 0m", () => {
        const [focus, switches] = GOAL_TARGETS;
        assert.deepEqual([focus.readout(focus.min), focus.readout(focus.max)], ["30m", "8h 0m"]);
        assert.equal(switches.readout(45), "45/hr");
    });
});

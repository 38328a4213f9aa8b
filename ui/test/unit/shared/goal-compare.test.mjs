import { test } from "node:test";
import assert from "node:assert/strict";
// West of UTC, so that reading a date key as UTC would land on the day before.
process.env.TZ = "America/Los_Angeles";

import { switchesPerHour, baselineLabels, compareToBaseline } from "../../../src/shared/goal-compare.js";

test("switchesPerHour divides by at least one hour", async (t) => {
    const cases = [
        [{ switches: 30, focus_secs: 1800 }, 30],
        [{ switches: 30, focus_secs: 7200 }, 15],
        [{ switches: 30, focus_secs: 0 }, 30],
        [{ switches: 0, focus_secs: 7200 }, 0],
        [{ switches: 10, focus_secs: 3600 }, 10],
        [{ switches: 45, focus_secs: 5400 }, 30],
    ];
    for (const [pair, expected] of cases) {
        await t.test(JSON.stringify(pair), () => assert.equal(switchesPerHour(pair), expected));
    }
});

test("baselineLabels", async (t) => {
    const cases = [
        // 2026-12-15 is a Tuesday.
        ["2026-12-15", true, { priorDay: "yesterday", lastWeek: "last Tue" }],
        ["2026-12-15", false, { priorDay: "prior day", lastWeek: "last Tue" }],
        ["2026-12-13", false, { priorDay: "prior day", lastWeek: "last Sun" }],
        ["2026-03-09", true, { priorDay: "yesterday", lastWeek: "last Mon" }],
    ];
    for (const [key, isToday, expected] of cases) {
        await t.test(`${key} today=${isToday}`, () => {
            assert.deepEqual(baselineLabels(key, isToday, "en-US"), expected);
        });
    }
});

test("compareToBaseline", async (t) => {
    const minutes = (secs) => `${Math.round(secs / 60)}m`;
    const rate = (n) => `${n}/hr`;
    const labels = { priorDay: "yesterday", lastWeek: "last Tue" };
    const cases = [
        {
            name: "beats only last week: last week is chosen",
            args: [6000, 6600, 4800, true, minutes],
            expected: { text: "+20m vs last Tue", good: true, prior: 4800, label: "last Tue" },
        },
        {
            name: "only yesterday, not beaten",
            args: [6000, 6600, null, true, minutes],
            expected: { text: "\u221210m vs yesterday", good: false, prior: 6600, label: "yesterday" },
        },
        {
            name: "beats both: the prior day comes first",
            args: [9000, 7200, 3600, true, minutes],
            expected: { text: "+30m vs yesterday", good: true, prior: 7200, label: "yesterday" },
        },
        {
            name: "beats neither: the last candidate is chosen",
            args: [1200, 6600, 4800, true, minutes],
            expected: { text: "\u221260m vs last Tue", good: false, prior: 4800, label: "last Tue" },
        },
        {
            name: "equal counts as beaten, with the plus-minus sign",
            args: [3600, 3600, undefined, true, minutes],
            expected: { text: "±0m vs yesterday", good: true, prior: 3600, label: "yesterday" },
        },
        {
            name: "lower is better",
            args: [12, 15, 9, false, rate],
            expected: { text: "\u22123/hr vs yesterday", good: true, prior: 15, label: "yesterday" },
        },
        {
            name: "lower is better, beats neither",
            args: [20, 15, 9, false, rate],
            expected: { text: "+11/hr vs last Tue", good: false, prior: 9, label: "last Tue" },
        },
        {
            name: "a zero baseline is present, not missing",
            args: [0, 0, null, false, rate],
            expected: { text: "±0/hr vs yesterday", good: true, prior: 0, label: "yesterday" },
        },
        {
            name: "only last week",
            args: [600, undefined, 1200, true, minutes],
            expected: { text: "\u221210m vs last Tue", good: false, prior: 1200, label: "last Tue" },
        },
    ];
    for (const { name, args, expected } of cases) {
        await t.test(name, () => assert.deepEqual(compareToBaseline(...args, labels), expected));
    }
    await t.test("neither day present gives none", () => {
        assert.equal(compareToBaseline(6000, null, undefined, true, minutes, labels), null);
    });
});

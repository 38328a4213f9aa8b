import { test } from "node:test";
import assert from "node:assert/strict";
import { statsDay, withDate } from "../../../support/week-days.mjs";

process.env.TZ = "Europe/Berlin";
// The chart modules reach the pet's name, whose module reads local storage when loaded.
await import("../../../support/fake-storage.mjs");
const { chronological, hourlyKindMinutes, hourlySwitches, pomodoroStartsByHour, rateDelta, weekFigures } = await import(
    "../../../../src/preferences/stats/week-charts.js"
);

const day = (dateStr, shape) => withDate(statsDay(dateStr, shape));

test("the days run oldest first, at most the last seven (or fourteen)", () => {
    const keys = Array.from({ length: 9 }, (_, i) => `2026-12-${String(17 - i).padStart(2, "0")}`);
    const days = keys.map((k) => ({ dateStr: k }));
    assert.deepEqual(
        chronological(days).map((d) => d.dateStr),
        ["2026-12-11", "2026-12-12", "2026-12-13", "2026-12-14", "2026-12-15", "2026-12-16", "2026-12-17"],
    );
    assert.equal(chronological(days, 14).length, 9);
    assert.deepEqual(chronological([]), []);
});

test("hourly figures of one day", () => {
    const d = day("2026-12-16", {
        focus: { 9: 45, 23: 60 },
        drift: { 9: 15 },
        switches: { 9: 4, 0: 1 },
        pomodoros: [{ hour: 9 }, { hour: 9 }, { hour: 14 }],
    });
    const focus = hourlyKindMinutes(d, "focus");
    assert.deepEqual([focus[9], focus[23], focus[10]], [45, 60, 0]);
    assert.equal(hourlyKindMinutes(d, "drift")[9], 15);
    assert.deepEqual([hourlySwitches(d)[9], hourlySwitches(d)[0]], [4, 1]);
    const starts = pomodoroStartsByHour(d);
    assert.deepEqual([starts[9], starts[14], starts[10]], [2, 1, 0]);
});

test("week figures", async (t) => {
    const cases = [
        {
            name: "a week without records",
            days: [day("2026-12-16"), day("2026-12-15"), day("2026-12-14")],
            expected: { focusSecs: 0, pomodoros: 0, switches: 0, dayCount: 3, rate: 0, peakHour: 0, peakMinutes: 0 },
        },
        {
            name: "no days at all still divides by one day",
            days: [],
            expected: { focusSecs: 0, pomodoros: 0, switches: 0, dayCount: 1, rate: 0, peakHour: 0, peakMinutes: 0 },
        },
        {
            name: "focus summed per hour over the days; the first busiest hour is the peak",
            days: [
                day("2026-12-16", { focus: { 9: 30, 14: 60 }, switches: { 9: 20 }, pomodoros: [{}, {}] }),
                day("2026-12-15", { focus: { 9: 30, 10: 60 }, switches: { 11: 10 }, pomodoros: [{}] }),
            ],
            // 3 h of focus, 30 switches: 10 an hour.
            expected: { focusSecs: 10800, pomodoros: 3, switches: 30, dayCount: 2, rate: 10, peakHour: 9, peakMinutes: 60 },
        },
        {
            name: "little focus: the rate is the count itself",
            days: [day("2026-12-16", { focus: { 9: 20 }, switches: { 9: 7 } })],
            expected: { focusSecs: 1200, pomodoros: 0, switches: 7, dayCount: 1, rate: 7, peakHour: 9, peakMinutes: 20 },
        },
    ];
    for (const c of cases) await t.test(c.name, () => assert.deepEqual(weekFigures(c.days), c.expected));
    await t.test("an eighth day is left out", () => {
        const days = Array.from({ length: 8 }, (_, i) => day(`2026-12-${String(16 - i).padStart(2, "0")}`, { focus: { 9: 10 } }));
        assert.equal(weekFigures(days).focusSecs, 7 * 600);
    });
});

test("the switch-rate difference rounds the difference of the exact rates", () => {
    const cases = [
        [{ currentSwitches: 45, currentFocusSecs: 5400, priorSwitches: 20, priorFocusSecs: 7200 }, 20],
        [{ currentSwitches: 10, currentFocusSecs: 0, priorSwitches: 10, priorFocusSecs: 3600 }, 0],
        // 7/1.5 − 9/2 = 4.67 − 4.5: the rounded rates would differ by 0, the exact ones by 0.17.
        [{ currentSwitches: 7, currentFocusSecs: 5400, priorSwitches: 9, priorFocusSecs: 7200 }, 0],
        [{ currentSwitches: 5, currentFocusSecs: 3600, priorSwitches: 30, priorFocusSecs: 3600 }, -25],
    ];
    for (const [delta, expected] of cases) assert.equal(rateDelta(delta), expected);
});

// The pure parts of the day view and the Stats tab: delta texts, the hour axis, comparison
// windows and the header labels.
import { test } from "node:test";
import assert from "node:assert/strict";
process.env.TZ = "Europe/Berlin";

import { installFakePlatform } from "../../../support/fake-platform.js";
installFakePlatform({ label: "ui-preferences" });
await import("../../../support/fake-storage.mjs");
const { buildDayStats, localDateKey, minuteOfDay } = await import("../../../../src/shared/stats-day-data.js");
const { focusDeltaText, countDeltaText, deltaClass, axisHours, cellRuns, switchBins, hourlyMinutes, appSpans } = await import("../../../../src/preferences/stats/day-charts.js");
const { sumWindow, hasData, dayHeaderLabel, weekRangeLabel, weekMonday, weekWindows } = await import("../../../../src/preferences/stats/stats-tab.js");

const DAY = new Date(2026, 11, 15);
const NOW = new Date(2026, 11, 17, 12);
const at = (hhmm) => `2026-12-15T${hhmm}:00+01:00`;
const act = (hhmm, bundle_id, state = "coding") => ({ type: "activity", ts: at(hhmm), state, bundle_id });

test("delta texts and their marks", async (t) => {
    const cases = [
        [focusDeltaText, 0, "±0m"], [focusDeltaText, 1500, "+25m"], [focusDeltaText, -3900, "−1h 5m"],
        [countDeltaText, 0, "±0"], [countDeltaText, 7, "+7"], [countDeltaText, -12, "−12"],
    ];
    for (const [fn, input, want] of cases) await t.test(`${fn.name}(${input})`, () => assert.equal(fn(input), want));
    assert.deepEqual([deltaClass(0, true), deltaClass(5, true), deltaClass(-5, true), deltaClass(5, false), deltaClass(-5, false)], ["", "good", "bad", "bad", "good"]);
});

test("hour axis: labels every 1, 2 or 3 hours by the window's length", async (t) => {
    const labelled = (end) => axisHours(end).filter((h) => h.labelled || h.last).map((h) => h.hour);
    const cases = [
        [420, [6, 7]], // today at 05:30: 06:00 to 07:00
        [581, [6, 7, 8, 9]], // 09:41: the last hour (10) lies past the window and is not drawn
        [720, [6, 7, 8, 9, 10, 11, 12]],
        [1080, [6, 8, 10, 12, 14, 16, 18]],
        [1380, [6, 9, 12, 15, 18, 21, 23]],
    ];
    for (const [end, want] of cases) await t.test(String(end), () => assert.deepEqual(labelled(end), want));
});

test("timeline runs, density bins and hourly minutes", () => {
    const stats = buildDayStats([act("09:00", "a.A"), act("09:03", "b.B", "social"), act("09:05", null, "idle")], DAY, NOW);
    const runs = cellRuns(stats).filter((r) => r.from >= 530 && r.from < 560);
    assert.deepEqual(runs.map((r) => [r.kind, r.from, r.to]), [["focus", 540, 543], ["drift", 543, 545], ["idle", 545, 1380]].filter(([, f]) => f < 560));
    assert.equal(cellRuns(stats)[0].from, 360);
    assert.equal(cellRuns(stats).at(-1).to, 1380);
    const bins = switchBins(stats);
    assert.equal(bins.length, (1380 - 360) / 5);
    assert.deepEqual(bins.find((b) => b.start === 540), { start: 540, value: 1 });
    assert.deepEqual(hourlyMinutes(stats)[9], { f: 3, d: 2 });
});

test("apps tape spans run in whole clock minutes up to the next activity", async (t) => {
    const rec = (ts, bundle_id) => ({ type: "activity", ts, state: "coding", bundle_id });
    const spans = (records, now = NOW) => appSpans(buildDayStats(records, DAY, now)).map((s) => [s.a.bundle_id, s.from, s.to, s.a0, s.a1]);
    const cases = [
        ["an app left within its minute leaves nothing", [rec("2026-12-15T09:00:40+01:00", "a.A"), rec("2026-12-15T09:00:50+01:00", "b.B"), rec("2026-12-15T09:10:20+01:00", "a.A")],
            [["b.B", 540, 550, 540, 550], ["a.A", 550, 551, 550, 551]]],
        ["no app, no span; the gap still ends the one before", [rec("2026-12-15T10:00:00+01:00", "a.A"), rec("2026-12-15T10:20:00+01:00", null)], [["a.A", 600, 620, 600, 620]]],
        ["clipped to the window", [rec("2026-12-15T05:30:00+01:00", "a.A"), rec("2026-12-15T06:15:00+01:00", "b.B"), rec("2026-12-15T22:59:00+01:00", "a.A"), rec("2026-12-16T00:03:00+01:00", "b.B")],
            [["a.A", 330, 375, 360, 375], ["b.B", 375, 1379, 375, 1379], ["a.A", 1379, 1443, 1379, 1380]]],
    ];
    for (const [name, records, want] of cases) await t.test(name, () => assert.deepEqual(spans(records), want));
});

test("comparison windows", () => {
    const stats = buildDayStats([act("00:00", "a.A"), act("00:04", "b.B"), act("23:58", "a.A")], DAY, NOW);
    assert.deepEqual(sumWindow([{ day: stats, start: 0, end: 1440 }]), { focusSecs: 60 * 11, switches: 2 });
    assert.deepEqual(sumWindow([{ day: stats, start: 0, end: 4 }]), { focusSecs: 240, switches: 0 });
    assert.deepEqual(sumWindow([{ day: stats, start: 0, end: 4 }, { day: stats, start: 1439, end: 1500 }]), { focusSecs: 300, switches: 0 });
    assert.equal(hasData(stats), true);
    assert.equal(hasData(buildDayStats([], DAY, NOW)), false);
    assert.equal(hasData(buildDayStats([act("09:00", null, "idle")], DAY, NOW)), true);

    // On a Wednesday: last Monday and Tuesday whole, last Wednesday up to the present minute.
    const w = weekWindows(["mon", "tue", "wed"], ["pmon", "ptue", "pwed", "pthu", "pfri"], 600);
    assert.deepEqual(w.current.map((x) => [x.day, x.end]), [["mon", 1440], ["tue", 1440], ["wed", 600]]);
    assert.deepEqual(w.prior.map((x) => [x.day, x.end]), [["pmon", 1440], ["ptue", 1440], ["pwed", 600]]);
});

test("headers", async (t) => {
    const cases = [
        [() => dayHeaderLabel(new Date(2026, 11, 15), "2026-12-15", "en-US"), { primary: "Today", sub: "December 15, 2026" }],
        [() => dayHeaderLabel(new Date(2026, 11, 14), "2026-12-15", "en-US"), { primary: "Yesterday", sub: "December 14, 2026" }],
        [() => dayHeaderLabel(new Date(2026, 11, 10), "2026-12-15", "en-US"), { primary: "Thursday", sub: "December 10, 2026" }],
        // Across the spring clock change the days still count whole.
        [() => dayHeaderLabel(new Date(2026, 2, 28), "2026-03-30", "en-US"), { primary: "Saturday", sub: "March 28, 2026" }],
        [() => dayHeaderLabel(new Date(2026, 2, 29), "2026-03-30", "en-US").primary, "Yesterday"],
        [() => weekRangeLabel(new Date(2026, 11, 7), new Date(2026, 11, 13), "en-US"), "December 7–13, 2026"],
        [() => weekRangeLabel(new Date(2026, 11, 28), new Date(2027, 0, 3), "en-US"), "Dec 28 – Jan 3, 2027"],
        [() => weekMonday(new Date(2026, 11, 16, 10), 0).toDateString(), new Date(2026, 11, 14).toDateString()],
        [() => weekMonday(new Date(2026, 11, 20, 23), 0).toDateString(), new Date(2026, 11, 14).toDateString()],
        [() => weekMonday(new Date(2026, 11, 14), 2).toDateString(), new Date(2026, 10, 30).toDateString()],
    ];
    for (const [i, [fn, want]] of cases.entries()) await t.test(String(i), () => assert.deepEqual(fn(), want));
});

// On the days the clocks change, the minute cells, the density, the apps tape and the pomodoro
// outlines all sit at the clock time the user saw.
test("one clock axis on the days the clocks change", async (t) => {
    const cases = [
        // day, offset of its afternoon
        ["clocks go forward", new Date(2026, 2, 29), "+02:00"],
        ["clocks go back", new Date(2026, 9, 25), "+01:00"],
    ];
    for (const [name, day, offset] of cases) {
        await t.test(name, () => {
            const date = localDateKey(day);
            const ts = (hhmm) => `${date}T${hhmm}:00${offset}`;
            const rec = (hhmm, bundle_id, state = "coding") => ({ type: "activity", ts: ts(hhmm), state, bundle_id });
            const records = [
                rec("14:00", "a.A"),
                rec("14:03", "b.B", "social"),
                rec("14:05", "a.A"),
                rec("14:07", null, "idle"),
                { type: "pomodoro", ts: ts("14:06"), start_ts: new Date(Date.parse(ts("14:00"))).toISOString(), duration_secs: 360, primary_state: "coding", pomodoro_number: 1 },
            ];
            const stats = buildDayStats(records, day, NOW);
            const runs = cellRuns(stats).filter((r) => r.kind !== "idle");
            assert.deepEqual(runs.map((r) => [r.kind, r.from, r.to]), [["focus", 840, 843], ["drift", 843, 845], ["focus", 845, 847]]);
            assert.equal(switchBins(stats).find((b) => b.value > 0).start, 840);
            assert.deepEqual(appSpans(stats).map((s) => [s.a.bundle_id, s.from, s.to]), [["a.A", 840, 843], ["b.B", 843, 845], ["a.A", 845, 847]]);
            assert.deepEqual(hourlyMinutes(stats)[14], { f: 5, d: 2 });
            assert.equal(stats.agg.totalFocusSecs, 300);
            assert.equal(stats.agg.totalSwitches, 2);
            assert.equal(minuteOfDay(Date.parse(stats.pomodoros[0].startTs)), 840);
        });
    }
});

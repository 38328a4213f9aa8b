import { test } from "node:test";
import assert from "node:assert/strict";
// December in Berlin is UTC+01:00; the records below carry that offset.
process.env.TZ = "Europe/Berlin";

import { installFakePlatform } from "../../support/fake-platform.js";
const fake = installFakePlatform({ label: "ui-preferences" });
const data = await import("../../../src/shared/stats-day-data.js");
const {
    buildDayStats,
    loadDayStats,
    loadRecentDays,
    summarizePomodoro,
    statsAppName,
    statsSiteName,
    activityName,
    urlHost,
    appColor,
    APP_PALETTE,
    formatDuration,
    formatRate,
    hourLabel,
    clockLabel,
    localDateKey,
} = data;

const DAY = new Date(2026, 11, 15); // a Tuesday, in the past relative to NOW
const NOW = new Date(2026, 11, 17, 12, 0);
const MIDNIGHT = DAY.getTime();
const at = (hhmm, secs = 0) => `2026-12-15T${hhmm}:${String(secs).padStart(2, "0")}+01:00`;
const act = (hhmm, bundle_id, state = "coding", extra = {}) => ({ type: "activity", ts: at(hhmm), state, bundle_id, ...extra });
const minute = (hhmm) => {
    const [h, m] = hhmm.split(":").map(Number);
    return h * 60 + m;
};
const kinds = (stats, from, to) => stats.agg.minutes.slice(minute(from), minute(to)).map((c) => c?.kind ?? null);

test("a day without records", () => {
    const stats = buildDayStats([], DAY, NOW);
    assert.equal(stats.dateStr, "2026-12-15");
    assert.equal(stats.date.getTime(), MIDNIGHT);
    assert.equal(stats.agg.minutes.length, 1440);
    assert.ok(stats.agg.minutes.every((c) => c === null));
    assert.equal(stats.agg.switches.length, 1440);
    assert.deepEqual(
        [stats.agg.totalFocusSecs, stats.agg.totalSwitches, stats.agg.topApps, stats.pomodoros, stats.viewEndMin],
        [0, 0, [], [], 1380],
    );
});

test("minute cells", async (t) => {
    const cases = [
        {
            name: "a record covers at most five minutes",
            records: [act("10:00", "com.microsoft.VSCode"), act("10:20", "com.microsoft.VSCode")],
            from: "09:59", to: "10:07",
            want: [null, "focus", "focus", "focus", "focus", "focus", null, null],
        },
        {
            name: "the later of two records in one minute owns it",
            records: [act("10:00", "com.microsoft.VSCode"), { ...act("10:00", "com.hnc.Discord", "social"), ts: at("10:00", 5) }],
            from: "10:00", to: "10:01",
            want: ["drift"],
        },
        {
            name: "sleep wins over an app, idle with an app is drift, no app is idle",
            records: [act("11:00", "com.apple.Safari", "sleeping"), act("11:01", "com.apple.Safari", "idle"), act("11:02", null, "browsing")],
            from: "11:00", to: "11:03",
            want: ["sleep", "drift", "idle"],
        },
        {
            name: "records come in any order and are sorted by time",
            records: [act("12:01", null, "idle"), act("12:00", "com.microsoft.VSCode")],
            from: "12:00", to: "12:02",
            want: ["focus", "idle"],
        },
        {
            name: "the last record of a past day runs past 23:00 for five minutes",
            records: [act("22:58", "com.microsoft.VSCode")],
            from: "22:57", to: "23:04",
            want: [null, "focus", "focus", "focus", "focus", "focus", null],
        },
    ];
    for (const c of cases) {
        await t.test(c.name, () => assert.deepEqual(kinds(buildDayStats(c.records, DAY, NOW), c.from, c.to), c.want));
    }
    await t.test("cells carry the display name, focus is counted over the whole day", () => {
        const stats = buildDayStats([act("00:00", "com.microsoft.VSCode"), act("23:58", "com.microsoft.VSCode")], DAY, NOW);
        assert.deepEqual(stats.agg.minutes[0], { kind: "focus", app: "VS Code" });
        assert.equal(stats.agg.totalFocusSecs, 60 * (5 + 2));
    });
});

test("paused minutes fill only what activity left empty", async (t) => {
    const cases = [
        {
            name: "an end without a start pauses from midnight",
            records: [{ type: "pause-end", ts: at("08:30") }, act("08:00", "com.microsoft.VSCode")],
            check: (s) => {
                assert.equal(s.agg.minutes[0].kind, "paused");
                assert.equal(s.agg.minutes[479].kind, "paused");
                assert.equal(s.agg.minutes[480].kind, "focus");
                assert.equal(s.agg.minutes[509].kind, "paused");
                assert.equal(s.agg.minutes[510], null);
            },
        },
        {
            name: "a second start replaces an open one; a start left open runs to the day's end",
            records: [
                { type: "pause-start", ts: at("13:00") },
                { type: "pause-start", ts: at("13:10") },
                { type: "pause-end", ts: at("13:20") },
                { type: "pause-start", ts: at("23:50") },
            ],
            check: (s) => {
                assert.deepEqual(kinds(s, "13:09", "13:21"), [null, ...Array(10).fill("paused"), null]);
                assert.equal(s.agg.minutes[1439].kind, "paused");
                assert.equal(s.agg.minutes[minute("23:49")], null);
            },
        },
    ];
    for (const c of cases) await t.test(c.name, () => c.check(buildDayStats(c.records, DAY, NOW)));
    await t.test("today: an open pause ends at the present minute", () => {
        const now = new Date(2026, 11, 15, 21, 10);
        const s = buildDayStats([{ type: "pause-start", ts: at("21:00") }], DAY, now);
        assert.deepEqual(kinds(s, "20:59", "21:11"), [null, ...Array(10).fill("paused"), null]);
    });
});

test("app switches", async (t) => {
    const cases = [
        ["A, no app, A: none", [act("09:00", "a.A"), act("09:01", null, "idle"), act("09:02", "a.A")], {}],
        ["A then B: one at B's minute", [act("09:00", "a.A"), act("09:03", "b.B")], { [minute("09:03")]: 1 }],
        ["A, B, A in one minute", [act("09:00", "a.A"), { ...act("09:00", "b.B"), ts: at("09:00", 20) }, { ...act("09:00", "a.A"), ts: at("09:00", 40) }], { 540: 2 }],
        ["a record of the previous day neither counts nor becomes the last app", [{ ...act("09:00", "b.B"), ts: "2026-12-14T23:59:00+01:00" }, act("09:00", "a.A")], {}],
    ];
    for (const [name, records, want] of cases) {
        await t.test(name, () => {
            const s = buildDayStats(records, DAY, NOW);
            const got = Object.fromEntries(s.agg.switches.flatMap((v, i) => (v ? [[i, v]] : [])));
            assert.deepEqual(got, Object.fromEntries(Object.entries(want).map(([k, v]) => [Number(k), v])));
            assert.equal(s.agg.totalSwitches, Object.values(want).reduce((a, b) => a + b, 0));
        });
    }
});

test("top apps", async (t) => {
    await t.test("capped at 300 s each, sleeping left out, idle counted, most first, six kept", () => {
        const records = [
            act("08:00", "com.microsoft.VSCode"), // 300 (capped from 600)
            act("08:10", "com.apple.Safari", "sleeping"), // left out
            act("08:11", "com.tinyspeck.slackmacgap", "idle"), // 60
            act("08:12", "com.microsoft.VSCode"), // 120 → 420
            act("08:14", "a.One"), act("08:15", "a.Two"), act("08:16", "a.Three"), act("08:17", "a.Four"),
            act("08:17", "a.Five"), // same time as Four: 0 s for Four
            act("08:18", "a.Six"), // last of a past day: 300
        ];
        const { topApps } = buildDayStats(records, DAY, NOW).agg;
        assert.deepEqual(topApps, [
            { name: "VS Code", secs: 420 },
            { name: "Six", secs: 300 },
            { name: "Slack", secs: 60 },
            { name: "One", secs: 60 },
            { name: "Two", secs: 60 },
            { name: "Three", secs: 60 },
        ]);
    });
    await t.test("seconds keep their fractions", () => {
        const records = [act("08:00", "a.A"), { ...act("08:00", "a.B"), ts: "2026-12-15T08:00:00.500+01:00" }];
        assert.deepEqual(buildDayStats(records, DAY, NOW).agg.topApps.find((a) => a.name === "A"), { name: "A", secs: 0.5 });
    });
});

test("pomodoro summaries", async (t) => {
    const pomo = (extra) => ({ type: "pomodoro", ts: at("10:25"), start_ts: "2026-12-15T09:00:00.000Z", duration_secs: 1500, primary_state: "coding", pomodoro_number: 3, ...extra });
    // The monitor writes a record at least every minute while an app is in front; one lasts five minutes at most.
    const segs = [
        act("10:00", "com.microsoft.VSCode", "coding-music"),
        act("10:05", "com.microsoft.VSCode", "coding-music"),
        ...["10:10", "10:15", "10:20"].map((t) => act(t, "com.google.Chrome", "browsing")),
    ];
    const summary = (records, extra) => buildDayStats([...records, pomo(extra)], DAY, NOW).pomodoros[0];
    const cases = [
        ["focused mode counts the primary state, music or not", segs, { focus_mode: "focused" }, { focusPercent: 40, switchCount: 1 }],
        ["normal mode counts every state but idle and sleep", segs, { focus_mode: "normal" }, { focusPercent: 100, switchCount: 1 }],
        ["chill mode leaves idle out", [act("10:00", "a.A", "coding"), act("10:05", "a.A", "idle-music")], { focus_mode: "chill" }, { focusPercent: 20, switchCount: 0 }],
        ["an absent mode is focused", segs, { focus_mode: undefined }, { focusPercent: 40, focusMode: "focused" }],
        ["a record before the start opens the first segment", [...["09:58", "10:02", "10:06", "10:10"].map((t) => act(t, "a.A", "coding")), act("10:15", "b.B", "email")], { focus_mode: "monk" }, { focusPercent: 60, switchCount: 1 }],
        ["app, unknown, app counts one", [act("10:00", "a.A"), act("10:05", null, "idle"), act("10:10", "b.B")], {}, { switchCount: 1 }],
        // As the day's total counts them: Preferences closed writes an app-less record between two of the same app.
        ["app, unknown, same app counts none", [act("10:00", "a.A"), act("10:05", null, "coding"), act("10:10", "a.A")], {}, { switchCount: 0 }],
        ["an app-less record in a focus state is no focus", [act("10:00", "a.A"), act("10:05", null, "coding"), act("10:10", "a.A")], { focus_mode: "normal" }, { focusPercent: 40 }],
        ["no records: one segment of the primary state, no focus", [], {}, { focusPercent: 0, switchCount: 0 }],
        // Nothing recorded from 10:05 on (the user was in Preferences): the band shows five minutes.
        ["a record after the end is not taken; a record lasts five minutes at most", [act("10:00", "a.A", "coding"), act("10:30", "b.B", "email")], {}, { focusPercent: 20, switchCount: 0 }],
        ["a pomodoro spent in Preferences after a record before it", [act("09:50", "a.A", "coding")], { focus_mode: "normal" }, { focusPercent: 0 }],
        ["absent number and state", [], { pomodoro_number: 0, primary_state: undefined }, { number: 1, primaryState: "coding" }],
    ];
    for (const [name, records, extra, want] of cases) {
        await t.test(name, () => {
            const got = summary(records, extra);
            for (const [k, v] of Object.entries(want)) assert.equal(got[k], v, k);
        });
    }
    await t.test("start and end as stored when the pomodoro began on this day", () => {
        const got = summary([], {});
        assert.equal(got.startTs, "2026-12-15T09:00:00.000Z");
        assert.equal(got.endTs, at("10:25"));
    });
    await t.test("a pomodoro from before midnight starts at midnight and is measured after it", () => {
        const records = [act("00:00", "a.A", "coding"), act("00:05", "a.A", "coding")];
        const rec = { type: "pomodoro", ts: at("00:10"), start_ts: "2026-12-14T22:50:00.000Z", primary_state: "coding", pomodoro_number: 1 };
        const [{ startTs, focusPercent }] = buildDayStats([...records, rec], DAY, NOW).pomodoros;
        assert.equal(startTs, new Date(MIDNIGHT).toISOString());
        assert.equal(focusPercent, 100);
    });
    await t.test("an unreadable start makes an empty pomodoro, not a broken one", () => {
        const got = summarizePomodoro({ ts: at("10:25"), start_ts: "soon" }, [], MIDNIGHT);
        assert.equal(got.focusPercent, 0);
        assert.equal(got.startTs, "soon");
    });
});

test("intents: the latest per pomodoro, kind typed when absent", () => {
    const pomo = (n, end) => ({ type: "pomodoro", ts: at(end), start_ts: at(end), pomodoro_number: n });
    const intent = (n, hhmm, text, kind) => ({ type: "intent", ts: at(hhmm), pomodoro_number: n, text, elapsed_secs: 0, ...(kind ? { kind } : {}) });
    const records = [
        pomo(1, "09:25"), pomo(2, "10:25"), pomo(3, "11:25"),
        intent(1, "09:05", "write the report"),
        intent(2, "10:10", "later one wins", "break"), intent(2, "10:05", "earlier"),
        intent(3, "11:01", "fix <b>bug</b>"), intent(3, "11:20", ""),
        { type: "intent", ts: at("11:30"), text: "no number" },
    ];
    const got = buildDayStats(records, DAY, NOW).pomodoros.map((p) => [p.intentText, p.intentKind]);
    assert.deepEqual(got, [["write the report", "typed"], ["later one wins", "break"], [undefined, undefined]]);
});

test("viewEndMin", async (t) => {
    const cases = [
        [new Date(2026, 11, 15, 5, 30), 420],
        [new Date(2026, 11, 15, 9, 41), 581],
        [new Date(2026, 11, 15, 23, 40), 1380],
        [NOW, 1380],
    ];
    for (const [now, want] of cases) {
        await t.test(now.toString(), () => assert.equal(buildDayStats([], DAY, now).viewEndMin, want));
    }
});

test("display names", async (t) => {
    const cases = [
        ["com.google.Chrome", "https://gist.github.com/me", "GitHub"],
        ["com.google.chrome", "https://www.youtube.com/watch?v=1", "YouTube"],
        ["com.google.Chrome", "not an address", "Chrome"],
        ["com.google.Chrome", null, "Chrome"],
        ["com.apple.Safari", "https://mail.google.com/mail/u/0", "Gmail"],
        ["com.apple.Safari", "https://a.b.docs.google.com/", "a.b.docs.google.com"],
        ["com.apple.Safari", "https://console.anthropic.com/x", "Anthropic Console"],
        ["com.apple.Safari", "https://unknown.example/", "unknown.example"],
        ["org.mozilla.firefox", "https://pondrik.invalid/", "pondrik.invalid"],
        ["com.microsoft.VSCode", "https://github.com/", "VS Code"],
        ["com.todoist.mac.Todoist", null, "Todoist"],
        ["org.example.notes", null, "Notes"],
        ["org.example.my-app", null, "My-app"],
        ["gimp", null, "Gimp"],
        // Linux identifiers: their rows, and browsers under the site's name.
        ["debian-xterm", null, "XTerm"],
        ["org.xfce.mousepad", null, "Mousepad"],
        ["org.gnome.TextEditor", null, "Text Editor"],
        ["chromium", null, "Chromium"],
        ["chromium", "https://github.com/x", "GitHub"],
        ["firefox-esr", "https://www.reddit.com/", "Reddit"],
        ["thunderbird", null, "Thunderbird"],
        [null, "https://github.com", ""],
    ];
    for (const [bundle, url, want] of cases) {
        await t.test(`${bundle} ${url}`, () => assert.equal(activityName(bundle, url), want));
    }
    assert.equal(statsAppName("COM.GOOGLE.CHROME.canary"), "Chrome");
    assert.equal(statsSiteName("twitter.com"), "X");
    assert.equal(urlHost("https://www.www.example.com/"), "www.example.com");
    assert.equal(urlHost("mailto:"), null);
});

test("app colours: listed, else hashed into the palette and kept", () => {
    assert.equal(appColor("VS Code"), "#6c9aa0");
    // "ab": (0*31 + 97)*31 + 98 = 3105, 3105 mod 10 = 5
    assert.equal(appColor("ab"), APP_PALETTE[5]);
    assert.equal(appColor(""), APP_PALETTE[0]);
    const long = "x".repeat(50); // wraps past 2^32
    let h = 0;
    for (const c of long) h = (h * 31 + c.charCodeAt(0)) % 2 ** 32;
    assert.equal(appColor(long), APP_PALETTE[h % 10]);
    assert.equal(appColor(long), appColor(long));
});

test("formats", async (t) => {
    const cases = [
        [formatDuration, 0, "0m"], [formatDuration, 45 * 60 + 59, "45m"], [formatDuration, 3600, "1h 0m"],
        [formatDuration, 2 * 3600 + 5 * 60, "2h 5m"], [formatDuration, 59.9, "0m"],
        [formatRate, 12, "12/hr"],
        [hourLabel, 0, "12a"], [hourLabel, 6, "6a"], [hourLabel, 12, "12p"], [hourLabel, 15, "3p"], [hourLabel, 23, "11p"],
        [clockLabel, 0, "12:00 AM"], [clockLabel, 545, "9:05 AM"], [clockLabel, 810, "1:30 PM"], [clockLabel, 720, "12:00 PM"], [clockLabel, 1439, "11:59 PM"],
        [localDateKey, new Date(987, 0, 5), "0987-01-05"],
    ];
    for (const [fn, input, want] of cases) {
        await t.test(`${fn.name}(${input})`, () => assert.equal(fn(input), want));
    }
});

test("loading days through the command", async (t) => {
    await t.test("asks for the day's key; a refused day is a day without records", async () => {
        fake.reject("get_sessions_for_date", "bad date");
        const s = await loadDayStats(DAY, NOW);
        assert.deepEqual(fake.argsOf("get_sessions_for_date").at(-1), { date: "2026-12-15" });
        assert.equal(s.agg.totalFocusSecs, 0);
    });
    await t.test("n days newest first, across a clock change", async () => {
        fake.clear();
        fake.answer("get_sessions_for_date", ({ date }) => (date === "2026-03-29" ? [act("10:00", "a.A")] : []));
        const days = await loadRecentDays(new Date(2026, 2, 30, 0, 30), 3, NOW);
        assert.deepEqual(days.map((d) => d.dateStr), ["2026-03-30", "2026-03-29", "2026-03-28"]);
        assert.deepEqual(fake.argsOf("get_sessions_for_date").map((a) => a.date), ["2026-03-30", "2026-03-29", "2026-03-28"]);
    });
    await t.test("identifiers no table names take the desktop's name once it answers", async () => {
        fake.clear();
        fake.answer("get_sessions_for_date", [act("10:00", "org.example.Planner"), act("10:05", "debian-xterm"), act("10:09", "org.example.odd")]);
        fake.reject("get_app_names", "no desktop");
        let s = await loadDayStats(DAY, NOW);
        assert.deepEqual(s.activities.map((a) => a.app_name), ["Planner", "XTerm", "Odd"]);
        fake.answer("get_app_names", ({ bundleIds }) =>
            bundleIds.map((id) => ({ bundle_id: id, name: id === "org.example.Planner" ? "Example Planner" : null })),
        );
        s = await loadDayStats(DAY, NOW);
        assert.deepEqual(s.activities.map((a) => a.app_name), ["Example Planner", "XTerm", "Odd"]);
        // Asked about only what no row names; answered identifiers are not asked again.
        assert.deepEqual(fake.argsOf("get_app_names").map((a) => a.bundleIds), [
            ["org.example.Planner", "org.example.odd"],
            ["org.example.Planner", "org.example.odd"],
        ]);
        await loadDayStats(DAY, NOW);
        assert.equal(fake.argsOf("get_app_names").length, 2);
    });
});

// Day logs whose time stamps sort otherwise than their instants: the day the clocks go back (the
// hour from 02:00 comes twice, first at +02:00, then at +01:00) and a change of time zone. The
// backend's goal card measures the same files (tests/goals/goal_metrics_test.cpp).
test("a day as long as the clocks make it: the last hour of a 25-hour day counts, a 23-hour day ends at its midnight", async (t) => {
    const rec = (ts, bundle_id, state) => ({ type: "activity", ts, state, bundle_id });
    await t.test("the autumn day, 1,500 minutes", () => {
        const day = new Date(2026, 9, 25);
        const evening = (hhmm, bundle, state) => rec(`2026-10-25T${hhmm}:00+01:00`, bundle, state);
        const records = [evening("22:40", "com.microsoft.vscode", "coding"), evening("22:45", "com.microsoft.vscode", "coding")];
        for (let m = 50; m < 90; m += 5) records.push(evening(`${22 + Math.floor(m / 60)}:${String(m % 60).padStart(2, "0")}`, "org.xfce.mousepad", "writing"));
        records.push(evening("23:30", "com.microsoft.vscode", "coding"));
        for (const mm of ["35", "40", "45", "50", "55"]) records.push(evening(`23:${mm}`, "org.xfce.mousepad", "writing"));
        assert.equal(data.dayMinutes(day.getTime()), 1500);
        const stats = buildDayStats(records, day, NOW);
        assert.equal(stats.agg.totalFocusSecs, 80 * 60, "22:40 to midnight");
        assert.equal(stats.agg.totalSwitches, 3);
        // The strip draws on the clock's minutes.
        assert.equal(stats.agg.minutes.length, 1440);
        assert.deepEqual(kinds(stats, "23:05", "23:07"), ["focus", "focus"]);
        assert.equal(stats.agg.minutes[minute("23:55")]?.kind, "focus");
        assert.deepEqual([minute("22:50"), minute("23:30"), minute("23:35")].map((m) => stats.agg.switches[m]), [1, 1, 1]);
    });
    await t.test("the spring day, 1,380 minutes", () => {
        const day = new Date(2026, 2, 29);
        assert.equal(data.dayMinutes(day.getTime()), 1380);
        const stats = buildDayStats([rec("2026-03-29T23:50:00+02:00", "com.microsoft.vscode", "coding")], day, NOW);
        assert.equal(stats.agg.totalFocusSecs, 5 * 60);
        assert.deepEqual(kinds(stats, "23:49", "23:56"), [null, "focus", "focus", "focus", "focus", "focus", null]);
    });
});

test("records are taken in the order of their instants, as the goal card takes them", async () => {
    const { readFile } = await import("node:fs/promises");
    const dayLog = async (name) =>
        (await readFile(new URL(`../../../../tests/fixtures/day_log/${name}`, import.meta.url), "utf8"))
            .split("\n")
            .filter(Boolean)
            .map((line) => JSON.parse(line));
    const cases = [
        // file, day, focus seconds the goal card measures, apps in the order used
        ["clocks-go-back.jsonl", new Date(2026, 9, 25), 900, ["VS Code", "VS Code", null, "VS Code", null]],
        ["zone-change.jsonl", new Date(2026, 2, 10), 600, ["VS Code", "Notion", null]],
    ];
    for (const [name, day, focusSecs, apps] of cases) {
        const stats = buildDayStats(await dayLog(name), day, NOW);
        assert.equal(stats.agg.totalFocusSecs, focusSecs, name);
        assert.deepEqual(stats.activities.map((a) => a.app_name || null), apps, name);
        const times = stats.activities.map((a) => a.time);
        assert.deepEqual(times, [...times].sort((x, y) => x - y), name);
    }
    // The latest intent is the last in time, whatever its stamp's text says.
    const back = buildDayStats(await dayLog("clocks-go-back.jsonl"), new Date(2026, 9, 25), NOW);
    assert.equal(back.pomodoros[0].intentText, "second pass");
    // One instant: the log's order stands, so the intent written last wins.
    const same = "2026-10-25T09:00:00+01:00";
    const tied = buildDayStats(
        [
            { type: "pomodoro", ts: same, start_ts: "2026-10-25T07:35:00.000Z", duration_secs: 1500, primary_state: "coding", pomodoro_number: 2 },
            { type: "intent", ts: same, pomodoro_number: 2, text: "written first" },
            { type: "intent", ts: "2026-10-25T08:00:00+00:00", pomodoro_number: 2, text: "written last" },
        ],
        new Date(2026, 9, 25),
        NOW,
    );
    assert.equal(tied.pomodoros[0].intentText, "written last");
});

// Made-up days of the statistics (the `DayStats` shape) for the week charts' tests.
//     statsDay("2026-12-16", { focus: { 9: 45 }, drift: { 9: 15 }, pomodoros: [{ hour: 9 }], switches: { 9: 4 } })
// focus / drift: minutes of that kind in each hour (from the hour's start);
// pomodoros: {hour, primaryState, focusPercent}; switches: app switches at each hour's first minute.
// The answer is plain JSON: `date` is left out (JSON has no dates), `withDate` adds it.
export function statsDay(dateStr, { focus = {}, drift = {}, pomodoros = [], switches = {} } = {}) {
    const minutes = new Array(1440).fill(null);
    const fill = (hours, kind) => {
        for (const [hour, count] of Object.entries(hours)) {
            const start = Number(hour) * 60 + (kind === "drift" ? 60 - count : 0);
            for (let m = start; m < start + count; m += 1) minutes[m] = { kind, app: "App" };
        }
    };
    fill(focus, "focus");
    fill(drift, "drift");
    const perMinute = new Array(1440).fill(0);
    for (const [hour, n] of Object.entries(switches)) perMinute[Number(hour) * 60] = n;
    const pad = (n) => String(n).padStart(2, "0");
    return {
        dateStr,
        activities: [],
        pomodoros: pomodoros.map((p, i) => ({
            number: i + 1,
            startTs: `${dateStr}T${pad(p.hour ?? 9)}:10:00`,
            endTs: `${dateStr}T${pad(p.hour ?? 9)}:35:00`,
            primaryState: p.primaryState ?? "coding",
            focusMode: "focused",
            focusPercent: p.focusPercent ?? 100,
            switchCount: 0,
        })),
        agg: {
            minutes,
            switches: perMinute,
            topApps: [],
            totalFocusSecs: 60 * minutes.filter((c) => c?.kind === "focus").length,
            totalSwitches: perMinute.reduce((a, b) => a + b, 0),
        },
        viewEndMin: 1380,
    };
}

// The day with its local midnight as `date`; also usable inside a page.
export function withDate(day) {
    const [y, m, d] = day.dateStr.split("-").map(Number);
    return { ...day, date: new Date(y, m - 1, d) };
}

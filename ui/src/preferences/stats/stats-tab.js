// The Stats tab: a Day/Week switch, previous and next, and the view of the
// chosen day or week. Days load into a cache that lives as long as the tab;
// every render has a generation, and answers that arrive after a newer render
// started are dropped.
import { el } from "../../shared/dom.js";
import { baselineLabels } from "../../shared/goal-compare.js";
import { fetchGoalSnapshot } from "../../shared/goal-snapshot.js";
import { renderDayView } from "./day-charts.js";
import { addDays, loadDayStats, loadRecentDays, localDateKey, localMidnight, minuteOfDay } from "../../shared/stats-day-data.js";

const RECENT_DAYS = 14;
const MAX_DAY_INDEX = 60;
const MAX_WEEK_OFFSET = 52;
const RESIZE_SETTLE_MS = 120;
const DAY_MS = 86_400_000;
const FULL_DAY = 1440;

// Modules loaded when the tab first needs them; a view whose module fails to load is left out.
const optional = {
    weekCharts: () => import("./week-charts.js"),
    statsTexts: () => import("./stats-texts.js"),
    shareCard: () => import("./share-card.js"),
    rulesTab: () => import("../rules/rules-tab.js"),
};

async function optionalExport(load, exportName) {
    try {
        const fn = (await load())[exportName];
        return typeof fn === "function" ? fn : null;
    } catch {
        return null;
    }
}

// ---- pure helpers -------------------------------------------------------------------------

// Focus seconds and switches over [start, end) minutes of each day.
export function sumWindow(windows) {
    let focus = 0;
    let switches = 0;
    for (const { day, start, end } of windows) {
        for (let m = Math.max(0, start); m < Math.min(FULL_DAY, end); m += 1) {
            if (day.agg.minutes[m]?.kind === "focus") focus += 60;
            switches += day.agg.switches[m] ?? 0;
        }
    }
    return { focusSecs: focus, switches };
}

export function hasData(day) {
    return Boolean(day) && (day.activities.length > 0 || day.agg.totalFocusSecs > 0 || day.agg.totalSwitches > 0);
}

export function makeDelta(current, prior, label) {
    return {
        focusSecsDelta: current.focusSecs - prior.focusSecs,
        switchesDelta: current.switches - prior.switches,
        currentFocusSecs: current.focusSecs,
        priorFocusSecs: prior.focusSecs,
        currentSwitches: current.switches,
        priorSwitches: prior.switches,
        label,
    };
}

const dateOfKey = (key) => {
    const [y, m, d] = key.split("-").map(Number);
    return new Date(y, m - 1, d);
};

export function dayHeaderLabel(date, todayKey, locale = undefined) {
    const days = Math.round((dateOfKey(todayKey) - localMidnight(date)) / DAY_MS);
    const primary = days === 0 ? "Today" : days === 1 ? "Yesterday" : date.toLocaleDateString(locale, { weekday: "long" });
    return { primary, sub: date.toLocaleDateString(locale, { month: "long", day: "numeric", year: "numeric" }) };
}

export function weekRangeLabel(monday, end, locale = undefined) {
    const month = (d, style) => d.toLocaleDateString(locale, { month: style });
    if (monday.getMonth() === end.getMonth() && monday.getFullYear() === end.getFullYear()) {
        return `${month(monday, "long")} ${monday.getDate()}–${end.getDate()}, ${end.getFullYear()}`;
    }
    return `${month(monday, "short")} ${monday.getDate()} – ${month(end, "short")} ${end.getDate()}, ${end.getFullYear()}`;
}

// The Monday of the week `offset` weeks before the one holding `today`.
export function weekMonday(today, offset) {
    const midnight = localMidnight(today);
    return addDays(midnight, -((midnight.getDay() + 6) % 7) - 7 * offset);
}

// The minutes compared between this week and the one before: whole days, the
// last current day (and the prior week's day in its place) cut at `cutMinute`.
export function weekWindows(current, prior, cutMinute) {
    const cut = (days) => days.map((day, i) => ({ day, start: 0, end: i === days.length - 1 ? cutMinute : FULL_DAY }));
    return { current: cut(current), prior: cut(prior.slice(0, current.length)) };
}

// ---- the tab ------------------------------------------------------------------------------

export async function buildStatsTab(container) {
    const now = new Date();
    const todayKey = localDateKey(now);
    const state = { view: "day", dayIndex: 0, weekOffset: 0, cache: [], week: [], generation: 0 };
    const isCurrent = (g) => g === state.generation;

    const viewButtons = ["Day", "Week"].map((word, i) =>
        el("button", { className: `pk-view-tab${i === 0 ? " on" : ""}`, text: word, attrs: { type: "button" }, dataset: { view: word.toLowerCase() } }),
    );
    const prev = el("button", { className: "pk-nav-btn", text: "‹", attrs: { type: "button", "aria-label": "Previous" } });
    const next = el("button", { className: "pk-nav-btn", text: "›", attrs: { type: "button", "aria-label": "Next" } });
    const headerLabel = el("div", { className: "pk-header-label" });
    const headerDate = el("div", { className: "pk-header-date" });
    const body = el("div", { className: "pk-view-body" }, [el("div", { className: "pk-loading", text: "Loading stats…" })]);
    const root = el("div", { className: "stats-content" }, [
        el("header", { className: "pk-header" }, [
            el("div", { className: "pk-view-tabs" }, viewButtons),
            el("div", { className: "pk-header-nav" }, [prev, el("div", { className: "pk-header-center" }, [headerLabel, headerDate]), next]),
        ]),
        body,
    ]);
    if (container) container.append(root);

    try {
        state.cache = await loadRecentDays(now, RECENT_DAYS);
    } catch (e) {
        console.error("[stats] initial fetch failed", e);
        state.cache = [];
    }

    const [weekView, createStatsTexts, renderGoalPreview] = await Promise.all([
        optionalExport(optional.weekCharts, "renderWeekView"),
        optionalExport(optional.statsTexts, "createStatsTexts"),
        optionalExport(optional.shareCard, "renderGoalPreview"),
    ]);
    const texts = createStatsTexts ? createStatsTexts({ isCurrent }) : null;

    // ---- days and weeks ----

    // Renders overlap when the user presses on quickly; they share a day that is still
    // loading, so the cache never holds a day twice (which would shift every index after it).
    const loading = new Map();

    function getDay(date) {
        const key = localDateKey(date);
        const cached = state.cache.find((d) => d.dateStr === key);
        if (cached) return Promise.resolve(cached);
        if (!loading.has(key)) {
            const load = loadDayStats(date)
                .then((day) => {
                    const at = state.cache.findIndex((d) => d.dateStr <= day.dateStr);
                    if (at === -1) state.cache.push(day);
                    else if (state.cache[at].dateStr === day.dateStr) return state.cache[at];
                    else state.cache.splice(at, 0, day);
                    return day;
                })
                .finally(() => loading.delete(key));
            loading.set(key, load);
        }
        return loading.get(key);
    }

    async function loadWeek(offset) {
        const today = localMidnight(now);
        const monday = weekMonday(now, offset);
        const days = [];
        for (let i = 0; i < 7; i += 1) {
            const date = addDays(monday, i);
            if (date > today) break;
            days.push(await getDay(date));
        }
        return days.reverse();
    }

    // ---- header ----

    function updateHeader() {
        let atStart;
        if (state.view === "day") {
            const day = state.cache[state.dayIndex];
            const label = day ? dayHeaderLabel(day.date, todayKey) : { primary: "—", sub: "" };
            headerLabel.textContent = label.primary;
            headerDate.textContent = label.sub;
            atStart = state.dayIndex === 0;
        } else {
            const monday = weekMonday(now, state.weekOffset);
            const sunday = addDays(monday, 6);
            const end = state.weekOffset === 0 && sunday > localMidnight(now) ? localMidnight(now) : sunday;
            headerLabel.textContent =
                state.weekOffset === 0 ? "This week" : state.weekOffset === 1 ? "Last week" : `${state.weekOffset} weeks ago`;
            headerDate.textContent = weekRangeLabel(monday, end);
            atStart = state.weekOffset === 0;
        }
        prev.disabled = false;
        next.disabled = atStart;
        next.classList.toggle("disabled", atStart);
    }

    // ---- goal card ----

    function fillGoalCard(card, snapshot, day) {
        if (!card || !snapshot || !renderGoalPreview) return;
        const html = renderGoalPreview(snapshot, baselineLabels(day.dateStr, snapshot.is_today));
        if (!html) return;
        const rows = el("div", { className: "goals-preview" });
        // The preview builds its rows with every text escaped.
        rows.innerHTML = html;
        card.replaceChildren(
            el("div", { className: "pk-section-head" }, [
                el("div", { className: "pk-section-titles" }, [
                    el("div", { className: "pk-section-title", text: snapshot.is_today ? "Today's goal" : "Goal progress" }),
                    el("div", {
                        className: "pk-section-sub",
                        text: snapshot.is_today
                            ? "progress vs target · tick = your fairer baseline"
                            : "full day vs the same point in your baselines",
                    }),
                ]),
            ]),
            rows,
        );
        card.hidden = false;
    }

    // ---- rendering ----

    let redrawShown = null;

    async function renderDay(g) {
        while (state.dayIndex >= state.cache.length) {
            const base = state.cache.length ? addDays(state.cache.at(-1).date, -1) : now;
            try {
                await getDay(base);
            } catch {
                break;
            }
        }
        if (!isCurrent(g)) return;
        updateHeader();
        const day = state.cache[state.dayIndex];
        if (!day) {
            redrawShown = null;
            body.replaceChildren(el("div", { className: "pk-empty", text: "No data for this day." }));
            return;
        }
        const isToday = day.dateStr === todayKey;
        let delta = null;
        try {
            const prior = await getDay(addDays(day.date, -1));
            if (!isCurrent(g)) return;
            if (hasData(prior)) {
                const end = isToday ? minuteOfDay(new Date()) : FULL_DAY;
                delta = makeDelta(
                    sumWindow([{ day, start: 0, end }]),
                    sumWindow([{ day: prior, start: 0, end }]),
                    isToday ? "vs yesterday" : "vs prior day",
                );
            }
        } catch {
            delta = null;
        }
        const view = renderDayView(body, day, delta);
        redrawShown = view.redraw;

        fetchGoalSnapshot(day.dateStr).then((snapshot) => {
            if (!isCurrent(g)) return;
            fillGoalCard(view.goalCard, snapshot, day);
            if (isToday) texts?.requestTakeaway?.(g, "day", day.dateStr, delta, snapshot, body);
        });
        if (isToday && texts) {
            try {
                await texts.showInsights?.(g, day, body);
            } catch (e) {
                console.error("[stats] insights failed", e);
            }
            if (isCurrent(g)) texts.showDistractionPatterns?.(g, body);
        }
    }

    async function renderWeek(g) {
        const days = await loadWeek(state.weekOffset);
        if (!isCurrent(g)) return;
        state.week = days;
        let delta = null;
        try {
            const prior = await loadWeek(state.weekOffset + 1);
            if (!isCurrent(g)) return;
            const current = [...days].reverse();
            const before = [...prior].reverse();
            if (before.some(hasData)) {
                const cut = state.weekOffset === 0 ? minuteOfDay(new Date()) : FULL_DAY;
                const windows = weekWindows(current, before, cut);
                delta = makeDelta(
                    sumWindow(windows.current),
                    sumWindow(windows.prior),
                    state.weekOffset === 0 ? "vs last week" : "vs prior week",
                );
            }
        } catch {
            delta = null;
        }
        if (!weekView) {
            redrawShown = null;
            body.replaceChildren(el("div", { className: "pk-empty", text: "The week view is not available yet." }));
            return;
        }
        const shown = weekView(body, days, openDay, delta);
        redrawShown = typeof shown?.redraw === "function" ? shown.redraw : () => weekView(body, days, openDay, delta);
        if (state.weekOffset === 0 && texts) {
            texts.requestTakeaway?.(g, "week", null, delta, null, body);
            texts.showDistractionPatterns?.(g, body);
        }
    }

    // One observer at a time: a settled new width redraws the shown charts.
    let observer = null;
    let settle = null;
    function watchWidth() {
        observer?.disconnect();
        if (typeof ResizeObserver === "undefined") return;
        let lastWidth = body.clientWidth;
        observer = new ResizeObserver(() => {
            if (body.clientWidth === lastWidth) return;
            lastWidth = body.clientWidth;
            clearTimeout(settle);
            settle = setTimeout(() => redrawShown?.(), RESIZE_SETTLE_MS);
        });
        observer.observe(body);
    }

    async function render() {
        const g = ++state.generation;
        updateHeader();
        try {
            if (state.view === "day") await renderDay(g);
            else await renderWeek(g);
        } catch (e) {
            console.error("[stats] render failed", e);
        }
        if (isCurrent(g)) watchWidth();
    }

    function setView(view) {
        state.view = view;
        for (const b of viewButtons) b.classList.toggle("on", b.dataset.view === view);
    }

    function openDay(day) {
        const index = state.cache.findIndex((d) => d.dateStr === day.dateStr);
        if (index === -1) return;
        state.dayIndex = index;
        setView("day");
        render();
    }

    // ---- wiring ----

    for (const button of viewButtons) {
        button.addEventListener("click", () => {
            if (button.classList.contains("on")) return;
            setView(button.dataset.view);
            render();
        });
    }
    prev.addEventListener("click", () => {
        if (state.view === "day") state.dayIndex = Math.min(MAX_DAY_INDEX, state.dayIndex + 1);
        else state.weekOffset = Math.min(MAX_WEEK_OFFSET, state.weekOffset + 1);
        render();
    });
    next.addEventListener("click", () => {
        if (state.view === "day" && state.dayIndex > 0) state.dayIndex -= 1;
        else if (state.view === "week" && state.weekOffset > 0) state.weekOffset -= 1;
        else return;
        render();
    });

    const privacy = el("button", { className: "stats-privacy-link", text: "Manage privacy", attrs: { type: "button" } });
    privacy.addEventListener("click", async () => {
        const requestPrivacySection = await optionalExport(optional.rulesTab, "requestPrivacySection");
        requestPrivacySection?.();
        document.querySelector('.prefs-tab[data-tab="rules"]')?.click();
    });
    root.append(el("div", { className: "stats-privacy-footer" }, ["All activity data stays on this computer. ", privacy]));

    await render();
    return root;
}

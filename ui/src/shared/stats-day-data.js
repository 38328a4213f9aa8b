// One local day of the day log as the statistics draw it, and what every
// statistics chart shares: state sets, display names, colours, formats and the
// floating tooltip. A day is built fresh on every load and never written back.
import { LINUX_APP_NAMES, LINUX_BROWSER_IDS } from "./linux-app-names.js";
import { invoke } from "../bridge/platform.js";

export const PRODUCTIVE_STATES = new Set([
    "coding",
    "coding-music",
    "writing",
    "writing-music",
    "reading",
    "reading-music",
    "email",
    "video-call",
]);
export const SLEEP_STATES = new Set(["sleeping"]);
export const IDLE_STATES = new Set(["idle", "idle-music", "music"]);

export const VIEW_START_MIN = 360;
export const VIEW_END_MIN = 1380;
export const MAX_RECORD_SPAN_MS = 300_000;
export const MINUTES_PER_DAY = 1440;
const MINUTE_MS = 60_000;
const TOP_APPS = 6;

// The product's website, as the program's menus open it: the page build takes the
// program's build setting (build.mjs --website); unset, there is none and nothing names one.
/* global __PONDRIK_WEBSITE_URL__ */
const PRODUCT_WEBSITE_URL = typeof __PONDRIK_WEBSITE_URL__ === "string" ? __PONDRIK_WEBSITE_URL__ : "";
export const PRODUCT_WEBSITE_HOST = PRODUCT_WEBSITE_URL ? new URL(PRODUCT_WEBSITE_URL).hostname.replace(/^www\./, "") : "";

export const FOCUS_COLOR = "#5b6bd4";
export const DRIFT_COLOR = "#e8a87c";
export const SWITCH_COLOR = "#a98ad8";
export const PAUSED_COLOR = "rgba(130,140,175,0.28)";
export const SLEEP_FILL = "rgba(255,255,255,0.04)";
export const IDLE_FILL = "rgba(255,255,255,0.07)";
export const ACCENT_COLOR = "#e88a70";
export const MUTED_TEXT_COLOR = "#6a7286";
export const LABEL_TEXT_COLOR = "#aab0c4";
export const BRIGHT_TEXT_COLOR = "#e2e4f0";
export const OTHER_COLOR = "#4a4d63";

export const STATE_COLORS = Object.freeze({
    coding: "#9070c0",
    writing: "#c87090",
    reading: "#aaa0c0",
    email: "#6c9aa0",
    "work-chat": "#d0a070",
    "video-call": "#80b890",
});

export const stateColor = (state) => (Object.hasOwn(STATE_COLORS, state) ? STATE_COLORS[state] : ACCENT_COLOR);

const APP_COLORS = Object.freeze({
    "VS Code": "#6c9aa0",
    Ghostty: "#b095d8",
    Chrome: "#d0a070",
    Slack: "#c87090",
    Figma: "#e86080",
    Notion: "#aaa0c0",
    Mail: "#909098",
    Spotify: "#80b890",
    Safari: "#7a9ad0",
    Claude: "#e08070",
    Terminal: "#aaa0c0",
    iTerm2: "#aaa0c0",
    Warp: "#aaa0c0",
    Zed: "#6c9aa0",
    Xcode: "#6c9aa0",
    Discord: "#7a9ad0",
    Firefox: "#e08070",
    Brave: "#e08070",
    Arc: "#7a9ad0",
});

export const APP_PALETTE = Object.freeze([
    "#6c9aa0",
    "#b095d8",
    "#d0a070",
    "#c87090",
    "#e86080",
    "#aaa0c0",
    "#909098",
    "#80b890",
    "#7a9ad0",
    "#e08070",
]);

// ---- display names ------------------------------------------------------------------------

const STATS_APP_NAMES = [
    ["com.microsoft.vscode", "VS Code"],
    ["com.apple.dt.xcode", "Xcode"],
    ["com.googlecode.iterm2", "iTerm2"],
    ["com.apple.terminal", "Terminal"],
    ["dev.warp.warp", "Warp"],
    ["com.mitchellh.ghostty", "Ghostty"],
    ["dev.zed.zed", "Zed"],
    ["com.tinyspeck.slackmacgap", "Slack"],
    ["com.hnc.discord", "Discord"],
    ["com.google.chrome", "Chrome"],
    ["com.google.Chrome", "Chrome"],
    ["com.apple.safari", "Safari"],
    ["org.mozilla.firefox", "Firefox"],
    ["com.brave.browser", "Brave"],
    ["company.thebrowser.browser", "Arc"],
    ["com.anthropic.claudefordesktop", "Claude"],
    ["com.figma.desktop", "Figma"],
    ["notion.id", "Notion"],
    ["com.apple.mail", "Mail"],
    ["com.spotify.client", "Spotify"],
    ["com.todoist.mac.Todoist", "Todoist"],
    ["com.apple.MobileSMS", "Messages"],
    ["com.apple.ScreenContinuity", "iPhone Mirroring"],
    ...LINUX_APP_NAMES,
].map(([key, name]) => [key.toLowerCase(), name]);

const STATS_BROWSERS = new Set([
    "com.google.chrome",
    "com.apple.safari",
    "org.mozilla.firefox",
    "com.brave.browser",
    "company.thebrowser.browser",
    ...LINUX_BROWSER_IDS,
]);

// The names that the desktop's entries give identifiers no row above knows (null: none), as the
// backend answered them; asked once per identifier while the page lives. The days of a week load
// together, so a question already on its way is waited for rather than asked again.
const desktopNames = new Map();
const askingNames = new Map();

async function learnDesktopNames(bundleIds) {
    const wanted = [...new Set(bundleIds)].filter((b) => typeof b === "string" && b && !desktopNames.has(b) && !statsAppRow(b));
    const unknown = wanted.filter((b) => !askingNames.has(b));
    if (unknown.length) {
        const asking = invoke("get_app_names", { bundleIds: unknown })
            .then((answer) => {
                for (const { bundle_id: id, name } of Array.isArray(answer) ? answer : []) {
                    if (typeof id === "string") desktopNames.set(id, typeof name === "string" && name ? name : null);
                }
            })
            .catch((e) => console.error("[stats] application names could not be read:", e))
            .finally(() => unknown.forEach((b) => askingNames.delete(b)));
        unknown.forEach((b) => askingNames.set(b, asking));
    }
    await Promise.all(wanted.map((b) => askingNames.get(b)));
}

const STATS_SITE_NAMES = new Map([
    ["x.com", "X"],
    ["twitter.com", "X"],
    ["github.com", "GitHub"],
    ["youtube.com", "YouTube"],
    ["linkedin.com", "LinkedIn"],
    ["reddit.com", "Reddit"],
    ["instagram.com", "Instagram"],
    ["facebook.com", "Facebook"],
    ["claude.ai", "Claude"],
    ["chatgpt.com", "ChatGPT"],
    ["chat.openai.com", "ChatGPT"],
    ["anthropic.com", "Anthropic"],
    ["console.anthropic.com", "Anthropic Console"],
    ["console.cloud.google.com", "GCP Console"],
    ["supabase.com", "Supabase"],
    ["supabase.co", "Supabase"],
    ["vercel.com", "Vercel"],
    ["notion.so", "Notion"],
    ["linear.app", "Linear"],
    ["techmeme.com", "Techmeme"],
    ["news.ycombinator.com", "Hacker News"],
    ...(PRODUCT_WEBSITE_HOST ? [[PRODUCT_WEBSITE_HOST, "Pondrik"]] : []),
]);

const OFFICE_SITE_NAMES = new Map([
    ["mail.google.com", "Gmail"],
    ["docs.google.com", "Google Docs"],
    ["sheets.google.com", "Google Sheets"],
    ["drive.google.com", "Google Drive"],
    ["calendar.google.com", "Google Calendar"],
    ["meet.google.com", "Google Meet"],
]);

function statsAppRow(bundleId) {
    const lowered = String(bundleId).toLowerCase();
    return STATS_APP_NAMES.find(([key]) => lowered === key || lowered.includes(key));
}

export function statsAppName(bundleId) {
    const row = statsAppRow(bundleId);
    if (row) return row[1];
    const desktopName = desktopNames.get(bundleId);
    if (desktopName) return desktopName;
    const last = String(bundleId).slice(String(bundleId).lastIndexOf(".") + 1);
    return last.charAt(0).toUpperCase() + last.slice(1);
}

export function urlHost(url) {
    try {
        const host = new URL(url).hostname.replace(/^www\./, "");
        return host || null;
    } catch {
        return null;
    }
}

export function statsSiteName(host) {
    const known = STATS_SITE_NAMES.get(host) ?? OFFICE_SITE_NAMES.get(host);
    if (known) return known;
    const labels = host.split(".");
    if (labels.length > 2) {
        const parent = STATS_SITE_NAMES.get(labels.slice(-2).join("."));
        if (parent) return parent;
    }
    return host;
}

export function activityName(bundleId, url) {
    if (!bundleId) return "";
    if (STATS_BROWSERS.has(bundleId.toLowerCase()) && url) {
        const host = urlHost(url);
        if (host) return statsSiteName(host);
    }
    return statsAppName(bundleId);
}

const hashedColors = new Map();

export function appColor(name) {
    if (Object.hasOwn(APP_COLORS, name)) return APP_COLORS[name];
    let color = hashedColors.get(name);
    if (color === undefined) {
        let h = 0;
        for (let i = 0; i < name.length; i += 1) h = (h * 31 + name.charCodeAt(i)) >>> 0;
        color = APP_PALETTE[h % APP_PALETTE.length];
        hashedColors.set(name, color);
    }
    return color;
}

// ---- formats ------------------------------------------------------------------------------

export function formatDuration(secs) {
    const total = Math.max(0, secs);
    const hours = Math.floor(total / 3600);
    const minutes = Math.floor((total % 3600) / 60);
    return hours > 0 ? `${hours}h ${minutes}m` : `${minutes}m`;
}

export const formatRate = (n) => `${n}/hr`;

const twelveHour = (hour) => hour % 12 || 12;

export function hourLabel(hour) {
    return `${twelveHour(hour)}${hour < 12 ? "a" : "p"}`;
}

export function clockLabel(minuteOfDay) {
    const hour = Math.floor(minuteOfDay / 60);
    const minutes = String(Math.floor(minuteOfDay % 60)).padStart(2, "0");
    return `${twelveHour(hour % 24)}:${minutes} ${hour % 24 < 12 ? "AM" : "PM"}`;
}

// ---- dates --------------------------------------------------------------------------------

export function localDateKey(time) {
    const d = new Date(time);
    const pad = (n) => String(n).padStart(2, "0");
    return `${String(d.getFullYear()).padStart(4, "0")}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

export function localMidnight(time) {
    const d = new Date(time);
    return new Date(d.getFullYear(), d.getMonth(), d.getDate());
}

// The local date `days` calendar days away, at its midnight (not a multiple of
// 24 hours, which lands on the wrong date across a clock change).
export function addDays(time, days) {
    const d = new Date(time);
    return new Date(d.getFullYear(), d.getMonth(), d.getDate() + days);
}

export const minuteOfDay = (time) => {
    const d = new Date(time);
    return d.getHours() * 60 + d.getMinutes();
};

// ---- building a day -----------------------------------------------------------------------

const withoutMusic = (state) => String(state).replace(/-music$/, "");

function toActivity(record) {
    const bundleId = record.bundle_id || null;
    const state = record.state || "idle";
    return {
        ts: record.ts,
        state,
        bundle_id: bundleId,
        app_name: activityName(bundleId, record.browser_url),
        browser_url: record.browser_url ?? null,
        productive: PRODUCTIVE_STATES.has(state),
        time: Date.parse(record.ts),
    };
}

// The minutes of the local day that begins at `midnightMs`: 1,440, or 1,380 and 1,500 on the
// days the clocks change.
export function dayMinutes(midnightMs) {
    return Math.round((addDays(midnightMs, 1).getTime() - midnightMs) / MINUTE_MS);
}

function cellKind(activity) {
    if (SLEEP_STATES.has(activity.state)) return "sleep";
    if (activity.bundle_id) return activity.productive ? "focus" : "drift";
    return "idle";
}

// Minute cells, switches per minute and top apps of the ordered activities, one entry per minute
// that passes in the day.
export function aggregateDay(activities, midnightMs, dayEndMs) {
    const length = dayMinutes(midnightMs);
    const minutes = new Array(length).fill(null);
    const switches = new Array(length).fill(0);
    const appSecs = new Map();
    const minuteIndex = (t) => Math.floor((t - midnightMs) / MINUTE_MS);
    let lastBundle = null;

    activities.forEach((a, i) => {
        const next = i + 1 < activities.length ? activities[i + 1].time : dayEndMs;
        const covered = Math.min(next, a.time + MAX_RECORD_SPAN_MS);
        const first = minuteIndex(a.time);
        const end = minuteIndex(covered);
        if (end > 0 && first < length) {
            const cell = { kind: cellKind(a), ...(a.app_name ? { app: a.app_name } : {}) };
            for (let m = Math.max(0, first); m < Math.min(end, length); m += 1) minutes[m] = cell;
        }

        if (first >= 0 && first < length && a.bundle_id) {
            if (lastBundle !== null && lastBundle !== a.bundle_id) switches[first] += 1;
            lastBundle = a.bundle_id;
        }

        if (a.bundle_id && !SLEEP_STATES.has(a.state)) {
            const secs = Math.min(300, (next - a.time) / 1000);
            if (secs > 0) appSecs.set(a.app_name, (appSecs.get(a.app_name) ?? 0) + secs);
        }
    });

    const topApps = [...appSecs]
        .map(([name, secs]) => ({ name, secs }))
        .sort((x, y) => y.secs - x.secs)
        .slice(0, TOP_APPS);
    return {
        minutes,
        switches,
        topApps,
        totalFocusSecs: 60 * minutes.filter((c) => c?.kind === "focus").length,
        totalSwitches: switches.reduce((s, v) => s + v, 0),
    };
}

// Paused ranges fill only minutes that no activity covers.
export function markPausedMinutes(agg, records, midnightMs, dayEndMs) {
    const marks = records
        .filter((r) => r.type === "pause-start" || r.type === "pause-end")
        .map((r) => ({ type: r.type, time: Date.parse(r.ts) }))
        .filter((r) => !Number.isNaN(r.time))
        .sort((x, y) => x.time - y.time);
    const mark = (from, to) => {
        const first = Math.max(0, Math.floor((from - midnightMs) / MINUTE_MS));
        const last = Math.min(agg.minutes.length - 1, Math.floor((to - midnightMs) / MINUTE_MS) - 1);
        for (let m = first; m <= last; m += 1) if (!agg.minutes[m]) agg.minutes[m] = { kind: "paused" };
    };
    let openStart = null;
    for (const r of marks) {
        if (r.type === "pause-start") {
            openStart = r.time;
        } else {
            mark(openStart ?? midnightMs, r.time);
            openStart = null;
        }
    }
    if (openStart !== null) mark(openStart, dayEndMs);
}

// The minute cells and switches, counted as the day's minutes pass (as its totals and the goal
// card count them), laid on the clock's minutes that every chart of the day draws on. They differ
// only on the days the clocks change: there an hour comes twice (its later pass shows, the
// switches of both add up) or not at all (its cells stay empty).
export function onClockMinutes(agg, midnightMs) {
    const dayEnd = addDays(midnightMs, 1).getTime();
    if (agg.minutes.length === MINUTES_PER_DAY && minuteOfDay(dayEnd - MINUTE_MS) === MINUTES_PER_DAY - 1) return agg;
    const minutes = new Array(MINUTES_PER_DAY).fill(null);
    const switches = new Array(MINUTES_PER_DAY).fill(0);
    for (let i = 0; i < agg.minutes.length; i += 1) {
        const m = minuteOfDay(midnightMs + i * MINUTE_MS);
        if (agg.minutes[i]) minutes[m] = agg.minutes[i];
        switches[m] += agg.switches[i];
    }
    return { ...agg, minutes, switches };
}

const isoOf = (ms) => new Date(ms).toISOString();

// One pomodoro: where it starts on this day, how much of it went to its work,
// and how often the app changed inside it.
export function summarizePomodoro(record, activities, midnightMs) {
    const end = Date.parse(record.ts);
    const startText = record.start_ts ?? record.ts;
    const parsedStart = Date.parse(startText);
    // An unreadable start is taken as the end: the pomodoro shows with no length.
    const start = Number.isNaN(parsedStart) ? end : parsedStart;
    const shownStart = Math.min(Math.max(start, midnightMs), end);
    const primaryState = record.primary_state || "coding";
    const focusMode = record.focus_mode || "focused";

    const picked = [];
    let before = null;
    for (const a of activities) {
        if (a.time < shownStart) {
            before = a;
            continue;
        }
        if (a.time > end) break;
        picked.push(a);
    }
    if (before) picked.unshift(before);
    let segments = picked
        .map((a, i) => ({
            bundle_id: a.bundle_id ?? "unknown",
            state: a.state || "idle",
            browser_url: a.browser_url,
            from: Math.max(a.time, shownStart),
            // A record lasts at most five minutes, as in the day's minute cells: the monitor writes
            // one at least every minute while anything is in front.
            to: Math.min(i + 1 < picked.length ? Math.min(picked[i + 1].time, end) : end, a.time + MAX_RECORD_SPAN_MS),
        }))
        .filter((s) => s.to > s.from);
    if (segments.length === 0) {
        segments = [{ bundle_id: "unknown", state: primaryState, browser_url: null, from: shownStart, to: end }];
    }

    const runsAcrossStates = focusMode === "chill" || focusMode === "normal";
    // Time without an app in front (the program's own windows, which are never recorded) is no
    // focus, as the day's minute cells have it.
    const counts = ({ state, bundle_id }) =>
        bundle_id !== "unknown" &&
        (runsAcrossStates ? !IDLE_STATES.has(state) && !SLEEP_STATES.has(state) : withoutMusic(state) === withoutMusic(primaryState));
    const focusSecs = segments.filter(counts).reduce((sum, s) => sum + (s.to - s.from) / 1000, 0);

    // Switches between apps, as the day counts them: a stretch without one between two stretches
    // of the same app is no switch.
    let switchCount = 0;
    let lastApp = null;
    for (const { bundle_id: id } of segments) {
        if (id === "unknown") continue;
        if (lastApp !== null && id !== lastApp) switchCount += 1;
        lastApp = id;
    }

    const spanSecs = Math.max(1, (end - shownStart) / 1000);
    return {
        number: record.pomodoro_number || 1,
        startTs: shownStart === start ? startText : isoOf(shownStart),
        endTs: record.ts,
        primaryState,
        focusMode,
        focusPercent: Math.round(Math.min(100, (focusSecs / spanSecs) * 100)),
        switchCount,
    };
}

// The instant a record was written; records whose time cannot be read come first.
function instantOf(record) {
    const time = typeof record.ts === "string" ? Date.parse(record.ts) : NaN;
    return Number.isNaN(time) ? -Infinity : time;
}

// Records in the order they happened. Their time stamps carry the offset of the moment they were
// written, so on the day the clocks go back, or after a change of time zone, the text of two stamps
// can sort the other way round from their instants. Records of one instant keep the log's order.
export function byInstant(records) {
    return records
        .map((record, index) => ({ record, index, time: instantOf(record) }))
        .sort((x, y) => x.time - y.time || x.index - y.index)
        .map(({ record }) => record);
}

// The latest intent of each pomodoro: the last one in time, the last written of one instant.
export function attachIntents(pomodoros, records) {
    const latest = new Map();
    for (const r of byInstant(records)) {
        if (r.type !== "intent" || r.pomodoro_number === null || r.pomodoro_number === undefined) continue;
        latest.set(r.pomodoro_number, r);
    }
    for (const p of pomodoros) {
        const intent = latest.get(p.number);
        if (intent && intent.text) {
            p.intentText = intent.text;
            p.intentKind = intent.kind || "typed";
        }
    }
}

// A `DayStats` from the day's records. `now` decides whether the day is today.
export function buildDayStats(records, time, now = new Date()) {
    const list = Array.isArray(records) ? records.filter((r) => r && typeof r === "object") : [];
    const date = localMidnight(time);
    const dateStr = localDateKey(date);
    const midnightMs = date.getTime();
    const isToday = dateStr === localDateKey(now);
    // The next midnight, not 24 hours on: a day the clocks change has 23 or 25 hours.
    const dayEndMs = isToday ? new Date(now).getTime() : addDays(date, 1).getTime();

    const activities = byInstant(
        list.filter((r) => r.type === "activity" && typeof r.ts === "string" && !Number.isNaN(Date.parse(r.ts))),
    ).map(toActivity);
    const pomodoros = list
        .filter((r) => r.type === "pomodoro" && typeof r.ts === "string" && !Number.isNaN(Date.parse(r.ts)))
        .map((r) => summarizePomodoro(r, activities, midnightMs));
    attachIntents(pomodoros, list);

    const elapsed = aggregateDay(activities, midnightMs, dayEndMs);
    markPausedMinutes(elapsed, list, midnightMs, dayEndMs);
    const agg = onClockMinutes(elapsed, midnightMs);
    const viewEndMin = isToday ? Math.max(420, Math.min(VIEW_END_MIN, minuteOfDay(now))) : VIEW_END_MIN;
    return { date, dateStr, isToday, activities, pomodoros, agg, viewEndMin };
}

export async function loadDayStats(time, now = new Date()) {
    let records = [];
    try {
        records = (await invoke("get_sessions_for_date", { date: localDateKey(time) })) ?? [];
    } catch (e) {
        console.error(`[stats] day ${localDateKey(time)} could not be read:`, e);
    }
    if (Array.isArray(records)) {
        await learnDesktopNames(records.filter((r) => r?.type === "activity").map((r) => r.bundle_id));
    }
    return buildDayStats(records, time, now);
}

export function loadRecentDays(time, count, now = new Date()) {
    return Promise.all(Array.from({ length: count }, (_, i) => loadDayStats(addDays(time, -i), now)));
}

// ---- tooltip ------------------------------------------------------------------------------

let tooltip = null;

// `html` is built by the charts, which escape every name they put into it.
export function showTooltip(html, event) {
    if (!tooltip) {
        tooltip = document.createElement("div");
        tooltip.className = "pk-tooltip";
        document.body.append(tooltip);
    }
    tooltip.innerHTML = html;
    tooltip.style.opacity = "1";
    tooltip.style.left = `${event.clientX + 12}px`;
    tooltip.style.top = `${event.clientY + 12}px`;
}

export function hideTooltip() {
    if (tooltip) tooltip.style.opacity = "0";
}

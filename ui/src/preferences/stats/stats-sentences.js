// The statistics' sentences as markup, and the small cache that keeps model
// answers for the life of the Stats tab. Pure: every outside text (categories,
// source names, model narrations) goes through escapeHtml.
import { escapeHtml } from "../../shared/escape-html.js";
import { DRIFT_COLOR, clockLabel, formatDuration } from "../../shared/stats-day-data.js";

const PET = "🐊";
const TAKEAWAY_FOCUS_SECS = 900;
const TAKEAWAY_SWITCHES = 40;
const MAX_SOURCES = 5;
const MIN_BAR_PERCENT = 3;

// Resolved answers by key, least recently used first, beside the requests still
// out. A failure is not kept, so the next get asks again.
export class PromiseCache {
    constructor(capacity = 8) {
        this.capacity = capacity;
        this.resolved = new Map();
        this.pending = new Map();
    }

    has(key) {
        return this.resolved.has(key) || this.pending.has(key);
    }

    get(key, request) {
        if (this.resolved.has(key)) {
            const value = this.resolved.get(key);
            this.resolved.delete(key);
            this.resolved.set(key, value);
            return Promise.resolve(value);
        }
        if (this.pending.has(key)) return this.pending.get(key);
        let promise;
        try {
            promise = Promise.resolve(request());
        } catch (e) {
            promise = Promise.reject(e);
        }
        this.pending.set(key, promise);
        promise
            .then(
                (value) => {
                    this.resolved.set(key, value);
                    while (this.resolved.size > this.capacity) this.resolved.delete(this.resolved.keys().next().value);
                },
                () => {},
            )
            .finally(() => this.pending.delete(key));
        return promise;
    }
}

// A comparison worth a sentence: a quarter hour of focus or forty switches apart.
export function isTakeawayWorthy(delta) {
    return Math.abs(delta.focusSecsDelta) >= TAKEAWAY_FOCUS_SECS || Math.abs(delta.switchesDelta) >= TAKEAWAY_SWITCHES;
}

// The command's arguments, in the order that also makes the cache key.
export function takeawayArgs(period, dateKey, delta, goal) {
    return {
        period,
        date: dateKey ?? null,
        focusDeltaSecs: Math.round(delta.focusSecsDelta),
        switchesDelta: Math.round(delta.switchesDelta),
        currentFocusSecs: Math.round(delta.currentFocusSecs),
        priorFocusSecs: Math.round(delta.priorFocusSecs),
        currentSwitches: Math.round(delta.currentSwitches),
        priorSwitches: Math.round(delta.priorSwitches),
        goal: goal ?? null,
    };
}

// "3 PM": an hour of the day on the twelve-hour clock.
function hourOfDay(hour) {
    const h = Number(hour);
    return `${h % 12 || 12} ${h < 12 ? "AM" : "PM"}`;
}

const plainText = (text) => escapeHtml(String(text ?? "").trim());

// One sentence for each part of the day's insights that is present.
export function insightSentences(insights) {
    const out = [];
    const deep = insights?.longest_deep_session;
    if (deep) {
        const hour = new Date(deep.start_ts).getHours();
        out.push(
            `Deepest focus: ${formatDuration(deep.duration_secs)} ${escapeHtml(deep.category)} around ${clockLabel(hour * 60)}.`,
        );
    }
    const scattered = insights?.most_fragmented_hour;
    if (scattered) {
        out.push(
            `Most scattered hour: ${clockLabel(Number(scattered.hour) * 60)} (${escapeHtml(scattered.switch_count)} app switches).`,
        );
    }
    const drift = insights?.rabbit_holes;
    if (drift) {
        const n = Number(drift.episode_count);
        out.push(`Browser drift: ${formatDuration(drift.total_secs)} across ${n === 1 ? "1 episode" : `${escapeHtml(n)} episodes`}.`);
    }
    return out;
}

const insightsPanel = (lines) =>
    `<div class="stats-insights"><div class="stats-insights-title">What we noticed</div>` +
    lines.map((line) => `<div class="stats-insight-line">${line}</div>`).join("") +
    `</div>`;

/** The "What we noticed" panel; empty when there is nothing to say. */
export function insightsHtml(insights) {
    const lines = insightSentences(insights);
    return lines.length ? insightsPanel(lines) : "";
}

/** The panel once the model has told the day in its own words. */
export function narrationHtml(narration) {
    return insightsPanel([plainText(narration)]);
}

export const narrationKey = (dateKey, insights) => `${dateKey}:${JSON.stringify(insights)}`;

export const hasText = (answer) => typeof answer === "string" && answer.trim() !== "";

function sourceRow(source, scale, daysCovered) {
    const percent = Math.max(MIN_BAR_PERCENT, Math.round((Number(source.secs) / scale) * 100));
    const when = `${escapeHtml(source.days_present)}/${escapeHtml(daysCovered)}d · ${hourOfDay(source.peak_hour)}`;
    return (
        `<div class="pk-topapps-row">` +
        `<div class="pk-topapps-name" title="${escapeHtml(source.name)}"><span class="pk-topapps-label">${escapeHtml(source.name)}</span> <span style="opacity:0.55;flex:none">${when}</span></div>` +
        `<div class="pk-topapps-bar"><div class="pk-topapps-fill" style="width:${percent}%;background:${DRIFT_COLOR}"></div></div>` +
        `<div class="pk-topapps-time">${formatDuration(source.secs)}</div>` +
        `</div>`
    );
}

function updatedLine(generatedAt, locale) {
    const when = new Date(generatedAt);
    if (Number.isNaN(when.getTime())) return "";
    const text = when.toLocaleString(locale, { month: "short", day: "numeric", hour: "numeric", minute: "2-digit" });
    return `<div class="pk-section-sub" style="margin-top:8px">Updated ${escapeHtml(text)}</div>`;
}

/** The DISTRACTION PATTERNS body; empty while the week has no source. `locale` is for tests. */
export function distractionsHtml(summary, locale = undefined) {
    const weekly = summary?.weekly;
    const sources = Array.isArray(weekly?.top_sources) ? weekly.top_sources : [];
    if (sources.length === 0) return "";
    const parts = [];
    if (hasText(summary.narration)) {
        parts.push(
            `<div class="stats-insights"><div class="stats-insight-line"><span class="pk-takeaway-pet">${PET}</span> ${plainText(summary.narration)}</div></div>`,
        );
    }
    const scale = Number(sources[0].secs) || 1;
    parts.push(
        `<div class="pk-topapps">${sources
            .slice(0, MAX_SOURCES)
            .map((s) => sourceRow(s, scale, weekly.days_covered))
            .join("")}</div>`,
    );
    const today = summary.today;
    const first = today?.top_sources?.[0];
    const todayLine =
        Number(today?.total_secs) > 0 && first
            ? `Today: ${formatDuration(today.total_secs)} so far — mostly ${escapeHtml(first.name)}.`
            : "Today: nothing pulling at you yet 🎉";
    parts.push(
        `<div class="stats-insights"><div class="stats-insight-line pk-distract-today">${todayLine}</div>` +
            `${summary.generated_at ? updatedLine(summary.generated_at, locale) : ""}</div>`,
    );
    return parts.join("");
}

export { PET as TAKEAWAY_PET };

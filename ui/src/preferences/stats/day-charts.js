// The day view of the statistics: three figures, then the charts of one day.
// The charts are redrawn at every new width; the pomodoro cards are made once.
import { arc, area, curveStepAfter, line, max, scaleLinear, select } from "d3";
import { el } from "../../shared/dom.js";
import { escapeHtml } from "../../shared/escape-html.js";
import { switchesPerHour } from "../../shared/goal-compare.js";
import { animalImageUrl, getPetName } from "../../shared/pet-identity.js";
import { drawSunburst } from "./sunburst.js";
import {
    ACCENT_COLOR,
    BRIGHT_TEXT_COLOR,
    DRIFT_COLOR,
    FOCUS_COLOR,
    IDLE_FILL,
    LABEL_TEXT_COLOR,
    MUTED_TEXT_COLOR,
    PAUSED_COLOR,
    PRODUCT_WEBSITE_HOST,
    SLEEP_FILL,
    SWITCH_COLOR,
    VIEW_START_MIN,
    addDays,
    appColor,
    clockLabel,
    formatDuration,
    hideTooltip,
    hourLabel,
    minuteOfDay,
    showTooltip,
    stateColor,
} from "../../shared/stats-day-data.js";

const MINUS = "\u2212";
const SWITCHES_COLOR = "#c084fc";
const FALLBACK_WIDTH = 600;
const MINUTE_MS = 60_000;

// ---- shared with the week view ------------------------------------------------------------

export function focusDeltaText(secs) {
    if (secs === 0) return "±0m";
    return `${secs > 0 ? "+" : MINUS}${formatDuration(Math.abs(secs))}`;
}

export function countDeltaText(n) {
    if (n === 0) return "±0";
    return `${n > 0 ? "+" : MINUS}${Math.abs(n)}`;
}

// "good" when the difference goes the better way, "bad" when not, "" for none.
export function deltaClass(diff, higherIsBetter) {
    if (diff === 0) return "";
    return diff > 0 === higherIsBetter ? "good" : "bad";
}

// One figure of the stat strip; `delta` is {text, cls} or null.
export function statBox({ value, label, sub, color, delta }) {
    const valueEl = el("div", { className: "pk-stat-value", text: value });
    if (color) valueEl.style.color = color;
    const box = el("div", { className: "pk-stat" }, [
        valueEl,
        el("div", { className: "pk-stat-label", text: label }),
        el("div", { className: "pk-stat-sub", text: sub }),
    ]);
    if (delta) box.append(el("div", { className: ["pk-stat-delta", delta.cls].filter(Boolean).join(" "), text: delta.text }));
    return box;
}

// A chart section: a head with the title, sub-line and an optional legend.
export function chartSection(title, sub, { className, legend } = {}) {
    const head = el("div", { className: "pk-section-head" }, [
        el("div", { className: "pk-section-titles" }, [
            el("div", { className: "pk-section-title", text: title }),
            el("div", { className: "pk-section-sub", text: sub }),
        ]),
    ]);
    if (legend) {
        head.append(
            el(
                "div",
                { className: "pk-legend" },
                legend.map(([word, swatch]) => {
                    const mark = el("span", { className: "pk-swatch" });
                    mark.style.background = swatch;
                    return el("span", { className: "pk-legend-item" }, [mark, word]);
                }),
            ),
        );
    }
    const body = el("div", { className: "pk-section-body" });
    const section = el("section", { className: ["pk-section", className].filter(Boolean).join(" ") }, [head, body]);
    return { section, head, body };
}

export const plural = (n, word, suffix = "s") => `${n} ${word}${n === 1 ? "" : suffix}`;

// Empties the host and adds one block SVG as wide as the host.
export function chartSvg(host, height, fallbackWidth = FALLBACK_WIDTH) {
    const width = host.clientWidth || fallbackWidth;
    host.replaceChildren();
    // Labels at the edges (the first hour, the last) may reach a little past the box.
    const svg = select(host)
        .append("svg")
        .attr("width", width)
        .attr("height", height)
        .style("display", "block")
        .style("overflow", "visible");
    return { svg, width };
}

const withTooltip = (selection, html) =>
    selection.on("mousemove", (event, d) => showTooltip(html(d), event)).on("mouseleave", hideTooltip);

// ---- the day's window ---------------------------------------------------------------------

const timeOf = (activity) => activity.time ?? Date.parse(activity.ts);

// The local clock's whole minute of the day; a time at or past the next midnight
// lies on the next day and counts on past 1,440 (the day may have 23 or 25 hours).
function clockMinute(stats, time) {
    return minuteOfDay(time) + (time >= addDays(stats.date, 1).getTime() ? 1440 : 0);
}

function windowScale(stats, width) {
    const span = stats.viewEndMin - VIEW_START_MIN;
    return (m) => ((m - VIEW_START_MIN) / span) * width;
}

// The hours that carry a label: every 1, 2 or 3 hours from 06:00 by the window's length.
export function axisHours(viewEndMin) {
    const lastHour = Math.ceil(viewEndMin / 60);
    const n = lastHour - 6;
    const step = n <= 6 ? 1 : n <= 12 ? 2 : 3;
    const hours = [];
    for (let h = 6; h <= lastHour && h * 60 <= viewEndMin; h += 1) hours.push({ hour: h, labelled: (h - 6) % step === 0, last: h === lastHour });
    return hours;
}

const presentMinute = () => minuteOfDay(new Date());

// Runs of equal kind over the window; an empty minute is idle.
export function cellRuns(stats) {
    const runs = [];
    for (let m = VIEW_START_MIN; m < stats.viewEndMin; m += 1) {
        const kind = stats.agg.minutes[m]?.kind ?? "idle";
        const last = runs.at(-1);
        if (last && last.kind === kind) last.to = m + 1;
        else runs.push({ kind, from: m, to: m + 1 });
    }
    return runs;
}

const RUN_FILL = {
    focus: [FOCUS_COLOR, 0.95],
    drift: [DRIFT_COLOR, 0.75],
    paused: [PAUSED_COLOR, 1],
    sleep: [SLEEP_FILL, 1],
    idle: [IDLE_FILL, 1],
};

export function drawDayTimeline(host, stats) {
    const { svg, width } = chartSvg(host, 110);
    const x = windowScale(stats, width);

    svg.append("g")
        .selectAll("rect")
        .data(cellRuns(stats))
        .join("rect")
        .attr("class", (d) => `pk-run pk-run-${d.kind}`)
        .attr("x", (d) => x(d.from))
        .attr("y", 8)
        .attr("width", (d) => Math.max(0.5, x(d.to) - x(d.from)))
        .attr("height", 28)
        .attr("fill", (d) => RUN_FILL[d.kind][0])
        .attr("fill-opacity", (d) => RUN_FILL[d.kind][1]);

    const pomos = stats.pomodoros.map((p) => {
        const from = minuteOfDay(Date.parse(p.startTs));
        const to = minuteOfDay(Date.parse(p.endTs));
        return { p, x: x(from), w: Math.max(2, x(to) - x(from)), from, to };
    });
    const pomo = svg.append("g").selectAll("g").data(pomos).join("g").attr("class", "pk-timeline-pomo");
    withTooltip(
        pomo
            .append("rect")
            .attr("x", (d) => d.x)
            .attr("y", 5)
            .attr("width", (d) => d.w)
            .attr("height", 34)
            .attr("rx", 3)
            .attr("fill", "none")
            .attr("pointer-events", "all")
            .attr("stroke", (d) => stateColor(d.p.primaryState))
            .attr("stroke-width", 1.5)
            .style("cursor", "pointer"),
        ({ p, from, to }) =>
            `<b>Pomodoro #${p.number}</b><br>${clockLabel(from)} – ${clockLabel(to)}<br>${escapeHtml(p.primaryState)} · ${p.focusPercent}% focus<br>${plural(p.switchCount, "app switch", "es")}`,
    );
    pomo.filter((d) => d.w > 28)
        .append("text")
        .attr("x", (d) => d.x + d.w / 2)
        .attr("y", 26)
        .attr("text-anchor", "middle")
        .attr("fill", "#fff")
        .attr("font-size", 11)
        .attr("font-weight", 700)
        .attr("pointer-events", "none")
        .style("font-variant-numeric", "tabular-nums")
        .text((d) => d.p.focusPercent);

    const ticks = [];
    for (let m = VIEW_START_MIN; m < stats.viewEndMin; m += 1) {
        if (stats.agg.switches[m] > 0) ticks.push({ m, s: stats.agg.switches[m] });
    }
    svg.append("g")
        .selectAll("line")
        .data(ticks)
        .join("line")
        .attr("class", "pk-switch-tick")
        .attr("x1", (d) => x(d.m))
        .attr("x2", (d) => x(d.m))
        .attr("y1", 42)
        .attr("y2", (d) => 42 + Math.min(14, 2 + 2 * d.s))
        .attr("stroke", SWITCH_COLOR)
        .attr("stroke-width", 1)
        .attr("stroke-opacity", 0.7);

    const axis = svg.append("g").attr("class", "pk-axis");
    for (const { hour, labelled, last } of axisHours(stats.viewEndMin)) {
        axis.append("line")
            .attr("x1", x(hour * 60))
            .attr("x2", x(hour * 60))
            .attr("y1", 93)
            .attr("y2", 96)
            .attr("stroke", "rgba(255,255,255,0.15)");
        if (labelled || last) {
            axis.append("text")
                .attr("x", x(hour * 60))
                .attr("y", 106)
                .attr("text-anchor", last ? "end" : "middle")
                .attr("fill", MUTED_TEXT_COLOR)
                .attr("font-size", 10)
                .style("font-variant-numeric", "tabular-nums")
                .text(hourLabel(hour));
        }
    }

    const now = presentMinute();
    if (stats.isToday && now >= VIEW_START_MIN && now <= stats.viewEndMin) {
        svg.append("line")
            .attr("class", "pk-now-line")
            .attr("x1", x(now))
            .attr("x2", x(now))
            .attr("y1", 2)
            .attr("y2", 96)
            .attr("stroke", ACCENT_COLOR)
            .attr("stroke-dasharray", "2,2")
            .attr("stroke-width", 1)
            .attr("stroke-opacity", 0.8);
    }
}

// Each activity with an app runs until the next one (a minute for the last),
// clipped to the window. Whole clock minutes: an activity that ends within the
// minute it began leaves nothing to draw.
export function appSpans(stats, filter = () => true) {
    const acts = stats.activities;
    const spans = [];
    acts.forEach((a, i) => {
        if (!a.bundle_id || !filter(a)) return;
        const from = minuteOfDay(timeOf(a));
        const to = i + 1 < acts.length ? clockMinute(stats, timeOf(acts[i + 1])) : from + 1;
        const a0 = Math.max(VIEW_START_MIN, from);
        const a1 = Math.min(stats.viewEndMin, to);
        if (a1 > a0) spans.push({ a, from, to, a0, a1 });
    });
    return spans;
}

export function drawAppTape(host, stats) {
    const { svg, width } = chartSvg(host, 22);
    const x = windowScale(stats, width);
    withTooltip(
        svg
            .selectAll("rect")
            .data(appSpans(stats))
            .join("rect")
            .attr("x", (d) => x(d.a0))
            .attr("y", 2)
            .attr("width", (d) => Math.max(0.7, x(d.a1) - x(d.a0)))
            .attr("height", 18)
            .attr("fill", (d) => appColor(d.a.app_name))
            .attr("fill-opacity", (d) => (d.a.productive ? 0.9 : 0.55))
            .style("cursor", "pointer"),
        ({ a, from, to }) =>
            `<b>${escapeHtml(a.app_name)}</b><br>${clockLabel(from)} – ${clockLabel(to)}<br>${a.productive ? "productive" : "drift"}`,
    );
}

export function switchBins(stats) {
    const bins = [];
    for (let start = VIEW_START_MIN; start < stats.viewEndMin; start += 5) {
        let value = 0;
        for (let m = start; m < start + 5 && m < stats.agg.switches.length; m += 1) value += stats.agg.switches[m];
        bins.push({ start, value });
    }
    return bins;
}

// The drawn width of an SVG text, or an estimate where nothing is laid out.
function textWidth(node, fontSize) {
    const measured = typeof node.getComputedTextLength === "function" ? node.getComputedTextLength() : 0;
    return measured > 0 ? measured : node.textContent.length * fontSize * 0.6;
}

// The centre of a label as near `x` as lets the whole label lie within [0, width].
export function insideChart(x, labelWidth, width) {
    if (labelWidth >= width) return width / 2;
    return Math.min(Math.max(x, labelWidth / 2), width - labelWidth / 2);
}

export function drawSwitchDensity(host, stats) {
    const { svg, width } = chartSvg(host, 60);
    const bins = switchBins(stats);
    const top = max(bins, (b) => b.value) || 1;
    const x = scaleLinear().domain([VIEW_START_MIN, stats.viewEndMin]).range([0, width]);
    const y = scaleLinear().domain([0, top]).range([42, 6]);
    // The last bin holds its value up to the window's end.
    const points = bins.length ? [...bins, { start: stats.viewEndMin, value: bins.at(-1).value }] : [];

    svg.append("line").attr("x1", 0).attr("x2", width).attr("y1", 42).attr("y2", 42).attr("stroke", "rgba(255,255,255,0.12)");
    svg.append("path")
        .attr("class", "pk-density-area")
        .attr("d", area().x((d) => x(d.start)).y0(42).y1((d) => y(d.value)).curve(curveStepAfter)(points))
        .attr("fill", SWITCH_COLOR)
        .attr("fill-opacity", 0.22);
    svg.append("path")
        .attr("class", "pk-density-line")
        .attr("d", line().x((d) => x(d.start)).y((d) => y(d.value)).curve(curveStepAfter)(points))
        .attr("fill", "none")
        .attr("stroke", SWITCH_COLOR)
        .attr("stroke-width", 1.25);

    const peak = bins.find((b) => b.value === top && b.value > 0);
    if (peak) {
        const px = x(peak.start + 2.5);
        svg.append("circle").attr("cx", px).attr("cy", y(peak.value)).attr("r", 3).attr("fill", SWITCH_COLOR);
        const label = svg
            .append("text")
            .attr("class", "pk-density-peak")
            .attr("y", y(peak.value) - 6)
            .attr("text-anchor", "middle")
            .attr("fill", BRIGHT_TEXT_COLOR)
            .attr("font-size", 10)
            .style("font-variant-numeric", "tabular-nums")
            .text(`${peak.value} switches @ ${clockLabel(peak.start)}`);
        label.attr("x", insideChart(px, textWidth(label.node(), 10), width));
    }

    axisHours(stats.viewEndMin)
        .filter((h) => h.labelled)
        .forEach(({ hour }, i) => {
            svg.append("text")
                .attr("x", x(hour * 60))
                .attr("y", 56)
                .attr("text-anchor", i === 0 ? "start" : "middle")
                .attr("fill", MUTED_TEXT_COLOR)
                .attr("font-size", 10)
                .text(hourLabel(hour));
        });
}

// Focus and drift minutes of each hour of the whole day.
export function hourlyMinutes(stats) {
    const hours = Array.from({ length: 24 }, () => ({ f: 0, d: 0 }));
    stats.agg.minutes.forEach((cell, m) => {
        if (cell?.kind === "focus") hours[Math.floor(m / 60)].f += 1;
        else if (cell?.kind === "drift") hours[Math.floor(m / 60)].d += 1;
    });
    return hours;
}

export function drawRose(host, stats, { petName, petImageUrl, dateLabel } = {}) {
    const w = host.clientWidth || 320;
    const h = host.clientHeight || 320;
    host.replaceChildren();
    const svg = select(host).append("svg").attr("width", w).attr("height", h).style("display", "block");
    const plot = h - 44 - 16;
    const size = Math.min(w, plot);
    const cx = w / 2;
    const cy = 44 + plot / 2;
    const R = Math.max(0, size / 2 - 24);

    if (petImageUrl) {
        const clipId = `pk-pet-clip-${Math.random().toString(36).slice(2, 8).padEnd(6, "0")}`;
        svg.append("clipPath").attr("id", clipId).append("circle").attr("cx", 22).attr("cy", 20).attr("r", 16);
        svg.append("image")
            .attr("href", petImageUrl)
            .attr("x", 6)
            .attr("y", 4)
            .attr("width", 32)
            .attr("height", 32)
            .attr("preserveAspectRatio", "xMidYMid slice")
            .attr("clip-path", `url(#${clipId})`);
        svg.append("circle").attr("cx", 22).attr("cy", 20).attr("r", 16).attr("fill", "none").attr("stroke", "rgba(255,255,255,0.18)").attr("stroke-width", 1);
    }
    if (petName) {
        svg.append("text")
            .attr("class", "pk-rose-title")
            .attr("x", 44)
            .attr("y", 18)
            .attr("fill", BRIGHT_TEXT_COLOR)
            .attr("font-family", "ui-rounded, system-ui")
            .attr("font-size", 14)
            .attr("font-weight", 600)
            .text(`${petName}'s day`);
    }
    if (dateLabel) {
        svg.append("text")
            .attr("class", "pk-rose-date")
            // Beside the picture when there is one, though no name.
            .attr("x", petName || petImageUrl ? 44 : 6)
            .attr("y", petName ? 32 : 22)
            .attr("fill", LABEL_TEXT_COLOR)
            .attr("font-size", 10.5)
            .text(dateLabel);
    }
    if (PRODUCT_WEBSITE_HOST) {
        svg.append("text")
            .attr("class", "pk-rose-website")
            .attr("x", w - 6)
            .attr("y", h - 4)
            .attr("text-anchor", "end")
            .attr("fill", MUTED_TEXT_COLOR)
            .attr("font-size", 9.5)
            .attr("letter-spacing", "0.3px")
            .text(PRODUCT_WEBSITE_HOST);
    }

    const hours = hourlyMinutes(stats);
    const M = max(hours, (v) => v.f + v.d) || 1;
    const radius = (v) => Math.sqrt(v / M) * R;
    const g = svg.append("g").attr("transform", `translate(${cx},${cy})`);
    for (const k of [0.25, 0.5, 0.75, 1]) {
        g.append("circle").attr("r", k * R).attr("fill", "none").attr("stroke", "rgba(255,255,255,0.06)").attr("stroke-dasharray", "2,3");
    }
    for (let hour = 0; hour < 24; hour += 1) {
        const a = (hour / 24) * 2 * Math.PI;
        g.append("line").attr("x1", 0).attr("y1", 0).attr("x2", Math.sin(a) * R).attr("y2", -Math.cos(a) * R).attr("stroke", "rgba(255,255,255,0.05)");
    }
    const wedges = [];
    hours.forEach(({ f, d }, hour) => {
        if (f + d === 0) return;
        const angles = { startAngle: (hour / 24) * 2 * Math.PI, endAngle: ((hour + 1) / 24) * 2 * Math.PI };
        wedges.push({ hour, f, d, kind: "focus", ...angles, innerRadius: 0, outerRadius: radius(f) });
        if (d > 0) wedges.push({ hour, f, d, kind: "drift", ...angles, innerRadius: radius(f), outerRadius: radius(f + d) });
    });
    withTooltip(
        g
            .append("g")
            .selectAll("path")
            .data(wedges)
            .join("path")
            .attr("class", (d) => `pk-rose-${d.kind}`)
            .attr("d", arc())
            .attr("fill", (d) => (d.kind === "focus" ? FOCUS_COLOR : DRIFT_COLOR))
            .attr("fill-opacity", (d) => (d.kind === "focus" ? 0.85 : 0.75)),
        (d) => `<b>${hourLabel(d.hour)}</b><br>${d.f}m focus · ${d.d}m drift`,
    );
    for (let hour = 0; hour < 24; hour += 3) {
        const a = (hour / 24) * 2 * Math.PI;
        g.append("text")
            .attr("x", Math.sin(a) * (R + 12))
            .attr("y", -Math.cos(a) * (R + 12) + 3)
            .attr("text-anchor", "middle")
            .attr("fill", LABEL_TEXT_COLOR)
            .attr("font-size", 10)
            .text(hourLabel(hour));
    }
}

export function drawFocusDial(host, percent, state) {
    host.replaceChildren();
    const svg = select(host).append("svg").attr("class", "pk-focus-dial").attr("width", 54).attr("height", 54).attr("viewBox", "0 0 54 54");
    const circumference = 2 * Math.PI * 22;
    svg.append("circle").attr("cx", 27).attr("cy", 27).attr("r", 22).attr("fill", "none").attr("stroke", "rgba(255,255,255,0.06)").attr("stroke-width", 4);
    svg.append("circle")
        .attr("class", "pk-focus-dial-arc")
        .attr("cx", 27)
        .attr("cy", 27)
        .attr("r", 22)
        .attr("fill", "none")
        .attr("stroke", stateColor(state))
        .attr("stroke-width", 4)
        .attr("stroke-linecap", "round")
        .attr("stroke-dasharray", circumference)
        .attr("stroke-dashoffset", circumference * (1 - percent / 100))
        .attr("transform", "rotate(-90 27 27)");
    svg.append("text")
        .attr("x", 27)
        .attr("y", 31)
        .attr("text-anchor", "middle")
        .attr("fill", BRIGHT_TEXT_COLOR)
        .attr("font-size", 15)
        .attr("font-weight", 700)
        .style("font-variant-numeric", "tabular-nums")
        .text(percent);
}

export function drawPomodoroStrip(host, pomodoro, stats) {
    const { svg, width } = chartSvg(host, 18, 220);
    const start = Date.parse(pomodoro.startTs);
    const end = Date.parse(pomodoro.endTs);
    if (!(end > start)) return;
    const x = (t) => ((t - start) / (end - start)) * width;
    const taken = stats.activities.filter((a) => timeOf(a) >= start - MINUTE_MS && timeOf(a) <= end);
    const spans = [];
    taken.forEach((a, i) => {
        if (!a.bundle_id) return;
        const from = Math.max(start, timeOf(a));
        const to = i + 1 < taken.length ? Math.min(end, timeOf(taken[i + 1])) : end;
        spans.push({ a, from, to });
    });
    svg.selectAll("rect")
        .data(spans)
        .join("rect")
        .attr("x", (d) => x(d.from))
        .attr("y", 2)
        .attr("width", (d) => Math.max(0.5, x(d.to) - x(d.from)))
        .attr("height", 14)
        .attr("fill", (d) => appColor(d.a.app_name))
        .attr("fill-opacity", (d) => (d.a.productive ? 0.9 : 0.45));
}

export function drawAppUsageStrip(host, stats, appName) {
    const { svg, width } = chartSvg(host, 14, 200);
    const x = windowScale(stats, width);
    svg.selectAll("rect")
        .data(appSpans(stats, (a) => a.app_name === appName))
        .join("rect")
        .attr("x", (d) => x(d.a0))
        .attr("y", 2)
        .attr("width", (d) => Math.max(0.5, x(d.a1) - x(d.a0)))
        .attr("height", 10)
        .attr("fill", appColor(appName))
        .attr("fill-opacity", 0.7);
}

export function renderTopApps(host, stats) {
    host.replaceChildren();
    const apps = stats.agg.topApps;
    if (apps.length === 0) return;
    const first = apps[0].secs || 1;
    for (const app of apps) {
        const dot = el("span", { className: "pk-dot" });
        dot.style.background = appColor(app.name);
        const fill = el("div", { className: "pk-topapps-fill" });
        fill.style.background = appColor(app.name);
        fill.style.width = `${(app.secs / first) * 100}%`;
        const spark = el("div", { className: "pk-topapps-spark" });
        host.append(
            el("div", { className: "pk-topapps-row" }, [
                el("div", { className: "pk-topapps-name" }, [dot, el("span", { className: "pk-topapps-label", text: app.name, attrs: { title: app.name } })]),
                el("div", { className: "pk-topapps-bar" }, [fill, spark]),
                el("div", { className: "pk-topapps-time", text: formatDuration(app.secs) }),
            ]),
        );
        requestAnimationFrame(() => drawAppUsageStrip(spark, stats, app.name));
    }
}

const INTENT_MARKS = { distracted: "😅", break: "🌴" };

function pomodoroCard(p, stats) {
    const dial = el("div", { className: "pk-pomo-dial", id: `pomo-dial-${p.number}-${stats.dateStr}` });
    const strip = el("div", { className: "pk-pomo-spark", id: `pomo-spark-${p.number}-${stats.dateStr}` });
    const title = el("div", {
        className: "pk-pomo-title",
        text: `${clockLabel(minuteOfDay(Date.parse(p.startTs)))} – ${clockLabel(minuteOfDay(Date.parse(p.endTs)))}`,
    });
    const state = el("span", { className: "pk-pomo-state", text: p.primaryState });
    state.style.color = stateColor(p.primaryState);
    const right = el("div", { className: "pk-pomo-info" }, [title]);
    if (p.intentText) {
        right.append(
            el("div", { className: `pk-pomo-intent pk-pomo-intent-${p.intentKind}`, attrs: { title: "What you said you'd work on" } }, [
                el("span", { className: "pk-pomo-intent-mark", text: INTENT_MARKS[p.intentKind] ?? "✶" }),
                el("span", { className: "pk-pomo-intent-text", text: p.intentText }),
            ]),
        );
    }
    right.append(
        el("div", { className: "pk-pomo-meta" }, [state, ` · ${p.focusMode} · ${plural(p.switchCount, "switch", "es")}`]),
        strip,
    );
    requestAnimationFrame(() => {
        drawFocusDial(dial, p.focusPercent, p.primaryState);
        drawPomodoroStrip(strip, p, stats);
    });
    return el("div", { className: "pk-pomo-card" }, [dial, right]);
}

function bestPomodoro(pomodoros) {
    return pomodoros.reduce((best, p) => (best === null || p.focusPercent > best.focusPercent ? p : best), null);
}

function statStrip(stats, delta) {
    const { totalFocusSecs, totalSwitches } = stats.agg;
    const best = bestPomodoro(stats.pomodoros);
    const focusDelta = delta && { text: `${focusDeltaText(delta.focusSecsDelta)} ${delta.label}`, cls: deltaClass(delta.focusSecsDelta, true) };
    const switchDelta = delta && { text: `${countDeltaText(delta.switchesDelta)} ${delta.label}`, cls: deltaClass(delta.switchesDelta, false) };
    const rate = Math.round(switchesPerHour({ switches: totalSwitches, focus_secs: totalFocusSecs }));
    return el("div", { className: "pk-stat-strip" }, [
        statBox({ value: formatDuration(totalFocusSecs), label: "focus time", sub: plural(stats.pomodoros.length, "pomodoro"), color: FOCUS_COLOR, delta: focusDelta }),
        statBox({
            value: best ? String(best.focusPercent) : "—",
            label: "best pomo",
            sub: best ? `at ${clockLabel(minuteOfDay(Date.parse(best.startTs)))}` : "",
        }),
        statBox({ value: String(totalSwitches), label: "app switches", sub: totalSwitches > 0 ? `${rate}/hr` : "", color: SWITCHES_COLOR, delta: switchDelta }),
    ]);
}

function roseOptions(stats) {
    let petImageUrl = null;
    try {
        petImageUrl = animalImageUrl();
    } catch {
        petImageUrl = null;
    }
    return {
        petName: getPetName().trim() || null,
        petImageUrl,
        dateLabel: stats.date.toLocaleDateString(undefined, { weekday: "long", month: "long", day: "numeric", year: "numeric" }),
    };
}

// The share card is a module of its own, loaded with the first rose; when it fails to load
// the rose has no button.
async function addShareButton(head, roseHost, stats) {
    try {
        const { buildShareButton } = await import("./share-card.js");
        if (typeof buildShareButton === "function") head.append(buildShareButton(roseHost, stats));
    } catch (e) {
        console.log("[share] the share card could not be loaded:", e?.message ?? e);
    }
}

// Lays the day out into `body` and draws it on the next frame; the answer's
// `redraw()` draws the charts again at the body's present width.
export function renderDayView(body, stats, delta = null) {
    const takeaway = el("div", { className: "pk-takeaway" });
    takeaway.hidden = true;
    const goalCard = el("section", { className: "pk-section pk-goal-card" });
    goalCard.hidden = true;

    const timeline = chartSection("DAY TIMELINE", "focus · drift · sleep — 6 AM to 11 PM", {
        legend: [["focus", FOCUS_COLOR], ["drift", DRIFT_COLOR], ["app switch", SWITCH_COLOR], ["paused", PAUSED_COLOR]],
    });
    const timelineHost = el("div", { className: "pk-chart pk-chart-timeline" });
    const tapeHost = el("div", { className: "pk-chart pk-chart-tape" });
    timeline.body.append(timelineHost, el("div", { className: "pk-small-label", text: "apps in use" }), tapeHost);

    const density = chartSection("DISTRACTION DENSITY", `app switches per 5-min, ${stats.agg.totalSwitches} total`);
    const densityHost = el("div", { className: "pk-chart pk-chart-density" });
    density.body.append(densityHost);

    const sunburst = chartSection("SUNBURST", "focus / drift → state → app · wedge area ∝ seconds");
    const sunHost = el("div", { className: "pk-sunburst-host" });
    sunburst.body.append(sunHost);
    const rose = chartSection("NIGHTINGALE ROSE", "24 wedges, one per hour · focus near centre, drift stacks on top");
    const roseHost = el("div", { className: "pk-chart-square" });
    rose.body.append(roseHost);
    addShareButton(rose.head, roseHost, stats);

    const parts = [takeaway, goalCard, statStrip(stats, delta), timeline.section, density.section, el("div", { className: "pk-grid-2" }, [sunburst.section, rose.section])];

    if (stats.pomodoros.length > 0) {
        const pomos = chartSection("POMODOROS", `${plural(stats.pomodoros.length, "session")} · color shows mode, fill shows productive vs drift`, {
            className: "pk-pomodoros",
        });
        pomos.body.append(...stats.pomodoros.map((p) => pomodoroCard(p, stats)));
        parts.push(pomos.section);
    }
    let topHost = null;
    if (stats.agg.topApps.length > 0) {
        const top = chartSection("TOP APPS", "bar = total time · strip = when used today", { className: "pk-top-apps" });
        topHost = el("div", { className: "pk-topapps" });
        top.body.append(topHost);
        parts.push(top.section);
    }
    const distractions = chartSection("DISTRACTION PATTERNS", "your most common pulls · last 7 days", { className: "pk-distractions" });
    distractions.section.hidden = true;
    parts.push(el("div", { className: "pk-insights-slot" }), distractions.section);
    body.replaceChildren(...parts);

    const options = roseOptions(stats);
    const redraw = () => {
        drawDayTimeline(timelineHost, stats);
        drawAppTape(tapeHost, stats);
        drawSwitchDensity(densityHost, stats);
        drawSunburst(sunHost, stats);
        drawRose(roseHost, stats, options);
        if (topHost) renderTopApps(topHost, stats);
    };
    requestAnimationFrame(redraw);
    return { redraw, goalCard };
}

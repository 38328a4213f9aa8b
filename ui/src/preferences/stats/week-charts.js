// The week view of the statistics: three figures for the week, then charts that
// set its days side by side. Days arrive newest first; every chart shows them
// oldest first, at most seven (the streak fourteen).
import { arc, max, mean, scaleBand, scaleLinear, select } from "d3";
import { el } from "../../shared/dom.js";
import { escapeHtml } from "../../shared/escape-html.js";
import { switchesPerHour } from "../../shared/goal-compare.js";
import {
    ACCENT_COLOR,
    BRIGHT_TEXT_COLOR,
    DRIFT_COLOR,
    FOCUS_COLOR,
    LABEL_TEXT_COLOR,
    MUTED_TEXT_COLOR,
    SWITCH_COLOR,
    formatDuration,
    hideTooltip,
    hourLabel,
    showTooltip,
    stateColor,
} from "../../shared/stats-day-data.js";
import { chartSection, chartSvg, countDeltaText, deltaClass, focusDeltaText, plural, statBox } from "./day-charts.js";

const SWITCHES_COLOR = "#c084fc";
const FIRST_HOUR = 6;
const HOURS = 18; // 6 to 23
const LABEL_COLUMN = 38;
const ROW_HEIGHT = 22;
const GRID_HEIGHT = ROW_HEIGHT * 7 + 18;
const AXIS_HOURS = [6, 9, 12, 15, 18, 21, 23];
const DAILY_HEIGHT = 110;
const POLAR_FALLBACK_HEIGHT = 240;
const STREAK_DAYS = 14;
const STREAK_MIN_LENGTH = 8;

/** The days oldest first, at most the last `count` of them. */
export const chronological = (days, count = 7) => [...days].reverse().slice(-count);

/** Minutes of each hour 0..23 whose cell is of `kind`. */
export function hourlyKindMinutes(day, kind) {
    const minutes = new Array(24).fill(0);
    day.agg.minutes.forEach((cell, m) => {
        if (cell?.kind === kind) minutes[Math.floor(m / 60)] += 1;
    });
    return minutes;
}

/** App switches in each hour 0..23. */
export function hourlySwitches(day) {
    const switches = new Array(24).fill(0);
    day.agg.switches.forEach((n, m) => {
        switches[Math.floor(m / 60)] += n;
    });
    return switches;
}

/** Pomodoros that started in each local hour 0..23. */
export function pomodoroStartsByHour(day) {
    const starts = new Array(24).fill(0);
    for (const p of day.pomodoros) {
        const time = new Date(p.startTs);
        if (!Number.isNaN(time.getTime())) starts[time.getHours()] += 1;
    }
    return starts;
}

/** The strip's figures over the week's (at most seven) days. */
export function weekFigures(newestFirst) {
    const days = chronological(newestFirst);
    const focusSecs = days.reduce((sum, d) => sum + d.agg.totalFocusSecs, 0);
    const pomodoros = days.reduce((sum, d) => sum + d.pomodoros.length, 0);
    const switches = days.reduce((sum, d) => sum + d.agg.totalSwitches, 0);
    const dayCount = Math.max(1, days.length);
    const byHour = new Array(24).fill(0);
    for (const day of days) hourlyKindMinutes(day, "focus").forEach((m, h) => (byHour[h] += m));
    const peakMinutes = Math.max(...byHour);
    return {
        focusSecs,
        pomodoros,
        switches,
        dayCount,
        rate: Math.round(switchesPerHour({ switches, focus_secs: focusSecs })),
        peakHour: byHour.indexOf(peakMinutes),
        peakMinutes,
    };
}

/** The rate difference of a comparison, in switches per hour, rounded once. */
export function rateDelta(delta) {
    const current = switchesPerHour({ switches: delta.currentSwitches, focus_secs: delta.currentFocusSecs });
    const prior = switchesPerHour({ switches: delta.priorSwitches, focus_secs: delta.priorFocusSecs });
    return Math.round(current - prior);
}

const upperHourLabel = (h) => hourLabel(h).replace(/[ap]$/, (c) => c.toUpperCase());
const initial = (day) => day.date.toLocaleDateString("en-US", { weekday: "narrow" });
const shortWeekday = (day) => day.date.toLocaleDateString(undefined, { weekday: "short" }).slice(0, 3);
const grouped = (n) => n.toLocaleString();

function weekStrip(figures, delta) {
    const { focusSecs, pomodoros, switches, dayCount, rate, peakHour, peakMinutes } = figures;
    const focusDelta = delta
        ? { text: `${focusDeltaText(delta.focusSecsDelta)} ${delta.label}`, cls: deltaClass(delta.focusSecsDelta, true) }
        : null;
    let switchDelta = null;
    if (delta) {
        const r = rateDelta(delta);
        switchDelta = { text: `${countDeltaText(r)}/hr ${delta.label}`, cls: deltaClass(r, false) };
    }
    return el("div", { className: "pk-stat-strip" }, [
        statBox({
            value: formatDuration(focusSecs),
            label: "week focus",
            sub: plural(pomodoros, "pomodoro"),
            color: FOCUS_COLOR,
            delta: focusDelta,
        }),
        statBox({ value: upperHourLabel(peakHour), label: "peak hour", sub: `${peakMinutes} min total` }),
        statBox({
            value: focusSecs > 0 ? `${rate}/hr` : grouped(switches),
            label: "app switches",
            sub: `${grouped(switches)} total · ${Math.round(switches / dayCount)}/day`,
            color: SWITCHES_COLOR,
            delta: switchDelta,
        }),
    ]);
}

const withTooltip = (selection, html) =>
    selection.on("mousemove", (event, d) => showTooltip(html(d), event)).on("mouseleave", hideTooltip);

function hourAxis(svg, column) {
    svg.append("g")
        .selectAll("text")
        .data(AXIS_HOURS)
        .join("text")
        .attr("x", (h) => LABEL_COLUMN + (h - FIRST_HOUR) * column + column / 2)
        .attr("y", 10)
        .attr("text-anchor", "middle")
        .attr("fill", MUTED_TEXT_COLOR)
        .attr("font-size", 10)
        .text(hourLabel);
}

function rowLabels(row, day) {
    row.append("text")
        .attr("x", 0)
        .attr("y", 15)
        .attr("fill", LABEL_TEXT_COLOR)
        .attr("font-size", 11)
        .attr("font-weight", 600)
        .text(initial(day));
    row.append("text")
        .attr("x", 14)
        .attr("y", 15)
        .attr("fill", MUTED_TEXT_COLOR)
        .attr("font-size", 10)
        .style("font-variant-numeric", "tabular-nums")
        .text(day.date.getDate());
}

const gridColumn = (width) => (width - LABEL_COLUMN - 6) / HOURS;
const dayHours = () => Array.from({ length: HOURS }, (_, i) => FIRST_HOUR + i);

/** FOCUS HEATMAP: one row per day, one cell per hour from 6 to 23. */
export function drawFocusHeatmap(host, newestFirst, onDayClick = null) {
    const days = chronological(newestFirst);
    const { svg, width } = chartSvg(host, GRID_HEIGHT);
    const s = Math.floor(gridColumn(width));
    hourAxis(svg, s);
    days.forEach((day, i) => {
        const row = svg.append("g").attr("transform", `translate(0,${18 + ROW_HEIGHT * i})`);
        rowLabels(row, day);
        const focus = hourlyKindMinutes(day, "focus");
        const drift = hourlyKindMinutes(day, "drift");
        const starts = pomodoroStartsByHour(day);
        const when = day.date.toLocaleDateString(undefined, { weekday: "short", month: "short", day: "numeric" });
        for (const h of dayHours()) {
            const x = LABEL_COLUMN + (h - FIRST_HOUR) * s;
            const [f, d, k] = [focus[h], drift[h], starts[h]];
            const cell = (fill) =>
                row.append("rect").attr("x", x + 1).attr("y", 1).attr("width", Math.max(0, s - 2)).attr("fill", fill);
            cell("rgba(255,255,255,0.02)").attr("height", 20);
            if (f > 0) cell(FOCUS_COLOR).attr("height", 20).attr("opacity", 0.15 + (0.85 * f) / 60);
            if (d > 0) cell(DRIFT_COLOR).attr("height", Math.min(20, 2 + d / 20)).attr("opacity", 0.85);
            for (let j = 0; j < k; j += 1) {
                row.append("circle")
                    .attr("cx", x + s - 4 - 4 * j)
                    .attr("cy", 18)
                    .attr("r", 1.5)
                    .attr("fill", "#fff")
                    .attr("opacity", 0.85);
            }
            const hit = row
                .append("rect")
                .datum(day)
                .attr("class", "pk-heat-cell")
                .attr("x", x)
                .attr("y", 0)
                .attr("width", s)
                .attr("height", ROW_HEIGHT)
                .attr("fill", "transparent");
            withTooltip(
                hit,
                () =>
                    `<b>${escapeHtml(when)} · ${hourLabel(h)}</b><br>${f}m focus · ${d}m drift<br>` +
                    `${plural(k, "pomodoro")} started`,
            );
            if (onDayClick) hit.style("cursor", "pointer").on("click", () => onDayClick(day));
        }
    });
}

/** DAILY FOCUS: a bar of focus minutes per day with its pomodoros stacked above. */
export function drawDailyFocus(host, newestFirst, onDayClick = null) {
    const days = chronological(newestFirst);
    const { svg, width } = chartSvg(host, DAILY_HEIGHT);
    const plotWidth = width - 40;
    const plotHeight = 74;
    const g = svg.append("g").attr("transform", "translate(32,14)");
    const x = scaleBand()
        .domain(days.map((d) => d.dateStr))
        .range([0, plotWidth])
        .padding(0.25);
    const minutes = (d) => d.agg.totalFocusSecs / 60;
    const top = Math.max(120, max(days, minutes) ?? 0);
    const y = scaleLinear().domain([0, top]).range([plotHeight, 0]);
    const average = mean(days, minutes) ?? 0;

    for (const v of [60, 120, 180].filter((v) => v <= top)) {
        g.append("line")
            .attr("x1", 0)
            .attr("x2", plotWidth)
            .attr("y1", y(v))
            .attr("y2", y(v))
            .attr("stroke", "rgba(255,255,255,0.07)");
        g.append("text")
            .attr("x", -4)
            .attr("y", y(v) + 4)
            .attr("text-anchor", "end")
            .attr("fill", MUTED_TEXT_COLOR)
            .attr("font-size", 10)
            .text(`${v}m`);
    }

    const bars = g
        .selectAll("rect.pk-daily-bar")
        .data(days)
        .join("rect")
        .attr("class", "pk-daily-bar")
        .attr("x", (d) => x(d.dateStr))
        .attr("y", (d) => y(minutes(d)))
        .attr("width", x.bandwidth())
        .attr("height", (d) => plotHeight - y(minutes(d)))
        .attr("fill", FOCUS_COLOR)
        .attr("opacity", 0.85)
        .style("cursor", "pointer");
    withTooltip(
        bars,
        (d) =>
            `<b>${escapeHtml(d.date.toLocaleDateString(undefined, { weekday: "long", month: "short", day: "numeric" }))}</b>` +
            `<br>${formatDuration(d.agg.totalFocusSecs)} focus<br>${plural(d.pomodoros.length, "pomodoro")}` +
            `<br>${d.agg.totalSwitches} app switches`,
    );
    if (onDayClick) bars.on("click", (event, d) => onDayClick(d));

    const perRow = Math.max(1, Math.ceil(x.bandwidth() / 5));
    for (const day of days) {
        const barTop = y(minutes(day));
        for (let j = 0; j < day.pomodoros.length; j += 1) {
            g.append("rect")
                .attr("class", "pk-daily-pomo")
                .attr("x", x(day.dateStr) + (j % perRow) * 5)
                .attr("y", barTop - 4 - Math.floor(j / perRow) * 4)
                .attr("width", 3)
                .attr("height", 3)
                .attr("fill", "#fff")
                .attr("opacity", 0.55);
        }
        const centre = x(day.dateStr) + x.bandwidth() / 2;
        g.append("text")
            .attr("x", centre)
            .attr("y", plotHeight + 12)
            .attr("text-anchor", "middle")
            .attr("fill", LABEL_TEXT_COLOR)
            .attr("font-size", 11)
            .text(shortWeekday(day));
        g.append("text")
            .attr("x", centre)
            .attr("y", plotHeight + 22)
            .attr("text-anchor", "middle")
            .attr("fill", MUTED_TEXT_COLOR)
            .attr("font-size", 9)
            .style("font-variant-numeric", "tabular-nums")
            .text(day.date.getDate());
    }

    g.append("line")
        .attr("class", "pk-daily-avg")
        .attr("x1", 0)
        .attr("x2", plotWidth)
        .attr("y1", y(average))
        .attr("y2", y(average))
        .attr("stroke", ACCENT_COLOR)
        .attr("stroke-dasharray", "3,3")
        .attr("opacity", 0.8);
    g.append("text")
        .attr("x", plotWidth)
        .attr("y", y(average) - 4)
        .attr("text-anchor", "end")
        .attr("fill", ACCENT_COLOR)
        .attr("font-size", 10)
        .style("font-variant-numeric", "tabular-nums")
        .text(`avg ${Math.round(average)}m`);
}

/** POLAR SMALL MULTIPLES: one 24-hour clock per day, always seven columns. */
export function drawPolarMultiples(host, newestFirst) {
    const days = chronological(newestFirst);
    const height = host.clientHeight || POLAR_FALLBACK_HEIGHT;
    const { svg, width } = chartSvg(host, height);
    const column = width / 7;
    const wedge = arc();
    const step = (Math.PI * 2) / 24;
    days.forEach((day, i) => {
        const cx = column * i + column / 2;
        const cy = 0.45 * height;
        const r = Math.min(0.42 * column, 0.34 * height);
        const clock = svg.append("g").attr("class", "pk-polar-clock").attr("transform", `translate(${cx},${cy})`);
        clock.append("circle").attr("r", r).attr("fill", "none").attr("stroke", "rgba(255,255,255,0.08)");
        clock.append("line")
            .attr("x1", 0)
            .attr("x2", 0)
            .attr("y1", -(r + 2))
            .attr("y2", -(r - 2))
            .attr("stroke", "rgba(255,255,255,0.2)");
        const focus = hourlyKindMinutes(day, "focus");
        const drift = hourlyKindMinutes(day, "drift");
        const reach = 0.85 * r;
        for (let h = 0; h < 24; h += 1) {
            const [f, d] = [focus[h], drift[h]];
            if (f === 0 && d === 0) continue;
            const angles = { startAngle: h * step, endAngle: (h + 1) * step };
            const focusEnd = 0.2 * r + (f / 60) * reach;
            clock.append("path")
                .attr("class", "pk-polar-focus")
                .attr("d", wedge({ ...angles, innerRadius: 0.2 * r, outerRadius: focusEnd }))
                .attr("fill", FOCUS_COLOR)
                .attr("opacity", 0.9);
            if (d > 0) {
                clock.append("path")
                    .attr("class", "pk-polar-drift")
                    .attr("d", wedge({ ...angles, innerRadius: focusEnd, outerRadius: focusEnd + (d / 60) * reach }))
                    .attr("fill", DRIFT_COLOR)
                    .attr("opacity", 0.85);
            }
        }
        clock.append("text")
            .attr("class", "pk-polar-count")
            .attr("y", 4)
            .attr("text-anchor", "middle")
            .attr("fill", BRIGHT_TEXT_COLOR)
            .attr("font-family", "ui-rounded, system-ui")
            .attr("font-size", 13)
            .attr("font-weight", 600)
            .text(day.pomodoros.length);
        clock.append("text")
            .attr("y", r + 18)
            .attr("text-anchor", "middle")
            .attr("fill", LABEL_TEXT_COLOR)
            .attr("font-size", 10)
            .attr("font-weight", 600)
            .text(shortWeekday(day));
        clock.append("text")
            .attr("y", r + 30)
            .attr("text-anchor", "middle")
            .attr("fill", MUTED_TEXT_COLOR)
            .attr("font-size", 9.5)
            .style("font-variant-numeric", "tabular-nums")
            .text(formatDuration(day.agg.totalFocusSecs));
    });
}

/** APP-SWITCH PATTERN: per day, a bar of app switches for each hour from 6 to 23. */
export function drawSwitchPattern(host, newestFirst) {
    const days = chronological(newestFirst);
    const { svg, width } = chartSvg(host, GRID_HEIGHT);
    const c = gridColumn(width);
    hourAxis(svg, c);
    const perDay = days.map(hourlySwitches);
    const most = Math.max(1, ...perDay.flatMap((hours) => hours.slice(FIRST_HOUR, FIRST_HOUR + HOURS)));
    days.forEach((day, i) => {
        const row = svg.append("g").attr("transform", `translate(0,${18 + ROW_HEIGHT * i})`);
        rowLabels(row, day);
        row.append("line")
            .attr("x1", LABEL_COLUMN)
            .attr("x2", LABEL_COLUMN + HOURS * c)
            .attr("y1", 20)
            .attr("y2", 20)
            .attr("stroke", "rgba(255,255,255,0.08)");
        for (const h of dayHours()) {
            const v = perDay[i][h];
            if (v <= 0) continue;
            const barHeight = Math.max(1, (v / most) * 18);
            const bar = row
                .append("rect")
                .attr("class", "pk-switch-bar")
                .attr("x", LABEL_COLUMN + (h - FIRST_HOUR) * c + 1)
                .attr("y", 20 - barHeight)
                .attr("width", Math.max(1, c - 2))
                .attr("height", barHeight)
                .attr("fill", SWITCH_COLOR)
                .attr("opacity", 0.85);
            withTooltip(bar, () => `<b>${escapeHtml(shortWeekday(day))} ${hourLabel(h)}</b><br>${v} switches`);
        }
    });
}

/** POMODORO STREAK: a row of dots per day, one per pomodoro, coloured by its mode. */
export function renderPomodoroStreak(host, newestFirst) {
    const days = chronological(newestFirst, STREAK_DAYS);
    const length = Math.max(STREAK_MIN_LENGTH, ...days.map((d) => d.pomodoros.length));
    host.replaceChildren(
        ...days.map((day) => {
            const n = day.pomodoros.length;
            const dots = day.pomodoros.map((p) => {
                const dot = el("span", { className: "pk-streak-dot on" });
                dot.style.background = stateColor(p.primaryState);
                dot.style.opacity = String(0.4 + (p.focusPercent / 100) * 0.6);
                return dot;
            });
            for (let j = n; j < length; j += 1) dots.push(el("span", { className: "pk-streak-dot off" }));
            return el("div", { className: "pk-streak-row", attrs: { title: `${day.dateStr} — ${plural(n, "pomodoro")}` } }, [
                el("span", { className: "pk-streak-day", text: initial(day) }),
                el("span", { className: "pk-streak-date", text: String(day.date.getDate()) }),
                el("span", { className: "pk-streak-dots" }, dots),
                el("span", { className: "pk-streak-count", text: String(n) }),
            ]);
        }),
    );
}

/**
 * Lays the week out into `body` and draws it on the next frame; the answer's
 * `redraw()` draws the charts again at the body's present width.
 */
export function renderWeekView(body, newestFirst, onDayClick = null, delta = null) {
    const takeaway = el("div", { className: "pk-takeaway" });
    takeaway.hidden = true;
    const distractions = chartSection("DISTRACTION PATTERNS", "your most common pulls · last 7 days", {
        className: "pk-distractions",
    });
    distractions.section.hidden = true;

    const heatmap = chartSection("FOCUS HEATMAP", "cell = 1 hour · purple = focus · gold stripe = drift · pip = pomodoro start", {
        legend: [["focus", FOCUS_COLOR], ["drift", DRIFT_COLOR], ["pomo", "#fff"]],
    });
    const heatmapHost = el("div", { className: "pk-chart pk-chart-heatmap" });
    heatmap.body.append(heatmapHost);

    const daily = chartSection("DAILY FOCUS", "focus minutes per day · dots = pomodoros · dashed = average");
    const dailyHost = el("div", { className: "pk-chart pk-chart-daily" });
    daily.body.append(dailyHost);

    const polar = chartSection(
        "POLAR SMALL MULTIPLES",
        "one clock per day · each spike outward, focus near centre, drift on outer tip · centre digit = pomodoros",
        { legend: [["focus (inner)", FOCUS_COLOR], ["drift (outer tip)", DRIFT_COLOR]] },
    );
    const polarHost = el("div", { className: "pk-chart pk-chart-polar" });
    polar.body.append(polarHost);

    const pattern = chartSection("APP-SWITCH PATTERN", "small multiples · switch count per hour, per day");
    const patternHost = el("div", { className: "pk-chart pk-chart-switches" });
    pattern.body.append(patternHost);

    const streak = chartSection("POMODORO STREAK", "one dot per pomodoro · opacity & color encode focus % and mode");
    const streakHost = el("div", { className: "pk-streak" });
    streak.body.append(streakHost);

    body.replaceChildren(
        takeaway,
        weekStrip(weekFigures(newestFirst), delta),
        distractions.section,
        heatmap.section,
        daily.section,
        polar.section,
        pattern.section,
        streak.section,
    );

    const redraw = () => {
        drawFocusHeatmap(heatmapHost, newestFirst, onDayClick);
        drawDailyFocus(dailyHost, newestFirst, onDayClick);
        drawPolarMultiples(polarHost, newestFirst);
        drawSwitchPattern(patternHost, newestFirst);
        renderPomodoroStreak(streakHost, newestFirst);
    };
    requestAnimationFrame(redraw);
    return { redraw };
}

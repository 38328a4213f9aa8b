// The SUNBURST of the day view: where the counted time went, as rings of
// focus/drift, states and apps. Clicking a wedge zooms into it, the centre
// zooms out one level, and the breadcrumbs jump back along the path.
import { arc, color, easeCubicInOut, hierarchy, partition, select } from "d3";
import { escapeHtml } from "../../shared/escape-html.js";
import {
    BRIGHT_TEXT_COLOR,
    DRIFT_COLOR,
    FOCUS_COLOR,
    IDLE_STATES,
    MAX_RECORD_SPAN_MS,
    MUTED_TEXT_COLOR,
    OTHER_COLOR,
    SLEEP_STATES,
    formatDuration,
    hideTooltip,
    showTooltip,
} from "../../shared/stats-day-data.js";

const VIEW = 600;
const RING = VIEW / 6;
const ZOOM_MS = 680;
const ZOOM_FALLBACK_MS = 800;
const LAST_ACTIVITY_MS = 60_000;
const MAX_APPS = 6;
const KEPT_APPS = 5;
const KEEP_SHARE = 0.06;

const timeOf = (activity) => activity.time ?? Date.parse(activity.ts);

// focus/drift → state without "-music" → app, in seconds; null when nothing counts.
export function buildSunburstTree(stats) {
    const activities = stats?.activities ?? [];
    const sums = new Map();
    activities.forEach((a, i) => {
        if (!a.bundle_id || SLEEP_STATES.has(a.state) || IDLE_STATES.has(a.state)) return;
        const t = timeOf(a);
        const next = i + 1 < activities.length ? timeOf(activities[i + 1]) : t + LAST_ACTIVITY_MS;
        const secs = Math.min(MAX_RECORD_SPAN_MS, next - t) / 1000;
        if (!(secs > 0)) return;
        const side = a.productive ? "focus" : "drift";
        const state = a.state.replace(/-music$/, "");
        if (!sums.has(side)) sums.set(side, new Map());
        const states = sums.get(side);
        if (!states.has(state)) states.set(state, new Map());
        const apps = states.get(state);
        apps.set(a.app_name, (apps.get(a.app_name) ?? 0) + secs);
    });
    if (sums.size === 0) return null;
    return {
        name: "day",
        children: [...sums].map(([side, states]) => ({
            name: side,
            children: [...states].map(([state, apps]) => ({
                name: state,
                children: [...apps].map(([name, value]) => ({ name, value })),
            })),
        })),
    };
}

// A state with more than six apps keeps its five largest and any other of at
// least 6 % of its time; the rest become one "Other" wedge, unless only one
// app would be left over.
export function collapseSmallApps(node) {
    if (!node.children) return node;
    if (!node.children.every((c) => !c.children)) return { ...node, children: node.children.map(collapseSmallApps) };
    if (node.children.length <= MAX_APPS) return node;
    const total = node.children.reduce((s, c) => s + c.value, 0);
    const sorted = [...node.children].sort((a, b) => b.value - a.value);
    const keep = (c, i) => i < KEPT_APPS || (total > 0 && c.value >= KEEP_SHARE * total);
    const kept = sorted.filter(keep);
    const grouped = sorted.filter((c, i) => !keep(c, i));
    if (grouped.length <= 1) return { ...node, children: sorted };
    return { ...node, children: [...kept, { name: `Other · ${grouped.length} apps`, _other: true, children: grouped }] };
}

export function layoutSunburst(tree) {
    const root = hierarchy(tree)
        .sum((d) => (d.children ? 0 : d.value))
        .sort((a, b) => b.value - a.value);
    partition().size([2 * Math.PI, root.height + 1])(root);
    root.each((d) => {
        d.current = { x0: d.x0, x1: d.x1, y0: d.y0, y1: d.y1 };
        d.target = d.current;
    });
    return root;
}

export function nodeColor(node) {
    if (node.depth === 0) return "transparent";
    if (node.data._other) return OTHER_COLOR;
    const side = node.ancestors().find((a) => a.depth === 1);
    const base = side.data.name === "focus" ? FOCUS_COLOR : DRIFT_COLOR;
    if (node.depth === 1) return base;
    if (node.depth === 2) return color(base).brighter(0.35).formatHex();
    const siblings = node.parent.children;
    const p = siblings.length > 1 ? siblings.indexOf(node) / (siblings.length - 1) : 0.5;
    return color(base).brighter(0.15 + 1.15 * p).formatHex();
}

export const arcVisible = (p) => p.y1 <= 3 && p.y0 >= 1 && p.x1 > p.x0;
export const labelVisible = (p) => arcVisible(p) && (p.y1 - p.y0) * (p.x1 - p.x0) > 0.045;

export function labelTransform(p) {
    const a = (((p.x0 + p.x1) / 2) * 180) / Math.PI;
    const r = ((p.y0 + p.y1) / 2) * RING;
    return `rotate(${a - 90}) translate(${r},0) rotate(${a < 180 ? 0 : 180})`;
}

// Where every node lies when `focus` fills the chart.
export function zoomTarget(node, focus) {
    const width = focus.x1 - focus.x0;
    const clamp01 = (v) => Math.max(0, Math.min(1, v));
    return {
        x0: clamp01((node.x0 - focus.x0) / width) * 2 * Math.PI,
        x1: clamp01((node.x1 - focus.x0) / width) * 2 * Math.PI,
        y0: Math.max(0, node.y0 - focus.depth),
        y1: Math.max(0, node.y1 - focus.depth),
    };
}

// The node a click leads to: into an inner node, back out from the focus or a leaf.
export function clickTarget(clicked, focus) {
    if (clicked === focus || !clicked.children) return focus.parent ?? focus;
    return clicked;
}

const shortName = (node) => (node.depth === 0 ? "All" : node.data.name.split("·")[0].trim());

const arcPath = arc()
    .startAngle((d) => d.x0)
    .endAngle((d) => d.x1)
    .padAngle((d) => Math.min((d.x1 - d.x0) / 2, 0.006))
    .padRadius(RING * 1.5)
    .innerRadius((d) => d.y0 * RING)
    .outerRadius((d) => Math.max(d.y0 * RING, d.y1 * RING - 1));

const fillOpacity = (d, p) => (arcVisible(p) ? (d.children ? 0.88 : 0.72) : 0);
const labelOpacity = (p) => (labelVisible(p) ? 1 : 0);

export function drawSunburst(host, stats) {
    host.replaceChildren();
    const tree = buildSunburstTree(stats);
    if (!tree) {
        select(host).append("div").attr("class", "pk-sun-empty").text("no activity yet");
        return;
    }
    const root = layoutSunburst(collapseSmallApps(tree));
    const rootValue = root.value || 1;
    const nodes = root.descendants().slice(1);

    const crumbs = select(host).append("div").attr("class", "pk-sun-crumbs");
    const svg = select(host)
        .append("svg")
        .attr("class", "pk-sun-svg")
        .attr("viewBox", `0 0 ${VIEW} ${VIEW}`)
        .style("display", "block")
        .style("width", "100%")
        .style("height", "auto");
    select(host)
        .append("div")
        .attr("class", "pk-sun-hint")
        .text("Click a wedge to drill in · click the centre to go back up");
    const g = svg.append("g").attr("transform", `translate(${VIEW / 2},${VIEW / 2})`);

    const paths = g
        .append("g")
        .selectAll("path")
        .data(nodes)
        .join("path")
        .attr("class", "pk-sun-arc")
        .attr("data-name", (d) => d.data.name)
        .attr("data-depth", (d) => d.depth)
        .attr("fill", nodeColor)
        .attr("fill-opacity", (d) => fillOpacity(d, d.current))
        .attr("stroke", "#11121e")
        .attr("stroke-width", 0.8)
        .style("cursor", "pointer")
        .attr("pointer-events", (d) => (arcVisible(d.current) ? "auto" : "none"))
        .attr("d", (d) => arcPath(d.current))
        .on("click", (event, d) => zoomTo(clickTarget(d, focus)))
        .on("mousemove", (event, d) =>
            showTooltip(
                `<b>${escapeHtml(d.data.name)}</b><br>${formatDuration(d.value)} · ${Math.round((100 * d.value) / rootValue)}% of day`,
                event,
            ),
        )
        .on("mouseleave", hideTooltip);

    const labels = g
        .append("g")
        .attr("pointer-events", "none")
        .style("user-select", "none")
        .attr("text-anchor", "middle")
        .selectAll("text")
        .data(nodes)
        .join("text")
        .attr("class", "pk-sun-label")
        .attr("dy", "0.32em")
        .attr("fill", "#fff")
        .attr("font-size", (d) => (d.depth === 1 ? 16 : 13))
        .attr("font-weight", (d) => (d.depth === 1 ? 600 : 500))
        .attr("letter-spacing", (d) => (d.depth === 1 ? "0.6px" : null))
        .attr("fill-opacity", (d) => labelOpacity(d.current))
        .attr("transform", (d) => labelTransform(d.current))
        .text((d) => (d.depth === 1 ? d.data.name.toUpperCase() : d.data.name));

    g.append("circle")
        .attr("class", "pk-sun-centre")
        .attr("r", RING)
        .attr("fill", "transparent")
        .attr("pointer-events", "all")
        .style("cursor", "pointer")
        .on("click", () => zoomTo(focus.parent ?? focus));

    const centreValue = g
        .append("text")
        .attr("class", "pk-sun-value")
        .attr("text-anchor", "middle")
        .attr("pointer-events", "none")
        .attr("dy", "-0.1em")
        .attr("fill", BRIGHT_TEXT_COLOR)
        .attr("font-family", "ui-rounded, system-ui")
        .attr("font-size", 32)
        .attr("font-weight", 600);
    const centreCaption = g
        .append("text")
        .attr("class", "pk-sun-caption")
        .attr("text-anchor", "middle")
        .attr("pointer-events", "none")
        .attr("dy", "1.2em")
        .attr("fill", MUTED_TEXT_COLOR)
        .attr("font-size", 15)
        .attr("letter-spacing", "0.7px")
        .style("text-transform", "uppercase");

    let focus = root;
    let zoomGeneration = 0;

    const showCentre = (node) => {
        centreValue.text(formatDuration(node.value));
        centreCaption.text(node.depth === 0 ? "all activity" : shortName(node));
    };

    const showCrumbs = () => {
        crumbs.selectAll("*").remove();
        focus
            .ancestors()
            .reverse()
            .forEach((node, i) => {
                if (i > 0) crumbs.append("span").attr("class", "pk-sun-sep").text("›");
                const chip = crumbs.append("button").attr("type", "button").attr("class", "pk-sun-crumb").text(shortName(node));
                if (node !== focus) chip.on("click", () => zoomTo(node));
                else chip.classed("current", true);
            });
    };

    const redraw = () => {
        paths.attr("d", (d) => arcPath(d.current));
        labels.attr("transform", (d) => labelTransform(d.current));
    };

    function zoomTo(target) {
        focus = target;
        const generation = ++zoomGeneration;
        showCrumbs();
        showCentre(target);
        root.each((d) => {
            d.start = { ...d.current };
            d.target = zoomTarget(d, target);
        });
        paths.attr("pointer-events", (d) => (arcVisible(d.target) ? "auto" : "none"));
        const pathFade = new Map();
        const labelFade = new Map();
        paths.each(function (d) {
            pathFade.set(d, [Number(this.getAttribute("fill-opacity")), fillOpacity(d, d.target)]);
        });
        labels.each(function (d) {
            labelFade.set(d, [Number(this.getAttribute("fill-opacity")), labelOpacity(d.target)]);
        });
        const fade = (e) => {
            paths.attr("fill-opacity", (d) => pathFade.get(d)[0] + (pathFade.get(d)[1] - pathFade.get(d)[0]) * e);
            labels.attr("fill-opacity", (d) => labelFade.get(d)[0] + (labelFade.get(d)[1] - labelFade.get(d)[0]) * e);
        };

        let finished = false;
        const finish = () => {
            if (finished || generation !== zoomGeneration) return;
            finished = true;
            root.each((d) => {
                d.current = { ...d.target };
            });
            redraw();
            fade(1);
        };
        const began = performance.now();
        const frame = (now) => {
            if (finished || generation !== zoomGeneration || !svg.node().isConnected) return;
            const t = Math.min(1, (now - began) / ZOOM_MS);
            if (t >= 1) {
                finish();
                return;
            }
            const e = easeCubicInOut(t);
            root.each((d) => {
                for (const k of ["x0", "x1", "y0", "y1"]) d.current[k] = d.start[k] + (d.target[k] - d.start[k]) * e;
            });
            redraw();
            fade(e);
            requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
        setTimeout(finish, ZOOM_FALLBACK_MS);
    }

    showCentre(root);
    showCrumbs();
}

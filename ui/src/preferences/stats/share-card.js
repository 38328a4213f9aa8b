// Two pieces the statistics share with other pages: the share card (a chart
// turned into a PNG picture and handed to the system's share step) and the goal
// preview (today's progress against each target of the focus goal).
import { invoke } from "../../bridge/platform.js";
import { escapeHtml } from "../../shared/escape-html.js";
import { getPetName } from "../../shared/pet-identity.js";
import { compareToBaseline, switchesPerHour } from "../../shared/goal-compare.js";
import { formatDuration, formatRate } from "../../shared/stats-day-data.js";

// ---- share card ---------------------------------------------------------------------------

export const SHARE_BACKGROUND = "#11121e";
export const SHARE_SCALE = 2;
const FILE_NAME_FALLBACK = "Pondrik";

const SVG_NS = "http://www.w3.org/2000/svg";
const XLINK_NS = "http://www.w3.org/1999/xlink";
const XMLNS_NS = "http://www.w3.org/2000/xmlns/";

// "snappy-2026-12-15.png"; a pet without a name shares as "pondrik-…".
export function shareFileName(petName, dateStr) {
    const name = String(petName ?? "").trim() || FILE_NAME_FALLBACK;
    return `${name.toLowerCase().replace(/\s+/g, "-")}-${dateStr}.png`;
}

function readAsDataUrl(blob) {
    return new Promise((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(reader.result);
        reader.onerror = () => reject(reader.error);
        reader.readAsDataURL(blob);
    });
}

// A serialised SVG is a document of its own: pictures it links to would not load
// inside it, so they travel along as data addresses.
async function inlineImages(svg) {
    for (const image of svg.querySelectorAll("image")) {
        const href = image.getAttribute("href") ?? image.getAttributeNS(XLINK_NS, "href");
        if (!href || href.startsWith("data:")) continue;
        try {
            const response = await fetch(href);
            if (!response.ok) throw new Error(`HTTP ${response.status}`);
            image.setAttribute("href", await readAsDataUrl(await response.blob()));
            image.removeAttributeNS(XLINK_NS, "href");
        } catch (e) {
            console.error("[share] failed to inline image", href, e);
        }
    }
}

function loadPicture(url) {
    return new Promise((resolve, reject) => {
        const picture = new Image();
        picture.onload = () => resolve(picture);
        picture.onerror = () => reject(new Error("SVG image rasterize failed"));
        picture.src = url;
    });
}

/**
 * The SVG as it shows on screen, over a solid background, as the Base64 text of
 * a PNG picture `scale` times its size.
 */
export async function renderSvgToPng(svg, { background = SHARE_BACKGROUND, scale = SHARE_SCALE } = {}) {
    const { width, height } = svg.getBoundingClientRect();
    const copy = svg.cloneNode(true);
    copy.setAttributeNS(XMLNS_NS, "xmlns", SVG_NS);
    copy.setAttributeNS(XMLNS_NS, "xmlns:xlink", XLINK_NS);
    copy.setAttribute("width", String(width));
    copy.setAttribute("height", String(height));
    await inlineImages(copy);

    const backdrop = document.createElementNS(SVG_NS, "rect");
    for (const [name, value] of [["x", 0], ["y", 0], ["width", width], ["height", height], ["fill", background]]) {
        backdrop.setAttribute(name, String(value));
    }
    copy.insertBefore(backdrop, copy.firstChild);

    const text = new XMLSerializer().serializeToString(copy);
    const url = URL.createObjectURL(new Blob([text], { type: "image/svg+xml;charset=utf-8" }));
    try {
        const picture = await loadPicture(url);
        const canvas = document.createElement("canvas");
        canvas.width = Math.max(1, Math.round(width * scale));
        canvas.height = Math.max(1, Math.round(height * scale));
        const context = canvas.getContext("2d");
        if (!context) throw new Error("no 2d context");
        context.scale(scale, scale);
        context.drawImage(picture, 0, 0, width, height);
        const dataUrl = canvas.toDataURL("image/png");
        return dataUrl.slice(dataUrl.indexOf(",") + 1);
    } finally {
        URL.revokeObjectURL(url);
    }
}

const SHARE_ICON_PATHS = ["M8 1.5v9", "M4.5 5L8 1.5l3.5 3.5", "M2.5 9v4.5A1 1 0 003.5 14.5h9a1 1 0 001-1V9"];

function shareIcon() {
    const icon = document.createElementNS(SVG_NS, "svg");
    const attrs = {
        width: 13,
        height: 13,
        viewBox: "0 0 16 16",
        fill: "none",
        stroke: "currentColor",
        "stroke-width": 1.6,
        "stroke-linecap": "round",
        "stroke-linejoin": "round",
        "aria-hidden": "true",
    };
    for (const [name, value] of Object.entries(attrs)) icon.setAttribute(name, String(value));
    for (const d of SHARE_ICON_PATHS) {
        const path = document.createElementNS(SVG_NS, "path");
        path.setAttribute("d", d);
        icon.append(path);
    }
    return icon;
}

/** The Share button for the head of the NIGHTINGALE ROSE section. */
export function createShareButton() {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "pk-share-btn";
    button.title = "Share image…";
    const word = document.createElement("span");
    word.textContent = "Share";
    button.append(shareIcon(), word);
    return button;
}

/**
 * Makes the button share the picture of the chart inside `roseHost` under the
 * day's file name. Wire a button once.
 */
export function wireShareButton(button, roseHost, dateStr) {
    button.addEventListener("click", async () => {
        const svg = roseHost.querySelector("svg");
        if (!svg || button.disabled) return;
        button.disabled = true;
        const content = [...button.childNodes];
        button.textContent = "Preparing…";
        try {
            const pngB64 = await renderSvgToPng(svg, { background: SHARE_BACKGROUND, scale: SHARE_SCALE });
            await invoke("share_chart_image", { pngB64, fileName: shareFileName(getPetName(), dateStr) });
        } catch (e) {
            console.error("[share] failed", e);
        } finally {
            button.replaceChildren(...content);
            button.disabled = false;
        }
    });
}

/** The day view's Share button for the rose drawn into `roseHost`. */
export function buildShareButton(roseHost, stats) {
    const button = createShareButton();
    wireShareButton(button, roseHost, stats.dateStr);
    return button;
}

// ---- goal preview -------------------------------------------------------------------------

export const GOAL_RAMP_UP = ["#ffffff", "#f0d060", "#c8a0e0", "#9070c0", "#6840a0"];
export const GOAL_RAMP_DOWN = ["#ffffff", "#f0d060", "#e0607a", "#c43d5a", "#9e2942"];

const isSet = (value) => value !== null && value !== undefined;
const roundedRate = (metrics) => (metrics ? Math.round(switchesPerHour(metrics)) : null);

/** The rows of the preview, one per target the goal tracks, in a fixed order. */
export function goalPreviewRows(snapshot, labels) {
    const goal = snapshot?.goal ?? {};
    const { current, yesterday, last_week: lastWeek } = snapshot ?? {};
    const rows = [];
    if (!current) return rows;
    if (isSet(goal.focus_target_secs)) {
        rows.push({
            label: "Focus time",
            higherIsBetter: true,
            current: current.focus_secs,
            target: goal.focus_target_secs,
            currentText: formatDuration(current.focus_secs),
            targetText: formatDuration(goal.focus_target_secs),
            baseline: compareToBaseline(
                current.focus_secs,
                yesterday?.focus_secs,
                lastWeek?.focus_secs,
                true,
                formatDuration,
                labels,
            ),
        });
    }
    if (isSet(goal.max_switches_per_hr)) {
        const rate = roundedRate(current);
        const target = goal.max_switches_per_hr;
        rows.push({
            label: "App switches",
            higherIsBetter: false,
            current: rate,
            target,
            currentText: `${rate}/hr`,
            targetText: `under ${target}/hr`,
            suffixText: `· ${Math.abs(rate - target)} ${rate > target ? "over" : "under"} limit`,
            baseline: compareToBaseline(rate, roundedRate(yesterday), roundedRate(lastWeek), false, formatRate, labels),
        });
    }
    if (isSet(goal.max_distracting_secs)) {
        rows.push({
            label: "Distracting time",
            higherIsBetter: false,
            current: current.distracting_secs,
            target: goal.max_distracting_secs,
            currentText: formatDuration(current.distracting_secs),
            targetText: `under ${formatDuration(goal.max_distracting_secs)}`,
            baseline: compareToBaseline(
                current.distracting_secs,
                yesterday?.distracting_secs,
                lastWeek?.distracting_secs,
                false,
                formatDuration,
                labels,
            ),
        });
    }
    return rows;
}

const isMet = (row) => (row.higherIsBetter ? row.current >= row.target : row.current <= row.target);

/**
 * How far a bar is filled: every full lap of the target moves one step along
 * the ramp, and the lap before shows behind the fill.
 */
export function goalBar(row) {
    const ramp = row.higherIsBetter ? GOAL_RAMP_UP : GOAL_RAMP_DOWN;
    const ratio = row.target ? row.current / row.target : 0;
    const laps = Math.floor(ratio);
    return {
        fillPercent: laps >= 4 ? 100 : Math.round((ratio - laps) * 100),
        fillColor: ramp[Math.min(laps, 4)],
        baseColor: laps >= 1 ? ramp[Math.min(laps - 1, 4)] : null,
        tickPercent: row.baseline && row.target > 0 ? Math.min(100, (row.baseline.prior / row.target) * 100) : null,
    };
}

function goalBarHtml(row) {
    const bar = goalBar(row);
    const base = bar.baseColor ? ` style="background:${bar.baseColor}"` : "";
    const tick =
        bar.tickPercent !== null
            ? `<div class="goals-bar-tick" style="left:${bar.tickPercent}%" title="${escapeHtml(`your ${row.baseline.label}`)}"></div>`
            : "";
    return (
        `<div class="goals-bar"><div class="goals-bar-clip"><div class="goals-bar-base"${base}></div>` +
        `<div class="goals-bar-fill" style="width:${bar.fillPercent}%;background:${bar.fillColor}"></div></div>${tick}</div>`
    );
}

function goalRowHtml(row) {
    const target = ` ${row.suffixText ?? `/ ${row.targetText}`}${isMet(row) ? " ✓" : ""}`;
    const base = row.baseline
        ? `<div class="goals-prev-base ${row.baseline.good ? "good" : "bad"}">${escapeHtml(row.baseline.text)}</div>`
        : "";
    return (
        `<div class="goals-prev-row"><div class="goals-prev-top">` +
        `<span class="goals-prev-label">${escapeHtml(row.label)}</span>` +
        `<span class="goals-prev-val"><b style="color:#f0f0f5">${escapeHtml(row.currentText)}</b>` +
        `<span class="goals-prev-target">${escapeHtml(target)}</span></span></div>` +
        `${goalBarHtml(row)}${base}</div>`
    );
}

/** The preview's markup; empty when the goal tracks no target. */
export function renderGoalPreview(snapshot, labels) {
    return goalPreviewRows(snapshot, labels).map(goalRowHtml).join("");
}

/** What the takeaway request says about the goal; null when no target is set. */
export function goalFactsFromSnapshot(snapshot) {
    const goal = snapshot?.goal;
    const current = snapshot?.current;
    if (!goal || !current) return null;
    const facts = {};
    if (isSet(goal.focus_target_secs)) {
        const target = goal.focus_target_secs;
        facts.focus = { current: current.focus_secs, target, met: current.focus_secs >= target };
    }
    if (isSet(goal.max_switches_per_hr)) {
        const target = goal.max_switches_per_hr;
        const rate = roundedRate(current);
        facts.switches = { current: rate, target, met: rate <= target };
    }
    if (isSet(goal.max_distracting_secs)) {
        const target = goal.max_distracting_secs;
        facts.distracting = { current: current.distracting_secs, target, met: current.distracting_secs <= target };
    }
    return Object.keys(facts).length ? facts : null;
}

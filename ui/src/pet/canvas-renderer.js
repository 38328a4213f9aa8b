// Paints the pet window's canvas: the clip's current frame and, over it, the
// power bar and timer of the running pomodoro, the flow swirls, the pet's name,
// the break overlay and the speech bubble. It keeps nothing of the pet's state:
// all it draws comes from its arguments, except the name, read from storage so
// that a rename in Preferences shows at once.
import { getPetName } from "../shared/pet-identity.js";
import { isFlowState, isTimedState } from "./pet-states.js";
import { BREAK_SECS } from "./pomodoro-cycle.js";

export const CANVAS_SIZE = 300;
// At its default place the window reaches this far past the screen's right and
// bottom edges; the clips keep the pet out of that strip, and so does the bubble.
const OVERHANG = 40;
const VISIBLE_SIZE = CANVAS_SIZE - OVERHANG;
const MARGIN = 50;
export const POWER_BAR_PERIOD_SECS = 300;
const FLOW_SWIRL_AFTER_SECS = 600;

const BAR = Object.freeze({ width: 80, height: 6, radius: 3, left: CANVAS_SIZE / 2 - 80 / 2, top: CANVAS_SIZE - MARGIN - 8 });
const TIMER = Object.freeze({ top: MARGIN + 186, height: 18, radius: 9 });
const LEVEL_COLOURS = Object.freeze(["#ffffff", "#f0d060", "#c8a0e0", "#9070c0", "#6840a0"]);
const TIMER_FONT = "bold 13px monospace";

const NAME_FONT_FAMILY = "ui-rounded, -apple-system, system-ui, sans-serif";
const NAME_BASE_PX = 13;
const NAME_MIN_PX = 9;
const NAME_MAX_WIDTH = 72;

// Centred over the pet, in the middle of the visible part: the widest bubble
// (240 px of text and its padding) just fills it.
const BUBBLE = Object.freeze({ font: "12px system-ui, sans-serif", maxWidth: 240, maxLines: 3, lineHeight: 16, padX: 10, padY: 12, top: 24, radius: 8, centre: VISIBLE_SIZE / 2 });

const ELLIPSIS = "…";

// "m:ss" with unpadded minutes (61:05 after an hour).
export function formatClock(secs) {
    const whole = Math.max(0, Math.floor(secs));
    return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

// Cuts characters (whole code points, so an emoji is never split) from the end
// until the line and an ellipsis fit.
export function fitWithEllipsis(line, maxWidth, measure) {
    if (measure(line) <= maxWidth) return line;
    const chars = Array.from(line);
    while (chars.length > 0 && measure(chars.join("") + ELLIPSIS) > maxWidth) chars.pop();
    return chars.join("").trimEnd() + ELLIPSIS;
}

export function wrapBubbleText(text, maxWidth, maxLines, measure) {
    const words = String(text ?? "")
        .trim()
        .split(/\s+/)
        .filter((w) => w.length > 0);
    if (words.length === 0) return [""];
    const lines = [];
    let current = words[0];
    for (let i = 1; i < words.length; i += 1) {
        const candidate = `${current} ${words[i]}`;
        if (measure(candidate) <= maxWidth) {
            current = candidate;
            continue;
        }
        lines.push(current);
        if (lines.length === maxLines) {
            // The rest of the text goes on the last line and is cut there.
            lines[lines.length - 1] = fitWithEllipsis(`${current} ${words.slice(i).join(" ")}`, maxWidth, measure);
            return lines;
        }
        current = words[i];
    }
    lines.push(current);
    return lines.map((line) => fitWithEllipsis(line, maxWidth, measure));
}

// Whole pixels, so that the bar's look changes only when it grows by one (every few seconds of a
// five-minute level) and the pet window is repainted for it no more often.
function barFillWidth(fraction) {
    return Math.max(2, Math.round(fraction * BAR.width));
}

/**
 * What the power bar and the timer of a timed state show after `secs`: equal texts, equal
 * pictures. The timer shows from the first level on and changes every second; before, only the
 * bar's fill moves.
 */
// Whether the timer shows over the power bar after `secs` of a timed state (or of the pomodoro).
export function timerShownAt(secs) {
    return secs >= POWER_BAR_PERIOD_SECS;
}

export function timedOverlayLook(secs) {
    const level = Math.min(Math.floor(secs / POWER_BAR_PERIOD_SECS), LEVEL_COLOURS.length - 1);
    const fill = barFillWidth((secs % POWER_BAR_PERIOD_SECS) / POWER_BAR_PERIOD_SECS);
    return timerShownAt(secs) ? `${level}:${fill}:${formatClock(secs)}` : `${level}:${fill}`;
}

// A video's picture fitted to the canvas and centred; null while it has none.
function videoPlace(video) {
    const width = video.videoWidth;
    const height = video.videoHeight;
    if (!(width > 0 && height > 0)) return null;
    const scale = Math.min(CANVAS_SIZE / width, CANVAS_SIZE / height);
    return { scale, x: (CANVAS_SIZE - width * scale) / 2, y: (CANVAS_SIZE - height * scale) / 2, width: width * scale, height: height * scale };
}

function roundedRectPath(ctx, x, y, width, height, radius) {
    const r = Math.max(0, Math.min(radius, width / 2, height / 2));
    ctx.beginPath();
    ctx.moveTo(x + r, y);
    ctx.arcTo(x + width, y, x + width, y + height, r);
    ctx.arcTo(x + width, y + height, x, y + height, r);
    ctx.arcTo(x, y + height, x, y, r);
    ctx.arcTo(x, y, x + width, y, r);
    ctx.closePath();
}

function fillRoundedRect(ctx, style, x, y, width, height, radius) {
    ctx.fillStyle = style;
    roundedRectPath(ctx, x, y, width, height, radius);
    ctx.fill();
}

function resetTextAlignment(ctx) {
    ctx.textAlign = "start";
    ctx.textBaseline = "alphabetic";
}

export class PetRenderer {
    /**
     * @param {HTMLCanvasElement} canvas
     * @param {{petName?: () => string}} [options] where the pet's name comes from
     */
    constructor(canvas, options = {}) {
        const ctx = canvas.getContext("2d");
        if (!ctx) throw new Error("Failed to get 2d context");
        this.ctx = ctx;
        this.petName = options.petName ?? getPetName;
        this.bubbleWrapCache = null;
    }

    clear() {
        this.ctx.clearRect(0, 0, CANVAS_SIZE, CANVAS_SIZE);
    }

    // The strip the power bar, its level dots and the timer (or the break's countdown) are drawn
    // in, with their outlines: what a tick of the clock changes.
    clockArea() {
        const top = Math.min(TIMER.top, BAR.top) - 4;
        const bottom = Math.max(TIMER.top + TIMER.height, BAR.top + BAR.height) + 4;
        return { x: 0, y: top, width: CANVAS_SIZE, height: bottom - top };
    }

    // Paints with `draw(renderer)` inside `area` ({x, y, width, height}; null for the whole
    // canvas), cleared first; the rest of the canvas keeps its pixels.
    paintWithin(area, draw) {
        if (!area) {
            this.clear();
            draw(this);
            return;
        }
        if (!(area.width > 0 && area.height > 0)) return;
        const ctx = this.ctx;
        ctx.save();
        ctx.beginPath();
        ctx.rect(area.x, area.y, area.width, area.height);
        ctx.clip();
        ctx.clearRect(area.x, area.y, area.width, area.height);
        draw(this);
        ctx.restore();
    }

    drawVideoFrame(video) {
        const place = videoPlace(video);
        if (place) this.ctx.drawImage(video, place.x, place.y, place.width, place.height);
    }

    // Where the part `box` ({x, y, width, height}) of `video`'s picture lands on the canvas, in
    // whole pixels, widened by what the scaling blends in: a canvas pixel mixes the picture's
    // pixels within one of its own, which is `scale` canvas pixels.
    videoArea(video, box) {
        const place = videoPlace(video);
        if (!place || !(box.width > 0 && box.height > 0)) return { x: 0, y: 0, width: 0, height: 0 };
        const blend = Math.ceil(place.scale) + 1;
        const left = Math.max(0, Math.floor(place.x + box.x * place.scale) - blend);
        const top = Math.max(0, Math.floor(place.y + box.y * place.scale) - blend);
        const right = Math.min(CANVAS_SIZE, Math.ceil(place.x + (box.x + box.width) * place.scale) + blend);
        const bottom = Math.min(CANVAS_SIZE, Math.ceil(place.y + (box.y + box.height) * place.scale) + blend);
        return { x: left, y: top, width: right - left, height: bottom - top };
    }

    drawOverlays(
        stateSecs,
        state,
        frameCount,
        onBreak = false,
        breakSecsLeft = 0,
        flowClipPlaying = false,
        transitionPlaying = false,
        pomodoroSecs,
        flowList,
    ) {
        if (onBreak) {
            this.drawBreakOverlays(breakSecsLeft);
            return;
        }
        const barSecs = pomodoroSecs ?? stateSecs;
        if (isTimedState(state)) {
            this.drawPowerBar(barSecs);
            if (timerShownAt(barSecs)) this.drawTimer(barSecs);
        }
        // The swirls stand in for a flow clip the animal does not have (or has not loaded).
        if (!flowClipPlaying && isFlowState(state, flowList) && stateSecs >= FLOW_SWIRL_AFTER_SECS) {
            this.drawFlowSwirls(stateSecs, frameCount);
        }
        if (!transitionPlaying) this.drawPetName(state);
    }

    drawBarBase(trackStyle, trackAlpha) {
        const ctx = this.ctx;
        fillRoundedRect(ctx, "rgba(0, 0, 0, 0.4)", BAR.left - 1, BAR.top - 1, BAR.width + 2, BAR.height + 2, BAR.radius + 1);
        ctx.globalAlpha = trackAlpha;
        fillRoundedRect(ctx, trackStyle, BAR.left, BAR.top, BAR.width, BAR.height, BAR.radius);
        ctx.globalAlpha = 1;
    }

    drawBarFill(style, fraction) {
        fillRoundedRect(this.ctx, style, BAR.left, BAR.top, barFillWidth(fraction), BAR.height, BAR.radius);
    }

    drawPowerBar(secs) {
        const ctx = this.ctx;
        const level = Math.min(Math.floor(secs / POWER_BAR_PERIOD_SECS), LEVEL_COLOURS.length - 1);
        const fraction = (secs % POWER_BAR_PERIOD_SECS) / POWER_BAR_PERIOD_SECS;
        this.drawBarBase(level > 0 ? LEVEL_COLOURS[level - 1] : "rgba(255, 255, 255, 0.2)", 0.35);
        this.drawBarFill(LEVEL_COLOURS[level], fraction);
        if (level > 0) {
            ctx.fillStyle = "rgba(255, 255, 255, 0.3)";
            for (let d = 0; d < level; d += 1) {
                ctx.beginPath();
                ctx.arc(BAR.left + BAR.width + 4 + 6 * d, BAR.top + 3, 2, 0, Math.PI * 2);
                ctx.fill();
            }
        }
    }

    drawPill(text, pillStyle, outlineStyle) {
        const ctx = this.ctx;
        ctx.font = TIMER_FONT;
        const width = ctx.measureText(text).width + 12;
        fillRoundedRect(ctx, pillStyle, CANVAS_SIZE / 2 - width / 2, TIMER.top, width, TIMER.height, TIMER.radius);
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        const y = TIMER.top + TIMER.height / 2;
        ctx.strokeStyle = outlineStyle;
        ctx.lineWidth = 2.5;
        ctx.strokeText(text, CANVAS_SIZE / 2, y);
        ctx.fillStyle = "#ffffff";
        ctx.fillText(text, CANVAS_SIZE / 2, y);
        resetTextAlignment(ctx);
    }

    drawTimer(secs) {
        this.drawPill(formatClock(secs), "rgba(0, 0, 0, 0.55)", "rgba(0, 0, 0, 0.8)");
    }

    drawBreakOverlays(secsLeft) {
        const ctx = this.ctx;
        ctx.font = "bold 14px system-ui, sans-serif";
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        ctx.strokeStyle = "rgba(0, 0, 0, 0.8)";
        ctx.lineWidth = 3;
        ctx.strokeText("Take a break!", CANVAS_SIZE / 2, 62);
        ctx.fillStyle = "#80d080";
        ctx.fillText("Take a break!", CANVAS_SIZE / 2, 62);
        resetTextAlignment(ctx);

        this.drawBarBase("rgba(255, 80, 80, 0.2)", 1);
        this.drawBarFill("#e05050", Math.min((BREAK_SECS - secsLeft) / BREAK_SECS, 1));
        this.drawPill(formatClock(secsLeft), "rgba(0, 0, 0, 0.75)", "rgba(0, 0, 0, 0.85)");
    }

    drawPetName(state) {
        const name = this.petName();
        if (!name || (state !== "coding" && state !== "coding-music")) return;
        const ctx = this.ctx;
        ctx.save();
        ctx.translate(70, 185);
        ctx.rotate((12 * Math.PI) / 180);
        ctx.transform(1, 0, -0.12, 1, 0, 0);
        ctx.letterSpacing = "0.5px";
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";

        ctx.font = `600 ${NAME_BASE_PX}px ${NAME_FONT_FAMILY}`;
        const measured = ctx.measureText(name).width;
        let size = NAME_BASE_PX;
        if (measured > NAME_MAX_WIDTH) {
            size = Math.max(NAME_MIN_PX, (NAME_BASE_PX * NAME_MAX_WIDTH) / measured);
            ctx.font = `600 ${size}px ${NAME_FONT_FAMILY}`;
        }
        const k = size / NAME_BASE_PX;

        ctx.lineJoin = "round";
        ctx.lineCap = "round";
        ctx.miterLimit = 2;
        ctx.shadowColor = "rgba(0, 0, 0, 0.45)";
        ctx.shadowBlur = 3 * k;
        ctx.shadowOffsetY = 1 * k;
        ctx.strokeStyle = "rgba(0, 0, 0, 0.95)";
        ctx.lineWidth = 3.5 * k;
        ctx.strokeText(name, 0, 0);

        ctx.shadowColor = "rgba(0, 0, 0, 0)";
        ctx.shadowBlur = 0;
        ctx.shadowOffsetY = 0;
        ctx.fillStyle = "#ffffff";
        ctx.fillText(name, 0, 0);
        ctx.restore();
    }

    drawFlowSwirls(stateSecs, frameCount) {
        const ctx = this.ctx;
        const cx = 150;
        const cy = 140;
        const strength = Math.min((stateSecs - FLOW_SWIRL_AFTER_SECS) / 60, 1);
        const c = frameCount * 0.08;
        ctx.lineCap = "round";
        for (let l = 0; l < 8; l += 1) {
            const speed = 0.5 + (l % 3) * 0.12;
            const head = (l / 8) * 2 * Math.PI + c * speed;
            const radius = 85 + (l % 3) * 20 + Math.sin(c * 0.4 + l * 1.2) * 15;
            const alpha = (0.7 + Math.sin(c + 2 * l) * 0.2) * strength;
            const hue = 260 + ((15 * l) % 60);

            ctx.beginPath();
            for (let g = 0; g < 12; g += 1) {
                const angle = head - 0.1 * g;
                const r = radius - 2 * g;
                const x = cx + Math.cos(angle) * r;
                const y = cy + Math.sin(angle) * r * 0.85;
                if (g === 0) ctx.moveTo(x, y);
                else ctx.lineTo(x, y);
            }
            ctx.strokeStyle = `hsla(${hue}, 80%, 70%, ${alpha})`;
            ctx.lineWidth = 3.5 + Math.sin(c * 0.7 + l);
            ctx.stroke();

            const hx = cx + Math.cos(head) * radius;
            const hy = cy + Math.sin(head) * radius * 0.85;
            ctx.fillStyle = `hsla(${hue}, 80%, 70%, ${alpha * 0.4})`;
            ctx.beginPath();
            ctx.arc(hx, hy, 6, 0, Math.PI * 2);
            ctx.fill();
            ctx.fillStyle = `hsla(${hue}, 90%, 85%, ${alpha})`;
            ctx.beginPath();
            ctx.arc(hx, hy, 3, 0, Math.PI * 2);
            ctx.fill();
        }
    }

    drawSpeechBubble(text) {
        const ctx = this.ctx;
        ctx.font = BUBBLE.font;
        const measure = (t) => ctx.measureText(t).width;
        if (this.bubbleWrapCache?.text !== text) {
            this.bubbleWrapCache = { text, lines: wrapBubbleText(text, BUBBLE.maxWidth, BUBBLE.maxLines, measure) };
        }
        const lines = this.bubbleWrapCache.lines;
        const widest = Math.max(...lines.map(measure));
        const width = Math.min(widest, BUBBLE.maxWidth) + 2 * BUBBLE.padX;
        const height = lines.length * BUBBLE.lineHeight + BUBBLE.padY;
        const centre = BUBBLE.centre;
        const left = centre - width / 2;
        const top = BUBBLE.top;

        fillRoundedRect(ctx, "rgba(0, 0, 0, 0.7)", left, top, width, height, BUBBLE.radius);
        ctx.beginPath();
        ctx.moveTo(centre - 6, top + height);
        ctx.lineTo(centre, top + height + 8);
        ctx.lineTo(centre + 6, top + height);
        ctx.closePath();
        ctx.fill();

        ctx.fillStyle = "#ffffff";
        ctx.textAlign = "center";
        ctx.textBaseline = "middle";
        const firstY = top + height / 2 - ((lines.length - 1) * BUBBLE.lineHeight) / 2;
        lines.forEach((line, m) => ctx.fillText(line, centre, firstY + m * BUBBLE.lineHeight));
        resetTextAlignment(ctx);
    }
}

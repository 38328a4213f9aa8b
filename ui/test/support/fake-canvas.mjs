// A canvas whose 2D context records what is drawn, for node tests of the renderer:
// every fill and stroke with the style, opacity and bounding box of its path, every
// text with its font and place, every image. Text measures 6 px per character at
// 12 px, scaled with the font's pixel size.

export class RecordingContext {
    constructor() {
        this.ops = [];
        this.state = { fillStyle: "#000", strokeStyle: "#000", globalAlpha: 1, font: "10px sans-serif", lineWidth: 1, textAlign: "start", textBaseline: "alphabetic" };
        this.stack = [];
        this.points = [];
        this.transformed = false;
        for (const key of Object.keys(this.state)) {
            Object.defineProperty(this, key, {
                get: () => this.state[key],
                set: (v) => (this.state[key] = v),
            });
        }
    }

    fontPx() {
        const m = /(\d+(?:\.\d+)?)px/.exec(this.state.font);
        return m ? Number(m[1]) : 10;
    }

    measureText(text) {
        return { width: Array.from(String(text)).length * 6 * (this.fontPx() / 12) };
    }

    save() {
        this.stack.push({ ...this.state, transformed: this.transformed });
    }
    restore() {
        const s = this.stack.pop();
        this.transformed = s.transformed;
        delete s.transformed;
        this.state = s;
    }
    translate() {
        this.transformed = true;
    }
    rotate() {
        this.transformed = true;
    }
    transform() {
        this.transformed = true;
    }

    beginPath() {
        this.points = [];
    }
    moveTo(x, y) {
        this.points.push([x, y]);
    }
    lineTo(x, y) {
        this.points.push([x, y]);
    }
    arcTo(x1, y1, x2, y2) {
        this.points.push([x1, y1], [x2, y2]);
    }
    arc(x, y, r) {
        this.points.push([x - r, y - r], [x + r, y + r]);
    }
    closePath() {}

    box() {
        const xs = this.points.map((p) => p[0]);
        const ys = this.points.map((p) => p[1]);
        const x = Math.min(...xs);
        const y = Math.min(...ys);
        return { x, y, w: Math.max(...xs) - x, h: Math.max(...ys) - y };
    }

    fill() {
        this.ops.push({ op: "fill", style: this.state.fillStyle, alpha: this.state.globalAlpha, ...this.box() });
    }
    stroke() {
        this.ops.push({ op: "stroke", style: this.state.strokeStyle, alpha: this.state.globalAlpha, width: this.state.lineWidth, points: this.points.length });
    }
    fillText(text, x, y) {
        this.ops.push({ op: "fillText", text, x, y, font: this.state.font, style: this.state.fillStyle, align: this.state.textAlign, transformed: this.transformed });
    }
    strokeText(text, x, y) {
        this.ops.push({ op: "strokeText", text, x, y, font: this.state.font, style: this.state.strokeStyle, width: this.state.lineWidth });
    }
    clearRect(x, y, w, h) {
        this.ops.push({ op: "clearRect", x, y, w, h });
    }
    drawImage(image, x, y, w, h) {
        this.ops.push({ op: "drawImage", image, x, y, w, h });
    }

    of(op) {
        return this.ops.filter((o) => o.op === op);
    }
}

export function recordingCanvas() {
    const ctx = new RecordingContext();
    return { ctx, canvas: { getContext: (kind) => (kind === "2d" ? ctx : null) } };
}

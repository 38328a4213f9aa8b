// The pet window's shape on a screen without a compositing manager: there the window's
// transparent pixels would show black, so the window is cut to what the canvas shows. The cut is
// renewed after each painting that changes it; while the screen composites, the program answers
// that no cut is needed and the canvas is not read until it asks again.
import { currentWindow, listen } from "./platform.js";

// Pixels at least this opaque belong to the window; the softer edge pixels are left out, as an
// uncomposited screen could only draw them over black.
export const OPAQUE_ALPHA = 128;

/**
 * The pixels of `rgba` (width × height, four bytes a pixel) whose alpha reaches `threshold`, as
 * rectangles [x, y, w, h]: the runs of each row, a run carried down while the rows below have it
 * too.
 */
export function opaqueRects(rgba, width, height, threshold = OPAQUE_ALPHA) {
    const done = [];
    let open = new Map(); // "x,w" -> rectangle still growing downwards
    for (let y = 0; y < height; y += 1) {
        const next = new Map();
        const row = y * width * 4;
        let x = 0;
        while (x < width) {
            while (x < width && rgba[row + x * 4 + 3] < threshold) x += 1;
            if (x === width) break;
            const start = x;
            while (x < width && rgba[row + x * 4 + 3] >= threshold) x += 1;
            const key = `${start},${x - start}`;
            const rect = open.get(key);
            if (rect) {
                rect[3] += 1;
                open.delete(key);
                next.set(key, rect);
            } else {
                next.set(key, [start, y, x - start, 1]);
            }
        }
        for (const rect of open.values()) done.push(rect);
        open = next;
    }
    for (const rect of open.values()) done.push(rect);
    return done;
}

export class WindowShaper {
    /** @param {HTMLCanvasElement} canvas the window's whole picture, at its top-left corner */
    constructor(canvas, { window = currentWindow(), listenTo = listen } = {}) {
        this.canvas = canvas;
        this.window = window;
        this.wanted = true;
        this.sent = null;
        listenTo("window-shape-wanted", () => {
            this.wanted = true;
            this.sent = null;
            this.renew();
        }).catch((e) => console.error("[shape] listen failed:", e));
    }

    // Reads the canvas and sends its shape when it differs from the last one sent.
    renew() {
        if (!this.wanted) return;
        const { width, height } = this.canvas;
        let rects;
        try {
            const ctx = this.canvas.getContext("2d");
            rects = opaqueRects(ctx.getImageData(0, 0, width, height).data, width, height);
        } catch (e) {
            // A canvas that cannot be read keeps the whole window: a square, but the pet in it.
            console.error("[shape] canvas not readable:", e);
            rects = [[0, 0, width, height]];
        }
        const key = JSON.stringify(rects);
        if (key === this.sent) return;
        this.sent = key;
        this.window.setShape(rects).then(
            (cut) => {
                if (cut === false) this.wanted = false;
            },
            (e) => {
                this.sent = null;
                console.error("[shape] set_shape failed:", e);
            },
        );
    }
}

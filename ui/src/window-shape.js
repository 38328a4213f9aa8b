// The pet window's shape on a screen without a compositing manager: there the window's
// transparent pixels would show black, so the window is cut to what the canvas shows. The cut is
// renewed after each painting that changes it; while the screen composites, the program answers
// that no cut is needed and the canvas is not read until it asks again.
//
// A clip plays the same few pictures over and over: the shape of a painting is kept under the key
// the painter gives it (its picture and overlays), so the canvas is read once per distinct painting,
// and the program keeps each shape under a number, so a shape it has seen is named, not sent.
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

// Shapes kept at most: a few clips' pictures, each under a few overlays.
export const KEPT_SHAPES = 256;

export class WindowShaper {
    /** @param {HTMLCanvasElement} canvas the window's whole picture, at its top-left corner */
    constructor(canvas, { window = currentWindow(), listenTo = listen } = {}) {
        this.canvas = canvas;
        this.window = window;
        this.wanted = true;
        this.sent = null;
        this.shapes = new Map(); // painting key -> {list, text, id, given}, oldest first
        this.lastKey = null;
        this.lastId = 0;
        listenTo("window-shape-wanted", () => {
            this.wanted = true;
            this.sent = null;
            this.renew(this.lastKey);
        }).catch((e) => console.error("[shape] listen failed:", e));
    }

    /**
     * Sends the shape of the canvas's painting when it differs from the last one sent. `key` names
     * the painting (equal keys, equal pictures); without one the canvas is read every time.
     */
    renew(key = null) {
        this.lastKey = key;
        if (!this.wanted) return;
        const shape = (key !== null && this.shapes.get(key)) || this.readShape(key);
        if (shape.text === this.sent) return;
        this.sent = shape.text;
        // A kept shape goes once with its rectangles; afterwards its number stands for them.
        const named = shape.id !== null && shape.given;
        if (shape.id !== null) shape.given = true;
        this.window.setShape(named ? null : shape.list, shape.id).then(
            (cut) => {
                if (cut === false) this.wanted = false;
            },
            (e) => {
                this.sent = null;
                if (shape.id !== null) shape.given = false;
                console.error("[shape] set_shape failed:", e);
            },
        );
    }

    readShape(key) {
        const { width, height } = this.canvas;
        let rects;
        try {
            const ctx = this.canvas.getContext("2d");
            rects = opaqueRects(ctx.getImageData(0, 0, width, height).data, width, height);
        } catch (e) {
            // A canvas that cannot be read keeps the whole window: a square, but the pet in it.
            console.error("[shape] canvas not readable:", e);
            return { list: [0, 0, width, height], text: `0,0,${width},${height}`, id: null };
        }
        const list = rects.flat();
        const shape = { list, text: list.join(","), id: null, given: false };
        if (key !== null) {
            // Paintings that come out alike share one number.
            const twin = [...this.shapes.values()].find((s) => s.text === shape.text);
            shape.id = twin ? twin.id : (this.lastId += 1);
            shape.given = twin ? twin.given : false;
            if (this.shapes.size >= KEPT_SHAPES) this.shapes.delete(this.shapes.keys().next().value);
            this.shapes.set(key, shape);
        }
        return shape;
    }
}

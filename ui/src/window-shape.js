// The pet window's shape on a screen without a compositing manager: there the window's
// transparent pixels would show black, so the window is cut to what the canvas shows. The cut is
// renewed after each painting that changes it; while the screen composites, the program answers
// that no cut is needed and nothing is read until it asks again.
//
// A clip plays the same few pictures over and over, under overlays (the pomodoro's clock, a
// bubble) that change on their own time. A painting comes as its parts, each under a key (its
// picture, its overlays) and with a way to draw it alone: each part's shape is read once, on a
// canvas of the shaper's own, and the window's shape is their union. So a clock that ticks every
// second costs one reading a second, not one per picture of the clip under it; and the program
// keeps each shape it was given under a number, so a shape it has seen is named, not sent.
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

// Shapes kept at most: a few clips' pictures, each under a few overlays; and the parts' shapes.
export const KEPT_SHAPES = 256;

// The most rectangles a shape may have: the program refuses more, as cutting the window to them
// would hold its main thread too long (a pet's painting needs two to five hundred). A painting of
// more (a dithered or noisy picture) keeps the whole window.
export const MAX_SHAPE_RECTS = 1024;

function wholeShape(width, height) {
    return { list: [0, 0, width, height], text: `0,0,${width},${height}`, id: null, given: false };
}

// Keeps at most KEPT_SHAPES entries, the oldest given up first.
function keep(map, key, value) {
    if (map.size >= KEPT_SHAPES) map.delete(map.keys().next().value);
    map.set(key, value);
}

export class WindowShaper {
    /**
     * @param {HTMLCanvasElement} canvas the window's whole picture, at its top-left corner
     * @param {object} [options] `window` and `listenTo` (the platform's); `renderer`, which makes
     *   the renderer that draws a painting's parts alone on the shaper's own canvas
     */
    constructor(canvas, { window = currentWindow(), listenTo = listen, renderer = null } = {}) {
        this.canvas = canvas;
        this.window = window;
        this.makeRenderer = renderer;
        this.layer = null; // {canvas, renderer}: where a part is drawn alone, made when first needed
        this.wanted = true;
        this.sent = null;
        this.shapes = new Map(); // painting key -> {list, text, id, given}, oldest first
        this.partShapes = new Map(); // part key -> flat rectangle list, oldest first
        this.lastPainting = null;
        this.lastId = 0;
        listenTo("window-shape-wanted", () => {
            this.wanted = true;
            this.sent = null;
            this.renew(this.lastPainting);
        }).catch((e) => console.error("[shape] listen failed:", e));
    }

    /**
     * Sends the shape of the canvas's painting when it differs from the last one sent. `painting`
     * is a key naming the whole painting (equal keys, equal pictures), or a list of its parts
     * {key, draw(renderer)}, drawn in turn over each other; without either, the canvas is read
     * every time. A part without a key is read every time it is painted.
     */
    renew(painting = null) {
        this.lastPainting = painting;
        if (!this.wanted) return;
        const shape = Array.isArray(painting) ? this.unionShape(painting) : this.paintingShape(painting);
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

    paintingShape(key) {
        if (key !== null && this.shapes.has(key)) return this.shapes.get(key);
        const list = this.readRects(this.canvas);
        return list ? this.kept(key, list) : wholeShape(this.canvas.width, this.canvas.height);
    }

    // The union of the parts' shapes: rectangles that overlap are one region to the window.
    unionShape(parts) {
        const keys = parts.map((p) => p.key);
        const key = keys.includes(null) ? null : keys.join("+");
        if (key !== null && this.shapes.has(key)) return this.shapes.get(key);
        const lists = [];
        for (const part of parts) {
            const list = this.partShape(part);
            if (!list) return wholeShape(this.canvas.width, this.canvas.height);
            lists.push(list);
        }
        const list = lists.flat();
        if (list.length > 4 * MAX_SHAPE_RECTS) return wholeShape(this.canvas.width, this.canvas.height);
        return this.kept(key, list);
    }

    // A part's rectangles, drawn alone and read once per key; null when it cannot be read.
    partShape({ key, draw }) {
        if (key !== null && this.partShapes.has(key)) return this.partShapes.get(key);
        const layer = this.partLayer();
        if (!layer) return null;
        layer.renderer.clear();
        draw(layer.renderer);
        const list = this.readRects(layer.canvas);
        if (list && key !== null) keep(this.partShapes, key, list);
        return list;
    }

    partLayer() {
        if (this.layer || !this.makeRenderer) return this.layer;
        try {
            const canvas = this.canvas.ownerDocument.createElement("canvas");
            canvas.width = this.canvas.width;
            canvas.height = this.canvas.height;
            this.layer = { canvas, renderer: this.makeRenderer(canvas) };
        } catch (e) {
            console.error("[shape] no canvas to draw the parts on:", e);
        }
        return this.layer;
    }

    // The canvas's opaque pixels as one flat list of rectangles; null when the canvas cannot be
    // read or holds too many of them.
    readRects(canvas) {
        const { width, height } = canvas;
        try {
            const ctx = canvas.getContext("2d");
            const rects = opaqueRects(ctx.getImageData(0, 0, width, height).data, width, height);
            if (rects.length > MAX_SHAPE_RECTS) return null;
            return rects.flat();
        } catch (e) {
            // A canvas that cannot be read keeps the whole window: a square, but the pet in it.
            console.error("[shape] canvas not readable:", e);
            return null;
        }
    }

    // The shape of `list`, kept under `key` when there is one; paintings that come out alike
    // share one number.
    kept(key, list) {
        const shape = { list, text: list.join(","), id: null, given: false };
        if (key === null) return shape;
        const twin = [...this.shapes.values()].find((s) => s.text === shape.text);
        shape.id = twin ? twin.id : (this.lastId += 1);
        shape.given = twin ? twin.given : false;
        keep(this.shapes, key, shape);
        return shape;
    }
}

// The pet window's shape on a screen without a compositing manager: there the window's
// transparent pixels would show black, so the window is cut to what the canvas shows. The cut is
// renewed after each painting that changes it; while the screen composites, the program answers
// that no cut is needed and nothing is read until it asks again.
//
// A clip plays the same few pictures over and over, under overlays (the pomodoro's clock, a
// bubble) that change on their own time. A painting comes as its parts, each under a key (its
// picture, its overlays) and with a way to draw it alone: each part's shape is read once, on a
// canvas of the shaper's own, and the window's shape is their union. So a clock that ticks every
// second costs one reading a second, not one per picture of the clip under it. The program keeps
// each part's shape under a number and cuts the window to the union of the parts it is given, so
// a part it has seen is named, not sent.
import { currentWindow, listen } from "../bridge/platform.js";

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

// Shapes kept at most: a few clips' pictures and the overlays drawn over them.
export const KEPT_SHAPES = 256;

// The most rectangles a shape may have: the program refuses more, as cutting the window to them
// would hold its main thread too long (a pet's painting needs two to five hundred). A painting of
// more (a dithered or noisy picture) keeps the whole window.
export const MAX_SHAPE_RECTS = 1024;

// A shape: its flat rectangle list, that list as text, and the number the program keeps it under
// once `given` (null for a shape read anew with every painting, which is never kept).
function shapeOf(list, id = null) {
    return { list, text: list.join(","), id, given: false };
}

// Keeps at most KEPT_SHAPES entries, the oldest given up first (only for a key not kept yet).
function keep(map, key, value) {
    if (!map.has(key) && map.size >= KEPT_SHAPES) map.delete(map.keys().next().value);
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
        this.sent = null; // what the last shape sent was made of
        this.shapes = new Map(); // part or painting key -> shape, oldest first
        this.byText = new Map(); // rectangles as text -> shape: parts alike share one number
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
     * every time. A part without a key is read every time it is painted. The window's shape is the
     * union of the parts' shapes, which the program keeps by number: after its first time a part
     * is named, not sent.
     */
    renew(painting = null) {
        this.lastPainting = painting;
        if (!this.wanted) return;
        let parts = Array.isArray(painting)
            ? painting.map((part) => this.partShape(part))
            : [this.keyed(painting, () => this.readRects(this.canvas))];
        if (parts.includes(null) || parts.reduce((n, p) => n + p.list.length, 0) > 4 * MAX_SHAPE_RECTS) {
            parts = [shapeOf([0, 0, this.canvas.width, this.canvas.height])];
        }
        const made = parts.map((p) => (p.id === null ? p.text : `#${p.id}`)).join("+");
        if (made === this.sent) return;
        this.sent = made;
        const args =
            parts.length === 1 && parts[0].id === null
                ? { rects: parts[0].list }
                : { parts: parts.map((p) => (p.id === null ? { rects: p.list } : p.given ? { id: p.id } : { id: p.id, rects: p.list })) };
        for (const p of parts) if (p.id !== null) p.given = true;
        this.window.setShape(args).then(
            (cut) => {
                if (cut === false) this.wanted = false;
            },
            (e) => {
                // Shapes go with their rectangles again: the program may have forgotten them.
                this.sent = null;
                for (const p of this.byText.values()) p.given = false;
                console.error("[shape] set_shape failed:", e);
            },
        );
    }

    // A part's shape, drawn alone and read once per key; null when it cannot be read.
    partShape({ key, draw }) {
        return this.keyed(key, () => {
            const layer = this.partLayer();
            if (!layer) return null;
            layer.renderer.clear();
            draw(layer.renderer);
            return this.readRects(layer.canvas);
        });
    }

    // The shape kept under `key`, else the one `read` gives (kept under `key` when there is one;
    // shapes alike share one number); null when it cannot be read.
    keyed(key, read) {
        if (key !== null && this.shapes.has(key)) return this.shapes.get(key);
        const list = read();
        if (!list) return null;
        if (key === null) return shapeOf(list);
        const fresh = shapeOf(list);
        const shape = this.byText.get(fresh.text) ?? ((fresh.id = this.lastId += 1), fresh);
        keep(this.byText, shape.text, shape);
        keep(this.shapes, key, shape);
        return shape;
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
}

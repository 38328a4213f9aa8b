// The pet's clips, played without the webview's media player. WebKitGTK hands <video> to
// GStreamer, whose pipeline deadlocks the page's main thread within a minute or so of
// looping and switching short clips (a seek or a teardown while the demuxer still reads).
// The clips are QuickTime files whose every frame is a PNG picture, so a frame clip reads
// the file itself, decodes the frames and shows them in turn on a canvas of its own.
//
// A frame clip is that canvas, given the members of a video element that the clip player
// and the canvas renderer use: src, load(), play(), pause(), paused, loop, currentTime,
// readyState, error, videoWidth/videoHeight, onended and onerror, and the per-frame callback
// (requestVideoFrameCallback, cancelVideoFrameCallback) by which the pet's frame loop paints only
// when a new picture shows. Drawing it draws the frame it shows; `frameIndex` names that frame
// (-1 before the first), so that what is worked out from a picture can be kept per picture, and
// `changeSince(frame)` tells what part of the picture differs from the one before, so that the
// loop repaints only that.
//
// A paced clip (`paced` set) shows a new picture only when told to (`stepPicture()`, once a step
// of a second), each picture held for its own time in whole steps, at least one: the pet window
// then paints its pictures together with the clock's ticks instead of between them. Its time
// (currentTime) runs on meanwhile, so that it loops and ends as before.

const HAVE_NOTHING = 0;
const HAVE_ENOUGH_DATA = 4;
const MEDIA_ERR_SRC_NOT_SUPPORTED = 4;

const CONTAINERS = new Set(["moov", "trak", "mdia", "minf", "stbl"]);

function fourcc(view, at) {
    return String.fromCharCode(
        view.getUint8(at),
        view.getUint8(at + 1),
        view.getUint8(at + 2),
        view.getUint8(at + 3),
    );
}

// The boxes between `start` and `end`, each as {type, body, end}.
function boxes(view, start, end) {
    const found = [];
    let at = start;
    while (at + 8 <= end) {
        let size = view.getUint32(at);
        const type = fourcc(view, at + 4);
        let body = at + 8;
        if (size === 1) {
            if (at + 16 > end) throw new Error(`${type} box cut short`);
            size = Number(view.getBigUint64(at + 8));
            body = at + 16;
        } else if (size === 0) {
            size = end - at;
        }
        if (size < body - at || at + size > end) throw new Error(`${type} box runs past its parent`);
        found.push({ type, body, end: at + size });
        at += size;
    }
    return found;
}

function child(view, box, type) {
    return boxes(view, box.body, box.end).find((b) => b.type === type) ?? null;
}

function path(view, box, ...types) {
    let at = box;
    for (const type of types) {
        at = at && child(view, at, type);
    }
    return at;
}

// A table of `count` entries of `width` 32-bit numbers after a full box's version, flags
// (and `skip` more bytes); its length is checked against the box.
function table(view, box, width, skip = 0) {
    const countAt = box.body + 4 + skip;
    if (countAt + 4 > box.end) throw new Error(`${box.type} box cut short`);
    const count = view.getUint32(countAt);
    if (countAt + 4 + count * width * 4 > box.end) throw new Error(`${box.type} table runs past its box`);
    return Array.from({ length: count }, (_, i) =>
        Array.from({ length: width }, (_, k) => view.getUint32(countAt + 4 + (i * width + k) * 4)),
    );
}

/**
 * The frames of a QuickTime (or MP4) file's first video track: for each, where its bytes
 * are and how long it shows, in seconds. Throws an Error naming what is wrong with a file
 * that cannot be read so.
 */
export function readFrameTable(buffer) {
    const view = new DataView(buffer);
    const moov = boxes(view, 0, view.byteLength).find((b) => b.type === "moov");
    if (!moov) throw new Error("no movie box");
    const track = boxes(view, moov.body, moov.end).find(
        (b) => b.type === "trak" && fourcc(view, path(view, b, "mdia", "hdlr")?.body + 8 || 0) === "vide",
    );
    if (!track) throw new Error("no video track");
    const mdhd = path(view, track, "mdia", "mdhd");
    const stbl = path(view, track, "mdia", "minf", "stbl");
    if (!mdhd || !stbl) throw new Error("video track without its tables");
    const version = view.getUint8(mdhd.body);
    const timescale = view.getUint32(mdhd.body + (version === 1 ? 20 : 12));
    if (!timescale) throw new Error("time scale 0");

    const stsz = child(view, stbl, "stsz");
    const stsc = child(view, stbl, "stsc");
    const stts = child(view, stbl, "stts");
    const stco = child(view, stbl, "stco");
    const co64 = child(view, stbl, "co64");
    if (!stsz || !stsc || !stts || !(stco || co64)) throw new Error("sample tables missing");

    const fixedSize = view.getUint32(stsz.body + 4);
    const sizes = fixedSize
        ? Array(view.getUint32(stsz.body + 8)).fill(fixedSize)
        : table(view, stsz, 1, 4).map(([s]) => s);
    const chunks = stco
        ? table(view, stco, 1).map(([o]) => o)
        : table(view, co64, 2).map(([high, low]) => high * 2 ** 32 + low);
    const runs = table(view, stsc, 3);
    const durations = table(view, stts, 2).flatMap(([count, delta]) => Array(count).fill(delta / timescale));

    const frames = [];
    for (let chunk = 0; chunk < chunks.length && frames.length < sizes.length; chunk += 1) {
        // The run of chunks this one belongs to: the last whose first chunk (1-based) is not after it.
        const run = runs.findLast(([first]) => first <= chunk + 1);
        if (!run) throw new Error("sample-to-chunk table does not start at chunk 1");
        let offset = chunks[chunk];
        for (let i = 0; i < run[1] && frames.length < sizes.length; i += 1) {
            const size = sizes[frames.length];
            if (offset + size > view.byteLength) throw new Error("frame past the end of the file");
            frames.push({ offset, size, duration: durations[frames.length] ?? 0 });
            offset += size;
        }
    }
    if (frames.length === 0) throw new Error("no frames");
    if (frames.length < sizes.length) throw new Error("chunk table shorter than the frames");
    // A clip of no length would go round its loop without ever waiting.
    if (!(frames.reduce((sum, f) => sum + f.duration, 0) > 0)) throw new Error("clip has no length");
    return frames;
}

// The bounding box of the pixels that differ between two pictures of `width` pixels a row, as
// {x, y, width, height}; width 0 when none does; null when they cannot be compared.
export function changedBox(before, after, width) {
    if (!before || !after || before.length !== after.length || width <= 0) return null;
    const a = new Uint32Array(before.buffer, before.byteOffset, before.length / 4);
    const b = new Uint32Array(after.buffer, after.byteOffset, after.length / 4);
    let left = width;
    let right = -1;
    let top = -1;
    let bottom = -1;
    for (let i = 0; i < a.length; i += 1) {
        if (a[i] === b[i]) continue;
        const x = i % width;
        const y = (i - x) / width;
        if (top < 0) top = y;
        bottom = y;
        if (x < left) left = x;
        if (x > right) right = x;
    }
    if (top < 0) return { x: 0, y: 0, width: 0, height: 0 };
    return { x: left, y: top, width: right - left + 1, height: bottom - top + 1 };
}

class FramePlayback {
    constructor(canvas) {
        this.canvas = canvas;
        this.ctx = canvas.getContext("2d");
        this.src = "";
        this.paused = true;
        this.loop = false;
        this.readyState = HAVE_NOTHING;
        this.error = null;
        this.frames = null; // [{start, duration, blob}]
        this.duration = 0;
        this.pictures = new Map(); // frame index → decoded picture: the first, and all while playing
        this.shown = -1;
        this.previous = -1; // the frame shown before `shown`, and what differs between the two
        this.change = null;
        this.changes = new Map(); // "from>to" → the part of the pictures that differs
        this.position = 0; // seconds, while paused
        this.playedFrom = 0; // performance.now() at position `position`, while playing
        this.timer = null;
        this.generation = 0; // a load() makes earlier loads' results stale
        this.wantsPlay = false;
        this.frameCallbacks = new Map(); // id → callback, each called once at the next new picture
        this.lastCallbackId = 0;
        this.presentedFrames = 0;
        this.paced = false;
        this.heldSteps = 0; // steps the picture on show has been held for, while paced
    }

    requestFrameCallback(callback) {
        if (typeof callback !== "function") throw new TypeError("the frame callback is not a function");
        this.lastCallbackId += 1;
        this.frameCallbacks.set(this.lastCallbackId, callback);
        return this.lastCallbackId;
    }

    cancelFrameCallback(id) {
        this.frameCallbacks.delete(id);
    }

    // A callback asking again from within itself waits for the picture after this one.
    notifyFrame(index) {
        this.presentedFrames += 1;
        if (this.frameCallbacks.size === 0) return;
        const waiting = [...this.frameCallbacks.values()];
        this.frameCallbacks.clear();
        const now = performance.now();
        const metadata = {
            mediaTime: this.frames[index].start,
            presentedFrames: this.presentedFrames,
            presentationTime: now,
            expectedDisplayTime: now,
            width: this.canvas.width,
            height: this.canvas.height,
        };
        for (const callback of waiting) {
            try {
                callback(now, metadata);
            } catch (e) {
                // One failing callback must not stop the clip or the others.
                console.error("[clip] frame callback failed:", e);
            }
        }
    }

    get currentTime() {
        if (this.paused || !this.frames) return this.position;
        return Math.min(this.position + (performance.now() - this.playedFrom) / 1000, this.duration);
    }

    set currentTime(seconds) {
        const at = Math.max(0, Math.min(Number(seconds) || 0, this.duration));
        this.position = at;
        this.playedFrom = performance.now();
        if (this.frames) this.advance();
    }

    load() {
        this.generation += 1;
        this.stopTimer();
        this.paused = true;
        this.wantsPlay = false;
        this.releasePictures(true);
        this.frames = null;
        this.duration = 0;
        this.readyState = HAVE_NOTHING;
        this.error = null;
        this.position = 0;
        this.shown = -1;
        this.previous = -1;
        this.change = null;
        this.changes.clear();
        if (this.src) this.fetchFrames(this.src, this.generation);
    }

    async fetchFrames(src, generation) {
        let frames;
        try {
            const response = await fetch(src);
            if (!response.ok) throw new Error(`clip answered ${response.status}`);
            const buffer = await response.arrayBuffer();
            let start = 0;
            frames = readFrameTable(buffer).map(({ offset, size, duration }) => {
                const bytes = buffer.slice(offset, offset + size);
                const frame = { start, duration, blob: new Blob([bytes], { type: "image/png" }) };
                start += duration;
                return frame;
            });
            if (generation !== this.generation) return;
            const first = await createImageBitmap(frames[0].blob);
            if (generation !== this.generation) {
                first.close?.();
                return;
            }
            this.canvas.width = first.width;
            this.canvas.height = first.height;
            this.frames = frames;
            this.duration = start;
            this.pictures.set(0, first);
        } catch {
            if (generation !== this.generation) return;
            this.error = { code: MEDIA_ERR_SRC_NOT_SUPPORTED };
            this.canvas.onerror?.();
            return;
        }
        this.readyState = HAVE_ENOUGH_DATA;
        this.show(0);
        if (this.wantsPlay) this.start();
    }

    play() {
        if (this.error) return Promise.reject(new DOMException("The clip cannot be played", "NotSupportedError"));
        if (!this.paused) return Promise.resolve();
        if (!this.frames) {
            this.wantsPlay = true;
            return Promise.resolve();
        }
        this.start();
        return Promise.resolve();
    }

    start() {
        this.wantsPlay = false;
        if (this.position >= this.duration) this.position = 0;
        this.paused = false;
        this.playedFrom = performance.now();
        this.decodeAll(this.generation);
        this.advance();
    }

    pause() {
        this.wantsPlay = false;
        if (this.paused) return;
        this.position = this.currentTime;
        this.paused = true;
        this.stopTimer();
        this.releasePictures();
    }

    // Shows the frame of the current position and waits for the next one.
    advance() {
        this.stopTimer();
        let at = this.currentTime;
        if (!this.paused && at >= this.duration) {
            if (this.loop) {
                this.position = 0;
                this.playedFrom = performance.now();
                at = 0;
            } else {
                this.position = this.duration;
                this.paused = true;
                this.releasePictures();
                this.canvas.onended?.();
                return;
            }
        }
        const index = this.frameAt(at);
        if (!this.paced) this.show(index);
        if (this.paused) return;
        const frame = this.frames[index];
        const wait = Math.max(0, (frame.start + frame.duration - at) * 1000);
        this.timer = setTimeout(() => this.advance(), wait);
    }

    // Paced, shows the next picture once the one on show has been held for its time, in steps of
    // a second; true when it did. A picture still being decoded is shown at a later step.
    stepPicture() {
        if (!this.paced || this.paused || !this.frames || this.shown < 0) return false;
        this.heldSteps += 1;
        if (this.heldSteps < Math.max(1, Math.round(this.frames[this.shown].duration))) return false;
        const next = (this.shown + 1) % this.frames.length;
        if (!this.pictures.has(next)) return false;
        this.show(next);
        return true;
    }

    // How many pictures the clip shows in a second of playing, on average; 0 before it is read.
    get picturesPerSecond() {
        return this.frames && this.duration > 0 ? this.frames.length / this.duration : 0;
    }

    frameAt(seconds) {
        const frames = this.frames;
        let index = frames.length - 1;
        while (index > 0 && frames[index].start > seconds) index -= 1;
        return index;
    }

    show(index) {
        const picture = this.pictures.get(index);
        // A frame still being decoded leaves the one before on show.
        if (!picture || index === this.shown) return;
        const pair = `${this.shown}>${index}`;
        const known = this.changes.get(pair);
        const before = this.shown >= 0 && !known ? this.readPixels() : null;
        this.ctx.clearRect(0, 0, this.canvas.width, this.canvas.height);
        this.ctx.drawImage(picture, 0, 0);
        this.change = known ?? (before ? changedBox(before, this.readPixels(), this.canvas.width) : null);
        if (this.change && !known) this.changes.set(pair, this.change);
        this.previous = this.shown;
        this.shown = index;
        this.heldSteps = 0;
        this.notifyFrame(index);
    }

    readPixels() {
        try {
            return this.ctx.getImageData(0, 0, this.canvas.width, this.canvas.height).data;
        } catch {
            return null;
        }
    }

    // The part of the picture shown that differs from frame `from`, as {x, y, width, height}
    // (width 0: nothing); null when unknown. Only the picture shown just before is compared.
    changeSince(from) {
        if (from === this.shown) return { x: 0, y: 0, width: 0, height: 0 };
        return from === this.previous && from >= 0 ? this.change : null;
    }

    async decodeAll(generation) {
        for (let i = 0; i < this.frames.length; i += 1) {
            if (generation !== this.generation || this.paused) return;
            if (this.pictures.has(i)) continue;
            try {
                const picture = await createImageBitmap(this.frames[i].blob);
                if (generation !== this.generation || this.paused) {
                    picture.close?.();
                    return;
                }
                this.pictures.set(i, picture);
            } catch {
                // An undecodable frame is skipped: the one before stays on show.
            }
        }
    }

    // The first frame stays decoded while the clip is loaded: a paused clip starts from it.
    releasePictures(all = false) {
        for (const [index, picture] of this.pictures) {
            if (index === 0 && !all) continue;
            picture.close?.();
            this.pictures.delete(index);
        }
    }

    stopTimer() {
        if (this.timer !== null) clearTimeout(this.timer);
        this.timer = null;
    }
}

/** A new, empty frame clip (see the top of this file). */
export function createFrameClip(doc = document) {
    const canvas = doc.createElement("canvas");
    const playback = new FramePlayback(canvas);
    const removeAttribute = canvas.removeAttribute.bind(canvas);
    const forward = (name) => ({
        get: () => playback[name],
        set: (value) => {
            playback[name] = value;
        },
    });
    Object.defineProperties(canvas, {
        src: forward("src"),
        loop: forward("loop"),
        paced: forward("paced"),
        currentTime: forward("currentTime"),
        paused: { get: () => playback.paused },
        readyState: { get: () => playback.readyState },
        error: { get: () => playback.error },
        duration: { get: () => playback.duration },
        frameIndex: { get: () => playback.shown },
        picturesPerSecond: { get: () => playback.picturesPerSecond },
        videoWidth: { get: () => (playback.frames ? canvas.width : 0) },
        videoHeight: { get: () => (playback.frames ? canvas.height : 0) },
        muted: { value: true, writable: true },
        playsInline: { value: true, writable: true },
        preload: { value: "auto", writable: true },
        onended: { value: null, writable: true },
        onerror: { value: null, writable: true },
        load: { value: () => playback.load() },
        play: { value: () => playback.play() },
        pause: { value: () => playback.pause() },
        requestVideoFrameCallback: { value: (callback) => playback.requestFrameCallback(callback) },
        cancelVideoFrameCallback: { value: (id) => playback.cancelFrameCallback(id) },
        changeSince: { value: (from) => playback.changeSince(from) },
        stepPicture: { value: () => playback.stepPicture() },
        removeAttribute: {
            value: (name) => {
                if (name === "src") playback.src = "";
                else removeAttribute(name);
            },
        },
    });
    return canvas;
}

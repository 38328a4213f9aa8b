// Whether the pet's canvas must be painted again, how much of it, and what each painting held.
// The playing clip tells, once per new picture, that the canvas is stale; without that callback
// every frame is painted. The window's shape is made from the parts of each painting
// (`afterPaint`).

// Clip elements by number, for pictureKey. A new element gets a new number even for the same file:
// the clip player makes new ones when the animal or the pet's name changes.
const clipNumbers = new WeakMap();
let lastClipNumber = 0;

// A key for the clip element's picture as it shows now, null when the clip cannot name it. Equal
// keys are equal pictures.
export function pictureKey(video) {
    if (!Number.isInteger(video.frameIndex) || video.frameIndex < 0) return null;
    if (!clipNumbers.has(video)) clipNumbers.set(video, (lastClipNumber += 1));
    return `${clipNumbers.get(video)}#${video.frameIndex}`;
}

export class PaintGate {
    /**
     * @param {import("./frame-loop.js").FrameLoop} loop woken by a new picture, told whether to run on every frame
     * @param {import("./canvas-renderer.js").PetRenderer} renderer the pet's canvas
     */
    constructor(loop, renderer) {
        this.loop = loop;
        this.renderer = renderer;
        this.paintVideo = null;
        this.videoFrameDirty = true;
        this.frameGateSupported = false;
        this.lastOverlaySig = "";
        this.lastPainting = null;
        // Grows when what an overlay signature stands for may have changed (the pet's name).
        this.paintGeneration = 0;
        this.totalFrames = 0;
        // Given the parts of every painting (see paintedWith), when set.
        this.afterPaint = undefined;
        // Set while a paced clip is stepped from within a turn, which paints its new picture.
        this.stepping = false;
    }

    // The playing clip tells, once per new picture, that the canvas is stale.
    armFrameGate(video) {
        this.paintVideo = video;
        this.videoFrameDirty = true;
        this.frameGateSupported = typeof video.requestVideoFrameCallback === "function";
        if (!this.frameGateSupported) return;
        const onFrame = () => {
            if (this.paintVideo !== video) return;
            this.videoFrameDirty = true;
            video.requestVideoFrameCallback(onFrame);
            if (!this.stepping) this.loop.wake();
        };
        video.requestVideoFrameCallback(onFrame);
    }

    // Whether the canvas must be painted: the clip showed a new picture, or `sig` (what is drawn
    // over the clip) differs from the last painting's. `everyFrame` paints regardless (animated
    // overlays). `paced`: the clip steps to its next picture only when the overlay's clock ticks,
    // so that both are painted at once (see frame-clip.js); every new picture costs the window
    // about as much whatever it shows.
    needsPaint(active, sig, everyFrame = false, paced = false) {
        if (active !== this.paintVideo) {
            if (this.paintVideo) setPaced(this.paintVideo, false);
            this.armFrameGate(active);
        }
        setPaced(active, paced);
        if (paced && clockOf(sig) !== clockOf(this.lastOverlaySig)) this.stepPicture(active);
        // Only a clip that tells of its pictures lets the loop wait for them.
        this.loop.everyFrame = everyFrame || !this.frameGateSupported;
        return this.loop.everyFrame || this.videoFrameDirty || sig !== this.lastOverlaySig;
    }

    stepPicture(active) {
        this.stepping = true;
        try {
            active.stepPicture();
        } finally {
            this.stepping = false;
        }
    }

    // `drawn` is the clip element whose picture was painted (null for none); `overlay` draws, on a
    // renderer, what the painting held over it, or is null for nothing. The window's shape is made
    // from these parts (afterPaint): the picture's under its key, the overlay's under `sig`, or
    // under none when `animated` (the swirls move on every frame).
    paintedWith(sig, drawn, overlay, animated = false) {
        this.videoFrameDirty = false;
        this.lastOverlaySig = sig;
        this.lastPainting = animated ? null : { sig, video: drawn, frame: drawn?.frameIndex };
        this.totalFrames += 1;
        if (!this.afterPaint) return;
        const parts = [];
        if (drawn) parts.push({ key: pictureKey(drawn), draw: (r) => r.drawVideoFrame(drawn) });
        if (overlay) parts.push({ key: animated ? null : `${this.paintGeneration}|${sig}`, draw: overlay });
        this.afterPaint(parts);
    }

    // Paints `active`'s picture (null: none) and `overlay` (null: nothing) over it, and tells of
    // the painting. When only the clock of the overlay and the clip's picture changed since the
    // last painting, only the part of the canvas they touch is painted: each painting costs the
    // window in proportion to what it repaints, and a held pose moves little.
    paint(active, sig, overlay, animated = false) {
        const area = animated ? null : this.changedArea(active, sig);
        this.renderer.paintWithin(area, (r) => {
            if (active) r.drawVideoFrame(active);
            overlay?.(r);
        });
        this.paintedWith(sig, active, overlay, animated);
    }

    // Where the canvas differs from the last painting when it showed the same clip; null when
    // unknown (the whole canvas).
    changedArea(active, sig) {
        const last = this.lastPainting;
        if (!active || !last || last.video !== active) return null;
        const box = active.changeSince?.(last.frame);
        if (!box) return null;
        if (!sameBesideClock(last.sig, sig)) return null;
        const picture = this.renderer.videoArea(active, box);
        const clock = this.renderer.clockArea();
        // A clock is painted whole: under a clip that cuts it, its text comes out a little
        // different from a whole painting's.
        if (clockOf(sig) && (last.sig !== sig || overlaps(picture, clock))) return unionOf(picture, clock);
        return picture;
    }
}

// Only a frame clip can be paced; a clip the gate no longer paints plays at its own pace.
function setPaced(video, paced) {
    if ("stepPicture" in video && video.paced !== paced) video.paced = paced;
}

// Overlay signatures read "clock|the rest" (no clock: nothing before the "|"): two with the same
// rest differ at most in what the clock draws (see PetRenderer.clockArea).
function clockOf(sig) {
    return sig.slice(0, Math.max(0, sig.indexOf("|")));
}

function sameBesideClock(a, b) {
    return a.includes("|") && b.includes("|") && a.slice(clockOf(a).length) === b.slice(clockOf(b).length);
}

function overlaps(a, b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The smallest box holding both boxes ({x, y, width, height}; an empty one holds nothing).
function unionOf(a, b) {
    if (!(a.width > 0 && a.height > 0)) return b;
    if (!(b.width > 0 && b.height > 0)) return a;
    const x = Math.min(a.x, b.x);
    const y = Math.min(a.y, b.y);
    return {
        x,
        y,
        width: Math.max(a.x + a.width, b.x + b.width) - x,
        height: Math.max(a.y + a.height, b.y + b.height) - y,
    };
}

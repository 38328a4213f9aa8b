// The pet window's one loop of turns, for the life of the pet page. While the canvas waits only
// for the clip's next picture, no animation frame is asked for: the picture wakes the loop (see
// paint-gate.js), and so do the changes that come from outside (wake), with a slow tick for the
// clocks in between. Those turns run from timers: WebKit keeps its display link ticking for a
// while after every animation frame asked for, which costs the idle pet more than the turn
// itself. Only what moves on every frame (the swirls, a clip that cannot tell of its pictures)
// runs on animation frames.

// How often, at least, the loop looks at the clocks while it waits for nothing but the clip's next
// picture; and the shortest such wait.
export const SETTLED_TICK_MS = 1000;
export const MIN_SETTLED_WAIT_MS = 16;

export class FrameLoop {
    /**
     * @param {object} host the page's clock, frames and timers (see PetController)
     * @param {object} pet what a turn does: `tick(T)` (a turn), `tickClocks(T)` (a turn of a
     *   hidden window, which paints nothing) and `settledWaitMs(T)` (how long a settled loop
     *   may sleep)
     */
    constructor(host, pet) {
        this.host = host;
        this.pet = pet;
        this.running = false;
        this.animFrameId = null;
        this.wakeTimer = null;
        // Whether the turn asks for the next one at the next animation frame; every turn starts
        // with it set, and the paint gate clears it when the clip will tell of its next picture.
        this.everyFrame = true;
        this.wakeWanted = false;
        this.inFrame = false;
    }

    start() {
        if (this.running) return;
        this.running = true;
        this.frame(this.host.now());
    }

    stop() {
        this.running = false;
        if (this.animFrameId !== null) this.host.cancelFrame(this.animFrameId);
        this.animFrameId = null;
        this.clearWakeTimer();
    }

    frame(T) {
        this.animFrameId = null;
        this.clearWakeTimer();
        this.everyFrame = true;
        this.wakeWanted = false;
        this.inFrame = true;
        try {
            this.pet.tick(T);
        } finally {
            this.inFrame = false;
            // A turn that throws is reported, and the pet goes on: the next turn is still asked for.
            this.scheduleNext(T);
        }
    }

    scheduleNext(T) {
        if (!this.running) return;
        if (this.everyFrame || this.wakeWanted) {
            this.animFrameId = this.host.requestFrame((t) => this.frame(t));
        } else {
            this.turnAfter(this.pet.settledWaitMs(T));
        }
    }

    turnAfter(ms) {
        this.wakeTimer = this.host.setTimer(() => this.onWakeTimer(), ms);
    }

    onWakeTimer() {
        this.wakeTimer = null;
        if (this.host.pageHidden()) {
            this.restHidden(this.host.now());
            return;
        }
        // Shown again before the animation frame asked for while hidden came: one turn, not two.
        if (this.animFrameId !== null) this.host.cancelFrame(this.animFrameId);
        this.animFrameId = null;
        this.frame(this.host.now());
    }

    // A loop waiting for an animation frame would wait until the window shows again.
    onVisibilityChange() {
        if (this.running && this.wakeTimer === null && this.host.pageHidden()) this.turnAfter(SETTLED_TICK_MS);
    }

    // A hidden window gets no animation frames and paints nothing: the first frame after it shows
    // again paints. Meanwhile the pomodoro, the break and the intent prompt keep real time from
    // timers, which go on in a hidden page.
    restHidden(T) {
        if (this.animFrameId === null) this.animFrameId = this.host.requestFrame((t) => this.frame(t));
        try {
            this.pet.tickClocks(T);
        } catch (e) {
            console.error("[main] hidden pet's clocks failed:", e);
        }
        if (this.running) this.turnAfter(SETTLED_TICK_MS);
    }

    // Something visible may have changed: the loop runs as soon as the page is free (a change
    // made during a turn, at the next animation frame).
    wake() {
        if (this.inFrame) {
            this.wakeWanted = true;
            return;
        }
        if (!this.running || this.animFrameId !== null) return;
        this.clearWakeTimer();
        this.turnAfter(0);
    }

    clearWakeTimer() {
        if (this.wakeTimer !== null) this.host.clearTimer(this.wakeTimer);
        this.wakeTimer = null;
    }
}

// Drives everything the pet window shows: one animation-frame loop for the life of
// the pet page, the pet's clocks (time in the state, the pomodoro's session, the
// overuse time) and the reactions they raise. The pomodoro and break cycle lives in
// pomodoro-cycle.js, the snapshot, sleep check and timer freeze in
// session-snapshot.js; both are methods of this class.
//
// Times are milliseconds on the page's monotonic clock (the animation frame's time
// stamp, or `now()` of the same clock); only the snapshot's age and the sleep check
// read the wall clock.
import { ClipPlayer } from "./clip-player.js";
import { PetRenderer, timedOverlayLook } from "./canvas-renderer.js";
import { invoke } from "../bridge/platform.js";
import { baseState, isFlowState, isTimedState, sameBase } from "./pet-states.js";
import { BREAK_CLIPS, pomodoroCycle } from "./pomodoro-cycle.js";
import { sessionSnapshot } from "./session-snapshot.js";

export { baseState, isFlowState, isTimedState, sameBase };

const FOCUS_MODES = Object.freeze({
    chill: Object.freeze({ mode: "chill", crossStateAccumulation: true, graceMultiplier: 2 }),
    normal: Object.freeze({ mode: "normal", crossStateAccumulation: true, graceMultiplier: 1 }),
    focused: Object.freeze({ mode: "focused", crossStateAccumulation: false, graceMultiplier: 1 }),
    monk: Object.freeze({ mode: "monk", crossStateAccumulation: false, graceMultiplier: 0.5 }),
});

export const OVERUSE_GRACE_MS = 30_000;
const OVERUSE_TRIGGER_MS = 300_000;
const TIRED_SECS = 300;
const FLOW_SECS = 600;
const DEFAULT_BUBBLE_MS = 10_000;
// A video element has a picture to draw once its ready state reaches HAVE_CURRENT_DATA.
const READY_HAVE_CURRENT_DATA = 2;
// How often, at least, the loop looks at the clocks while it waits for nothing but the clip's next
// picture; and the shortest such wait.
const SETTLED_TICK_MS = 1000;
const MIN_SETTLED_WAIT_MS = 16;

// The record of a focus mode id, or null for an id that is none of the four.
export function focusModeConfig(mode) {
    return Object.hasOwn(FOCUS_MODES, mode) ? FOCUS_MODES[mode] : null;
}

// Piecewise-linear through the points [seconds, ms]; flat before the first and after the last.
function interpolate(points, s) {
    if (s <= points[0][0]) return points[0][1];
    for (let i = 1; i < points.length; i++) {
        const [x1, y1] = points[i];
        if (s <= x1) {
            const [x0, y0] = points[i - 1];
            return y0 + ((s - x0) / (x1 - x0)) * (y1 - y0);
        }
    }
    return points[points.length - 1][1];
}

const FLOW_GRACE = [
    [30, 5_000],
    [120, 15_000],
    [300, 30_000],
    [600, 60_000],
];
const OTHER_GRACE = [
    [30, 5_000],
    [300, 15_000],
];

// How long the user may be away from a state and still come back to its clock:
// longer the longer they had been in it, longest for flow work.
export function graceWindowMs(accumulatedMs, state, multiplier, flowList) {
    const s = accumulatedMs / 1000;
    const window = interpolate(isFlowState(state, flowList) ? FLOW_GRACE : OTHER_GRACE, s);
    return Math.floor(window * multiplier + 0.5);
}

const TIRED_CAPABLE = Object.freeze(["browsing", "chatting", "work-chat"]);

// State -> its tired clip. Only browsing and the two chats have tired clips; the
// tired list can only narrow them.
export function tiredClipMap(tiredList) {
    const states = Array.isArray(tiredList) ? TIRED_CAPABLE.filter((s) => tiredList.includes(s)) : TIRED_CAPABLE;
    return new Map(states.map((s) => [s, `${s}-tired`]));
}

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

function isReady(video) {
    return !!video && video.readyState >= READY_HAVE_CURRENT_DATA;
}

function browserHost() {
    return {
        invoke,
        now: () => performance.now(),
        wallNow: () => Date.now(),
        requestFrame: (cb) => requestAnimationFrame(cb),
        cancelFrame: (id) => cancelAnimationFrame(id),
        setTimer: (fn, ms) => setTimeout(fn, ms),
        clearTimer: (id) => clearTimeout(id),
        random: Math.random,
        pageHidden: () => document.hidden,
        onVisibilityChange: (fn) => document.addEventListener("visibilitychange", fn),
    };
}

export class PetController {
    /**
     * @param {HTMLCanvasElement} canvas
     * @param {object} [options] `persistSession` (default false); `renderer` and `video` (the
     *   clip player), made here when not given; for tests, any member of the host: `invoke`,
     *   `now`, `wallNow`, `requestFrame`, `cancelFrame`, `setTimer`, `clearTimer`, `random`,
     *   `pageHidden`, `onVisibilityChange`.
     */
    constructor(canvas, options = {}) {
        const { persistSession = false, renderer, video, ...hostOverrides } = options;
        this.host = { ...browserHost(), ...hostOverrides };
        const now = this.host.now();

        // drawing
        this.renderer = renderer ?? new PetRenderer(canvas);
        this.video = video ?? new ClipPlayer();
        this.running = false;
        this.animFrameId = null;
        this.wakeTimer = null;
        this.everyFrame = true;
        this.wakeWanted = false;
        this.inFrame = false;
        this.totalFrames = 0;
        this.paintVideo = null;
        this.videoFrameDirty = true;
        this.frameGateSupported = false;
        this.lastOverlaySig = "";
        // Grows when what an overlay signature stands for may have changed (the pet's name).
        this.paintGeneration = 0;

        // state timer
        this.currentState = "idle";
        this.stateStartTime = now;
        this.stateDeparted = null;
        this.tiredTriggered = false;

        // session timer
        this.focusConfig = FOCUS_MODES.normal;
        this.sessionStartTime = 0;
        this.sessionPausedMs = 0;
        this.sessionActive = false;
        this.departed = null;

        // categories: unset until the page passes the work profile
        this.flowCategories = undefined;
        this.tiredCategories = undefined;

        // overuse
        this.overuseActive = false;
        this.overuseStartTime = 0;
        this.overuseTriggered = false;
        this.overusePausedMs = 0;
        this.overuseDepartedAt = 0;

        // display modes
        this.isPaused = false;
        this.pauseBubbleText = null;
        this.isDragging = false;
        this.introActive = false;
        this.introStartTime = 0;

        // freeze
        this.timersFrozen = false;
        this.frozenAt = 0;
        this.freezeWatchdog = null;

        // bubbles
        this.speechBubbleText = null;
        this.speechBubbleExpiry = 0;
        this.intentBubbleText = null;
        this.committedIntentText = null;

        // intent and recovery
        this.intentPromptShown = false;
        this.onIntentPrompt = null;
        this.recoveryMode = null;
        this.recoveryStreakStartedAt = null;

        // pomodoro and break
        this.isOnBreak = false;
        this.breakStartTime = 0;
        this.breakAnimIndex = 0;
        this.pomodoroCount = 0;
        this.pomodoroDayEnd = 0;
        this.currentPomodoroNumber = 0;
        this.preBreakState = "idle";

        // sleep detection
        this.lastTickPerfMs = 0;
        this.lastTickWallMs = 0;

        // snapshot
        this.persistSession = !!persistSession;
        this.pendingResume = null;
        this.lastSessionPersistAt = 0;

        if (this.persistSession) this.loadSessionSnapshot();
        this.readPomodoroCount();
        this.video.preloadDrag();
        this.video.preloadIntro();
        // A clip taking over from another shows its pictures at once.
        this.video.onSwitch = () => this.wake();
        this.host.onVisibilityChange(() => this.onVisibilityChange());
    }

    // Sends a command without waiting for it; a failure only costs its result.
    // Resolves with the answer, or undefined after a failure.
    callCommand(name, args) {
        let call;
        try {
            call = Promise.resolve(this.host.invoke(name, args));
        } catch (e) {
            call = Promise.reject(e);
        }
        return call.catch((e) => console.error(`[main] ${name} failed:`, e));
    }

    // ---- derived times ----------------------------------------------------------------------

    // While frozen every clock reads the frozen instant, and whatever happens then (a new state,
    // a bubble, a mode) is stamped with it: the thaw shifts all of them by the frozen span, so a
    // clock loses only the time it spent frozen.
    clockNow(at) {
        if (this.timersFrozen) return this.frozenAt;
        return at ?? this.host.now();
    }

    // A frame's time stamp may lie a little before the `now()` at which a state change set the
    // clock; the pet's clocks never read below zero.
    getStateDurationSecs(at) {
        return Math.max(0, this.clockNow(at) - this.stateStartTime) / 1000;
    }

    getSessionDurationSecs(at) {
        if (!this.sessionActive) return this.sessionPausedMs / 1000;
        return (this.sessionPausedMs + Math.max(0, this.clockNow(at) - this.sessionStartTime)) / 1000;
    }

    getPomodoroDurationSecs(at) {
        return this.focusConfig.crossStateAccumulation ? this.getSessionDurationSecs(at) : this.getStateDurationSecs(at);
    }

    tiredClipFor(state) {
        return tiredClipMap(this.tiredCategories).get(state) ?? null;
    }

    // ---- loop --------------------------------------------------------------------------------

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

    isRunning() {
        return this.running;
    }

    // One turn of the loop. While the canvas waits only for the clip's next picture, no animation
    // frame is asked for: the picture wakes the loop (see armFrameGate), and so do the changes
    // that come from outside (wake), with a slow tick for the clocks in between. Those turns run
    // from timers: WebKit keeps its display link ticking for a while after every animation frame
    // asked for, which costs the idle pet more than the turn itself. Only what moves on every
    // frame (the swirls, a clip that cannot tell of its pictures) runs on animation frames.
    frame(T) {
        this.animFrameId = null;
        this.clearWakeTimer();
        this.everyFrame = true;
        this.wakeWanted = false;
        this.inFrame = true;
        try {
            this.tick(T);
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
            this.turnAfter(this.settledWaitMs(T));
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
            this.tickClocks(T);
        } catch (e) {
            console.error("[main] hidden pet's clocks failed:", e);
        }
        if (this.running) this.turnAfter(SETTLED_TICK_MS);
    }

    tick(T) {
        this.detectSleepWake(T);
        this.video.pumpWatchdog(T);
        if (this.isPaused) return this.tickPaused();
        if (this.isDragging) return this.tickDragging();
        if (this.isOnBreak) return this.tickBreak(T);
        if (this.introActive) return this.tickIntro(T);
        if (this.timersFrozen) return this.tickFrozen();
        return this.tickNormal(T);
    }

    // How long a settled loop may sleep: until the shown clock's next second or the speech
    // bubble's end, at most a second (the clocks' thresholds are whole seconds too).
    settledWaitMs(T) {
        let wait = SETTLED_TICK_MS;
        if (isTimedState(this.currentState) && !this.timersFrozen) {
            const cross = this.focusConfig.crossStateAccumulation;
            const secs = cross ? this.getPomodoroDurationSecs(T) : this.getStateDurationSecs(T);
            wait = Math.min(wait, Math.ceil((Math.floor(secs) + 1 - secs) * 1000));
        }
        if (this.speechBubbleText !== null) wait = Math.min(wait, this.speechBubbleExpiry - T);
        return Math.max(MIN_SETTLED_WAIT_MS, wait);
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

    tickNormal(T) {
        if (this.advanceCycle(T)) return;
        // A celebration restarts the clocks, so the reactions read them afresh.
        const S = this.getStateDurationSecs(T);
        const state = this.currentState;

        if (
            this.overuseActive &&
            !this.overuseTriggered &&
            T - this.overuseStartTime + this.overusePausedMs >= OVERUSE_TRIGGER_MS
        ) {
            this.overuseTriggered = true;
            this.tiredTriggered = true;
            this.video.onOveruseTrigger();
        }
        const tiredClip = this.tiredClipFor(state);
        if (tiredClip && S >= TIRED_SECS && !this.tiredTriggered) {
            this.tiredTriggered = true;
            this.video.onTiredTrigger(state, tiredClip);
        }
        if (isFlowState(state, this.flowCategories) && S >= FLOW_SECS && !this.video.isFlowActive) {
            this.video.onFlowTrigger(state);
        }
        if (!this.video.isPlaying) {
            if (this.overuseTriggered && this.overuseActive) this.video.tryStartOveruseLoop();
            else this.video.tryStartLoop(state);
        }
        if (this.video.isPlaying) this.paintNormal(T);
        this.maybePersistSession(T);
    }

    // What shows above the pet: the committed intent, else the intent prompt, else a speech bubble.
    bubbleText() {
        return this.committedIntentText ?? this.intentBubbleText ?? this.speechBubbleText;
    }

    // The paint gate: the playing clip tells, once per new picture, that the canvas is stale.
    // Without that callback every frame is painted.
    armFrameGate(video) {
        this.paintVideo = video;
        this.videoFrameDirty = true;
        this.frameGateSupported = typeof video.requestVideoFrameCallback === "function";
        if (!this.frameGateSupported) return;
        const onFrame = () => {
            if (this.paintVideo !== video) return;
            this.videoFrameDirty = true;
            video.requestVideoFrameCallback(onFrame);
            this.wake();
        };
        video.requestVideoFrameCallback(onFrame);
    }

    // Whether the canvas must be painted: the clip showed a new picture, or `sig` (what is drawn
    // over the clip) differs from the last painting's. `everyFrame` paints regardless (animated
    // overlays).
    needsPaint(active, sig, everyFrame = false) {
        if (active !== this.paintVideo) this.armFrameGate(active);
        // Only a clip that tells of its pictures lets the loop wait for them.
        this.everyFrame = everyFrame || !this.frameGateSupported;
        return this.everyFrame || this.videoFrameDirty || sig !== this.lastOverlaySig;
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

    // What the power bar and its timer show: they show only in timed states.
    clockSig(state, stateSecs, pomodoroSecs) {
        return isTimedState(state) ? timedOverlayLook(pomodoroSecs ?? stateSecs) : "";
    }

    // The next frame paints whatever it shows.
    invalidatePaint() {
        this.lastOverlaySig = "";
        this.lastPainting = null;
        this.paintGeneration += 1;
    }

    // Paints `active`'s picture (null: none) and `overlay` (null: nothing) over it, and tells of
    // the painting. When only the clip's picture changed since the last painting, only the part of
    // the canvas that the change touches is painted: each painting costs the window in proportion
    // to what it repaints, and a held pose moves little.
    paint(active, sig, overlay, animated = false) {
        const area = animated ? null : this.changedArea(active, sig);
        this.renderer.paintWithin(area, (r) => {
            if (active) r.drawVideoFrame(active);
            overlay?.(r);
        });
        this.paintedWith(sig, active, overlay, animated);
    }

    // Where the canvas differs from the last painting when it showed the same overlay over the
    // clip's picture before this one; null when unknown (the whole canvas).
    changedArea(active, sig) {
        const last = this.lastPainting;
        if (!active || !last || last.video !== active || last.sig !== sig) return null;
        const box = active.changeSince?.(last.frame);
        return box ? this.renderer.videoArea(active, box) : null;
    }

    // The playing clip's element when it has a frame to draw, else null.
    readyVideo() {
        const active = this.video.activeVideo;
        return this.video.isPlaying && isReady(active) ? active : null;
    }

    // Paints only when something visible changed: a new video frame, a new overlay, or swirls.
    paintNormal(T) {
        const active = this.readyVideo();
        if (!active) return;
        if (this.speechBubbleText !== null && T >= this.speechBubbleExpiry) this.speechBubbleText = null;
        const P = this.focusConfig.crossStateAccumulation ? this.getPomodoroDurationSecs(T) : undefined;
        this.paintScene(active, this.getStateDurationSecs(T), P);
    }

    // The clip's frame, the overlays of the clocks S (state) and P (pomodoro, in cross-state modes)
    // and the bubble, through the paint gate.
    paintScene(active, S, P) {
        const state = this.currentState;
        const bubble = this.bubbleText();
        const transition = this.video.isTransition;
        const flowClip = this.video.isFlowActive;
        const sig = [this.clockSig(state, S, P), state, transition, flowClip, bubble ?? ""].join("|");
        const swirls = isFlowState(state, this.flowCategories) && S >= FLOW_SECS && !flowClip;
        if (!this.needsPaint(active, sig, swirls)) return;

        const frames = this.totalFrames;
        const flow = this.flowCategories;
        const overlay = (r) => {
            r.drawOverlays(S, state, frames, false, 0, flowClip, transition, P, flow);
            if (bubble) r.drawSpeechBubble(bubble);
        };
        this.paint(active, sig, overlay, swirls);
    }

    // The playing clip's frame with nothing over it but an optional bubble.
    paintStill(bubble) {
        const active = this.readyVideo();
        if (!active) return;
        const sig = `still|${bubble ?? ""}`;
        if (!this.needsPaint(active, sig)) return;
        const overlay = bubble ? (r) => r.drawSpeechBubble(bubble) : null;
        this.paint(active, sig, overlay);
    }

    tickPaused() {
        if (this.currentState !== "sleeping") {
            this.video.stop();
            this.currentState = "sleeping";
            this.video.preload("sleeping", this.flowCategories);
        }
        if (!this.video.isPlaying) this.video.tryStartLoop("sleeping");
        this.paintStill(this.pauseBubbleText);
    }

    tickDragging() {
        if (!this.video.isPlaying) this.video.tryStartDragLoop();
        else this.paintStill(null);
    }

    tickIntro(T) {
        if (T - this.introStartTime > 3000 && !this.video.isPlaying) {
            this.endIntro(T);
            return;
        }
        if (this.video.isIntroPending) this.video.tryStartIntro();
        if (this.video.isPlaying) {
            this.paintStill(null);
        } else if (!this.video.isIntroPending) {
            this.endIntro(T);
        }
    }

    endIntro(T) {
        this.introActive = false;
        this.stateStartTime = T;
        this.resetSession(T);
        if (this.focusConfig.crossStateAccumulation && isTimedState(this.currentState)) this.startSession(T);
        this.maybeResumeSession(this.currentState, T);
        this.video.preload(this.currentState, this.flowCategories);
    }

    // A still picture of the current state with its overlays as of the freeze.
    tickFrozen() {
        if (!this.video.isPlaying) this.video.tryStartLoop(this.currentState);
        const active = this.readyVideo();
        if (!active) return;
        const P = this.focusConfig.crossStateAccumulation ? this.getPomodoroDurationSecs() : undefined;
        this.paintScene(active, this.getStateDurationSecs(), P);
    }

    // ---- state changes ----------------------------------------------------------------------

    async setState(next, force = false) {
        this.wake();
        if (this.isPaused) return;
        if (this.isOnBreak) {
            this.preBreakState = next;
            return;
        }
        const T = this.clockNow();
        const flow = this.flowCategories;
        if (this.introActive) {
            if (!force) {
                this.currentState = next;
                this.video.preload(next, flow);
                return;
            }
            this.introActive = false;
        }
        if (this.overuseTriggered && this.overuseActive && !force) {
            // The overuse loop stays on screen; only the clocks follow the user.
            if (next === this.currentState) return;
            this.moveStateTimer(this.currentState, next, T);
            this.moveSessionTimer(this.currentState, next, T);
            this.currentState = next;
            this.tiredTriggered = false;
            return;
        }
        if (next === this.currentState && !force) return;
        // The animal may have changed: its clips must be loaded afresh.
        if (force) {
            this.video.invalidate();
            this.paintGeneration += 1;
        }

        const old = this.currentState;
        const returned = this.moveStateTimer(old, next, T);
        this.moveSessionTimer(old, next, T);
        this.updateRecoveryStreak(old, next, T);
        this.currentState = next;
        if (!returned) this.tiredTriggered = false;
        this.maybeResumeSession(next, T);

        if (this.isDragging) {
            this.video.discardDragSaved();
            return;
        }
        if (!force && this.video.isFlowActive && old !== next && sameBase(old, next)) {
            this.video.onFlowMusicToggle(old, next);
            this.video.preload(next, flow);
            return;
        }
        this.video.stop();
        if (!force) this.video.onStateChange(old, next);
        const tiredClip = this.tiredClipFor(next);
        if (tiredClip) this.video.preloadTired(next, tiredClip);
        if (isTimedState(next)) this.video.preloadBreak(next, BREAK_CLIPS);
        this.video.preload(next, flow);
    }

    // Moves the state clock from `old` to `next` at T; answers whether the user came back to
    // the state they had left within its grace window (the time away is then not counted).
    moveStateTimer(old, next, T) {
        const departed = this.stateDeparted;
        const withinGrace = departed !== null && this.withinGrace(departed.state, departed.stateAccumulatedMs, departed.departedAt, T);
        const returned = withinGrace && isTimedState(next) && sameBase(departed.state, next);
        const musicSwitch = old !== next && isTimedState(old) && isTimedState(next) && sameBase(old, next);
        const oldStart = this.stateStartTime;

        if (!musicSwitch) this.stateStartTime = returned ? T - departed.stateAccumulatedMs : T;
        if (returned) {
            this.stateDeparted = null;
        } else if (isTimedState(old) && !sameBase(old, next) && !withinGrace) {
            this.stateDeparted = { state: old, stateAccumulatedMs: T - oldStart, departedAt: T };
        }
        return returned;
    }

    // Whether T is still within the grace window of a state left at `departedAt` after `accumulatedMs`.
    withinGrace(state, accumulatedMs, departedAt, T) {
        const grace = graceWindowMs(accumulatedMs, state, this.focusConfig.graceMultiplier, this.flowCategories);
        return T - departedAt <= grace;
    }

    moveSessionTimer(old, next, T) {
        if (this.focusConfig.crossStateAccumulation) this.setStateCrossMode(old, next, T);
        else this.departed = null;
    }

    // The session runs on across timed states and survives a short stay in an untimed one.
    setStateCrossMode(old, next, T) {
        const oldTimed = isTimedState(old);
        const nextTimed = isTimedState(next);
        if (oldTimed && !nextTimed) {
            this.pauseSession(T);
            this.departed = { state: old, accumulatedMs: this.sessionPausedMs, departedAt: T };
        } else if (!oldTimed && nextTimed) {
            const d = this.departed;
            if (d && this.withinGrace(d.state, d.accumulatedMs, d.departedAt, T)) this.resumeSession(T);
            else this.startSession(T);
            this.departed = null;
        } else if (!oldTimed && !nextTimed) {
            this.departed = null;
        }
    }

    startSession(T) {
        this.sessionStartTime = T;
        this.sessionPausedMs = 0;
        this.sessionActive = true;
        this.intentPromptShown = false;
        this.intentBubbleText = null;
        this.committedIntentText = null;
    }

    resetSession(T) {
        this.sessionStartTime = T;
        this.sessionPausedMs = 0;
        this.sessionActive = false;
        this.stateDeparted = null;
        this.intentPromptShown = false;
        this.intentBubbleText = null;
        this.committedIntentText = null;
        this.clearRecoveryWatch();
    }

    pauseSession(T) {
        if (!this.sessionActive) return;
        this.sessionPausedMs += T - this.sessionStartTime;
        this.sessionActive = false;
    }

    resumeSession(T) {
        this.sessionStartTime = T;
        this.sessionActive = true;
    }

    // ---- settings from the page -------------------------------------------------------------

    setFocusMode(mode) {
        this.wake();
        const config = focusModeConfig(mode);
        if (!config) {
            console.warn("[main] unknown focus mode ignored:", mode);
            return;
        }
        const T = this.clockNow();
        this.focusConfig = config;
        this.resetSession(T);
        // Without a fresh session a cross-state mode chosen while working would count nothing
        // until the user next left a timed state.
        if (config.crossStateAccumulation && isTimedState(this.currentState)) this.startSession(T);
    }

    // A new animal or name: its clips are loaded afresh and the picture starts again from what
    // the pet is doing, while every clock runs on (a running pomodoro or flow must not drop for
    // a new name). A `state` the page had missed is an ordinary change; null keeps the state.
    async changeCharacter(state) {
        // The intro starts fresh clocks when it ends anyway.
        if (this.introActive) return state === null ? undefined : this.setState(state, true);
        this.video.invalidate();
        this.paintGeneration += 1;
        this.video.discardDragSaved();
        if (state !== null && state !== this.currentState) await this.setState(state);
        if (this.isPaused || this.isOnBreak || this.isDragging) return;
        const current = this.currentState;
        const tiredClip = this.tiredClipFor(current);
        if (tiredClip) this.video.preloadTired(current, tiredClip);
        if (isTimedState(current)) this.video.preloadBreak(current, BREAK_CLIPS);
        this.video.preload(current, this.flowCategories);
    }

    setWorkProfile(flowList, tiredList) {
        this.wake();
        this.flowCategories = flowList;
        this.tiredCategories = tiredList;
    }

    showSpeechBubble(text, durationMs = DEFAULT_BUBBLE_MS) {
        this.wake();
        this.speechBubbleText = text;
        this.speechBubbleExpiry = this.clockNow() + durationMs;
    }

    // ---- overuse ----------------------------------------------------------------------------

    setOveruseActive(flag) {
        const active = !!flag;
        if (active === this.overuseActive) return;
        const T = this.clockNow();
        if (active) {
            if (this.overuseDepartedAt > 0 && T - this.overuseDepartedAt <= OVERUSE_GRACE_MS) {
                // Back within the grace: the earlier time counts on.
                this.overuseStartTime = T;
                this.overuseTriggered = this.overusePausedMs >= OVERUSE_TRIGGER_MS;
                if (this.overuseTriggered) this.video.onOveruseTrigger();
            } else {
                this.overuseStartTime = T;
                this.overusePausedMs = 0;
                this.overuseTriggered = false;
            }
            this.overuseActive = true;
            this.overuseDepartedAt = 0;
            return;
        }
        this.overusePausedMs += T - this.overuseStartTime;
        this.overuseDepartedAt = T;
        this.overuseActive = false;
        if (this.overuseTriggered) {
            this.overuseTriggered = false;
            this.tiredTriggered = false;
            if (!this.isOnBreak) this.restartStateLoop();
        }
    }

    resetOveruse() {
        if (this.overuseTriggered) this.restartStateLoop();
        this.overuseActive = false;
        this.overuseStartTime = 0;
        this.overuseTriggered = false;
        this.overusePausedMs = 0;
        this.overuseDepartedAt = 0;
        this.tiredTriggered = false;
    }

    preloadOveruse() {
        this.video.preloadOveruse();
    }

    // The current state's loop comes back on the next frame.
    restartStateLoop() {
        this.video.stop();
        this.video.preload(this.currentState, this.flowCategories);
    }

    // ---- pause, drag, hatching and intro ----------------------------------------------------

    enterPause(text) {
        this.wake();
        this.pauseBubbleText = text;
        if (this.isPaused) return;
        const T = this.host.now();
        this.isPaused = true;
        if (this.isOnBreak) this.endBreak(T);
        this.releaseFreeze();
        this.resetSession(T);
        this.clearPersistedSession();
    }

    exitPause() {
        this.wake();
        if (!this.isPaused) return;
        this.isPaused = false;
        this.pauseBubbleText = null;
        this.stateStartTime = this.host.now();
    }

    get pauseActive() {
        return this.isPaused;
    }

    startDragging() {
        this.wake();
        if (this.isDragging) return;
        this.isDragging = true;
        this.video.startDragLoop();
    }

    stopDragging() {
        this.wake();
        if (!this.isDragging) return;
        this.isDragging = false;
        this.video.stopDragLoop();
        if (!this.video.isPlaying) this.video.preload(this.currentState, this.flowCategories);
    }

    preloadHatching() {
        this.video.preloadHatching();
    }

    playHatching(done) {
        this.wake();
        this.introActive = true;
        this.introStartTime = this.host.now();
        this.video.startHatching(() => {
            this.introActive = false;
            if (done) done();
        });
    }

    playIntro(state) {
        this.wake();
        const now = this.host.now();
        this.introActive = true;
        this.introStartTime = now;
        this.currentState = state;
        this.stateStartTime = now;
        this.video.startIntro();
        this.video.preload(state, this.flowCategories);
    }
}

Object.assign(PetController.prototype, pomodoroCycle, sessionSnapshot);

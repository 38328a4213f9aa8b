// Drives everything the pet window shows: what the pet is doing and how it is shown (paused,
// dragged, hatching, its intro, a speech bubble), painted from one loop of turns for the life
// of the pet page. It composes the parts that keep their own state:
//   frame-loop.js       the loop of turns, on animation frames or timers
//   paint-gate.js       whether and where the canvas needs painting, and the parts of each painting
//   pet-clocks.js       time in the state, the pomodoro's session, the freeze, the sleep check
//   reactions.js        tired, overuse and flow
//   pomodoro-cycle.js   the pomodoro and break, the intent prompt, the recovery watch
//   session-snapshot.js the session a restarted page resumes
//
// Times are milliseconds on the page's monotonic clock (the animation frame's time stamp, or
// `now()` of the same clock); only the snapshot's age and the sleep check read the wall clock.
import { ClipPlayer } from "./clip-player.js";
import { PetRenderer, timedOverlayLook, timerShownAt } from "./canvas-renderer.js";
import { invoke } from "../bridge/platform.js";
import { baseState, isFlowState, isTimedState, sameBase } from "./pet-states.js";
import { FrameLoop, MIN_SETTLED_WAIT_MS, SETTLED_TICK_MS } from "./frame-loop.js";
import { PaintGate } from "./paint-gate.js";
import { PetClocks, focusModeConfig } from "./pet-clocks.js";
import { FLOW_SECS, Reactions } from "./reactions.js";
import { BREAK_CLIPS, PomodoroCycle } from "./pomodoro-cycle.js";
import { SessionSnapshot } from "./session-snapshot.js";

export { baseState, isFlowState, isTimedState, sameBase };
export { focusModeConfig, graceWindowMs } from "./pet-clocks.js";
export { OVERUSE_GRACE_MS, tiredClipMap } from "./reactions.js";
export { pictureKey } from "./paint-gate.js";

const DEFAULT_BUBBLE_MS = 10_000;
// While the pomodoro's timer counts seconds, a loop of at most this many pictures a second (the
// working loops, which hold their poses) steps with it: each new picture is painted with a tick
// of the timer rather than between two, and the window repaints once a second instead of two or
// three times.
const PACED_MAX_PICTURES_PER_SECOND = 2.5;
// A video element has a picture to draw once its ready state reaches HAVE_CURRENT_DATA.
const READY_HAVE_CURRENT_DATA = 2;

function isReady(video) {
    return !!video && video.readyState >= READY_HAVE_CURRENT_DATA;
}

function pacesWithTimer(video) {
    const rate = video.picturesPerSecond;
    return video.loop === true && rate > 0 && rate <= PACED_MAX_PICTURES_PER_SECOND;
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

        this.renderer = renderer ?? new PetRenderer(canvas);
        this.video = video ?? new ClipPlayer();
        this.loop = new FrameLoop(this.host, this);
        this.gate = new PaintGate(this.loop, this.renderer);
        this.clocks = new PetClocks(this, now);
        this.reactions = new Reactions(this);
        this.cycle = new PomodoroCycle(this);
        this.snapshot = new SessionSnapshot(this, persistSession);

        this.currentState = "idle";

        // categories: unset until the page passes the work profile
        this.flowCategories = undefined;
        this.tiredCategories = undefined;

        // display modes
        this.isPaused = false;
        this.pauseBubbleText = null;
        this.isDragging = false;
        this.introActive = false;
        this.introStartTime = 0;

        // speech bubble
        this.speechBubbleText = null;
        this.speechBubbleExpiry = 0;

        if (this.snapshot.persistSession) this.snapshot.load();
        this.cycle.readPomodoroCount();
        this.video.preloadDrag();
        this.video.preloadIntro();
        // A clip taking over from another shows its pictures at once.
        this.video.onSwitch = () => this.wake();
        this.host.onVisibilityChange(() => this.loop.onVisibilityChange());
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

    clockNow(at) {
        return this.clocks.clockNow(at);
    }

    getStateDurationSecs(at) {
        return this.clocks.getStateDurationSecs(at);
    }

    getSessionDurationSecs(at) {
        return this.clocks.getSessionDurationSecs(at);
    }

    getPomodoroDurationSecs(at) {
        return this.clocks.getPomodoroDurationSecs(at);
    }

    // A session starts afresh (`reset`: and none runs until a timed state starts one).
    onNewSession(reset) {
        this.cycle.forgetIntent();
        if (reset) this.cycle.clearRecoveryWatch();
    }

    // ---- loop --------------------------------------------------------------------------------

    start() {
        this.loop.start();
    }

    stop() {
        this.loop.stop();
    }

    isRunning() {
        return this.loop.running;
    }

    // Something visible may have changed: the loop runs as soon as the page is free.
    wake() {
        this.loop.wake();
    }

    tick(T) {
        this.detectSleepWake(T);
        this.video.pumpWatchdog(T);
        if (this.isPaused) return this.tickPaused();
        if (this.isDragging) return this.tickDragging();
        if (this.cycle.isOnBreak) return this.cycle.tickBreak(T);
        if (this.introActive) return this.tickIntro(T);
        if (this.clocks.timersFrozen) return this.tickFrozen();
        return this.tickNormal(T);
    }

    // The clocks of a turn that paints nothing (the window is hidden).
    tickClocks(T) {
        this.detectSleepWake(T);
        if (this.isPaused || this.isDragging || this.introActive || this.clocks.timersFrozen) return;
        const cycle = this.cycle;
        if (cycle.isOnBreak) {
            if (T >= cycle.breakEndTime()) cycle.endBreak(cycle.breakEndTime());
            return;
        }
        cycle.advanceCycle(T);
        this.snapshot.maybePersist(T);
    }

    // How long a settled loop may sleep: until the shown clock's next second or the speech
    // bubble's end, at most a second (the clocks' thresholds are whole seconds too).
    settledWaitMs(T) {
        let wait = SETTLED_TICK_MS;
        const clocks = this.clocks;
        if (isTimedState(this.currentState) && !clocks.timersFrozen) {
            const cross = clocks.focusConfig.crossStateAccumulation;
            const secs = cross ? clocks.getPomodoroDurationSecs(T) : clocks.getStateDurationSecs(T);
            wait = Math.min(wait, Math.ceil((Math.floor(secs) + 1 - secs) * 1000));
        }
        if (this.speechBubbleText !== null) wait = Math.min(wait, this.speechBubbleExpiry - T);
        return Math.max(MIN_SETTLED_WAIT_MS, wait);
    }

    tickNormal(T) {
        if (this.cycle.advanceCycle(T)) return;
        // A celebration restarts the clocks, so the reactions read them afresh.
        const S = this.clocks.getStateDurationSecs(T);
        const state = this.currentState;
        this.reactions.react(T, S, state);
        if (!this.video.isPlaying) {
            if (this.reactions.showsOveruse) this.video.tryStartOveruseLoop();
            else this.video.tryStartLoop(state);
        }
        if (this.video.isPlaying) this.paintNormal(T);
        this.snapshot.maybePersist(T);
    }

    // What shows above the pet: the committed intent, else the intent prompt, else a speech bubble.
    bubbleText() {
        return this.cycle.committedIntentText ?? this.cycle.intentBubbleText ?? this.speechBubbleText;
    }

    // What the power bar and its timer show: they show only in timed states.
    clockSig(state, stateSecs, pomodoroSecs) {
        return isTimedState(state) ? timedOverlayLook(pomodoroSecs ?? stateSecs) : "";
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
        const P = this.clocks.focusConfig.crossStateAccumulation ? this.clocks.getPomodoroDurationSecs(T) : undefined;
        this.paintScene(active, this.clocks.getStateDurationSecs(T), P, true);
    }

    // The clip's frame, the overlays of the clocks S (state) and P (pomodoro, in cross-state modes)
    // and the bubble, through the paint gate. `ticking`: the clocks run.
    paintScene(active, S, P, ticking = false) {
        const state = this.currentState;
        const bubble = this.bubbleText();
        const transition = this.video.isTransition;
        const flowClip = this.video.isFlowActive;
        const sig = [this.clockSig(state, S, P), state, transition, flowClip, bubble ?? ""].join("|");
        const swirls = isFlowState(state, this.flowCategories) && S >= FLOW_SECS && !flowClip;
        const timerShown = isTimedState(state) && timerShownAt(P ?? S);
        const paced = ticking && timerShown && !transition && !swirls && pacesWithTimer(active);
        if (!this.gate.needsPaint(active, sig, swirls, paced)) return;

        const frames = this.gate.totalFrames;
        const flow = this.flowCategories;
        const overlay = (r) => {
            r.drawOverlays(S, state, frames, false, 0, flowClip, transition, P, flow);
            if (bubble) r.drawSpeechBubble(bubble);
        };
        this.gate.paint(active, sig, overlay, swirls);
    }

    // The playing clip's frame with nothing over it but an optional bubble.
    paintStill(bubble) {
        const active = this.readyVideo();
        if (!active) return;
        const sig = `still|${bubble ?? ""}`;
        if (!this.gate.needsPaint(active, sig)) return;
        const overlay = bubble ? (r) => r.drawSpeechBubble(bubble) : null;
        this.gate.paint(active, sig, overlay);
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
        this.clocks.stateStartTime = T;
        this.clocks.restartSession(T, this.currentState);
        this.snapshot.maybeResume(this.currentState, T);
        this.video.preload(this.currentState, this.flowCategories);
    }

    // A still picture of the current state with its overlays as of the freeze.
    tickFrozen() {
        if (!this.video.isPlaying) this.video.tryStartLoop(this.currentState);
        const active = this.readyVideo();
        if (!active) return;
        const P = this.clocks.focusConfig.crossStateAccumulation ? this.clocks.getPomodoroDurationSecs() : undefined;
        this.paintScene(active, this.clocks.getStateDurationSecs(), P);
    }

    // ---- state changes ----------------------------------------------------------------------

    async setState(next, force = false) {
        this.wake();
        if (this.isPaused) return;
        if (this.cycle.isOnBreak) {
            this.cycle.preBreakState = next;
            return;
        }
        const T = this.clockNow();
        const flow = this.flowCategories;
        const clocks = this.clocks;
        if (this.introActive) {
            if (!force) {
                this.currentState = next;
                this.video.preload(next, flow);
                return;
            }
            this.introActive = false;
        }
        if (this.reactions.showsOveruse && !force) {
            // The overuse loop stays on screen; only the clocks follow the user.
            if (next === this.currentState) return;
            clocks.moveStateTimer(this.currentState, next, T);
            clocks.moveSessionTimer(this.currentState, next, T);
            this.currentState = next;
            this.reactions.tiredTriggered = false;
            return;
        }
        if (next === this.currentState && !force) return;
        // The animal may have changed: its clips must be loaded afresh.
        if (force) {
            this.video.invalidate();
            this.gate.paintGeneration += 1;
        }

        const old = this.currentState;
        const returned = clocks.moveStateTimer(old, next, T);
        clocks.moveSessionTimer(old, next, T);
        this.cycle.updateRecoveryStreak(old, next, T);
        this.currentState = next;
        if (!returned) this.reactions.tiredTriggered = false;
        this.snapshot.maybeResume(next, T);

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
        this.preloadReactions(next);
        this.video.preload(next, flow);
    }

    // The tired and break clips `state` may need.
    preloadReactions(state) {
        const tiredClip = this.reactions.tiredClipFor(state);
        if (tiredClip) this.video.preloadTired(state, tiredClip);
        if (isTimedState(state)) this.video.preloadBreak(state, BREAK_CLIPS);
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
        this.clocks.focusConfig = config;
        // Without a fresh session a cross-state mode chosen while working would count nothing
        // until the user next left a timed state.
        this.clocks.restartSession(T, this.currentState);
    }

    // A new animal or name: its clips are loaded afresh and the picture starts again from what
    // the pet is doing, while every clock runs on (a running pomodoro or flow must not drop for
    // a new name). A `state` the page had missed is an ordinary change; null keeps the state.
    async changeCharacter(state) {
        // The intro starts fresh clocks when it ends anyway.
        if (this.introActive) return state === null ? undefined : this.setState(state, true);
        this.video.invalidate();
        this.gate.paintGeneration += 1;
        this.video.discardDragSaved();
        if (state !== null && state !== this.currentState) await this.setState(state);
        if (this.isPaused || this.cycle.isOnBreak || this.isDragging) return;
        const current = this.currentState;
        this.preloadReactions(current);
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
        this.reactions.setOveruseActive(flag);
    }

    resetOveruse() {
        this.reactions.resetOveruse();
    }

    preloadOveruse() {
        this.video.preloadOveruse();
    }

    // The current state's loop comes back on the next frame.
    restartStateLoop() {
        this.video.stop();
        this.video.preload(this.currentState, this.flowCategories);
    }

    // ---- pomodoro and intent ----------------------------------------------------------------

    setIntentPromptCallback(callback) {
        this.cycle.setIntentPromptCallback(callback);
    }

    isIntentPromptActive() {
        return this.cycle.isIntentPromptActive();
    }

    clearIntentBubble() {
        this.cycle.clearIntentBubble();
    }

    setCommittedIntent(text) {
        this.cycle.setCommittedIntent(text);
    }

    enterRecoveryWatch() {
        this.cycle.enterRecoveryWatch();
    }

    // ---- freeze and sleep -------------------------------------------------------------------

    // Every clock stops while the intent window is open.
    freezeTimers() {
        this.clocks.freeze();
    }

    // Every clock loses the frozen span.
    unfreezeTimers() {
        const span = this.clocks.thaw();
        if (span === null) return;
        this.clocks.shift(span);
        this.cycle.shift(span);
        this.reactions.shift(span);
        this.introStartTime += span;
        if (this.speechBubbleExpiry > 0) this.speechBubbleExpiry += span;
    }

    detectSleepWake(T) {
        if (this.clocks.sleptBefore(T, this.isPaused)) this.handleWakeFromSleep(T);
    }

    // After the computer slept the clocks start afresh from the wake; a break ends there.
    handleWakeFromSleep(T) {
        if (this.cycle.isOnBreak) {
            this.cycle.endBreak(T);
            return;
        }
        this.clocks.restartAfterSleep(T, this.currentState);
        this.reactions.restartAfterSleep(T);
        this.snapshot.clear();
    }

    // ---- pause, drag, hatching and intro ----------------------------------------------------

    enterPause(text) {
        this.wake();
        this.pauseBubbleText = text;
        if (this.isPaused) return;
        const T = this.host.now();
        this.isPaused = true;
        if (this.cycle.isOnBreak) this.cycle.endBreak(T);
        this.clocks.releaseFreeze();
        this.clocks.resetSession(T);
        this.snapshot.clear();
    }

    exitPause() {
        this.wake();
        if (!this.isPaused) return;
        this.isPaused = false;
        this.pauseBubbleText = null;
        this.clocks.stateStartTime = this.host.now();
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
        this.clocks.stateStartTime = now;
        this.video.startIntro();
        this.video.preload(state, this.flowCategories);
    }
}

// The state of the parts as the page and its tests read it, under the controller's own names.
const PART_FIELDS = {
    gate: ["afterPaint"],
    clocks: ["focusConfig", "stateStartTime", "sessionStartTime", "sessionActive", "timersFrozen"],
    reactions: ["tiredTriggered", "overuseActive", "overuseTriggered", "overusePausedMs"],
    cycle: [
        "isOnBreak",
        "pomodoroCount",
        "currentPomodoroNumber",
        "onIntentPrompt",
        "intentPromptShown",
        "intentBubbleText",
        "committedIntentText",
        "recoveryMode",
        "recoveryStreakStartedAt",
    ],
    snapshot: ["pendingResume"],
};
for (const [part, fields] of Object.entries(PART_FIELDS)) {
    for (const field of fields) {
        Object.defineProperty(PetController.prototype, field, {
            get() {
                return this[part][field];
            },
            set(value) {
                this[part][field] = value;
            },
        });
    }
}

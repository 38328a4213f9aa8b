// Fakes for the pet controller's collaborators: a clip player and a renderer that
// record what they are asked, a fake local storage, and a rig that drives the
// controller's frame loop on a fake clock.
import "./fake-storage.mjs";

const { PetController } = await import("../../src/pet/pet-controller.js");
const { ClipPlayer } = await import("../../src/pet/clip-player.js");

// The real player's state as the controller reads it (activeVideo, isPlaying, isTransition,
// isFlowActive, isIntroPending), with every operation the controller asks for replaced: each
// is recorded, except the per-frame watchdog, and moves the phase as playing would. No clip
// is ever loaded.
export class FakePlayer extends ClipPlayer {
    constructor() {
        super({
            videosBase: () => "/clips",
            createVideo: () => {
                throw new Error("the fake player loads no clips");
            },
        });
        this.calls = [];
        this.currentVideo = { readyState: 4 };
        this.hatchingDone = null;
    }
    // The one clip every phase but idle shows.
    get video() {
        return this.currentVideo;
    }
    set video(video) {
        this.currentVideo = video;
    }
    pumpWatchdog() {}
    // Asked on every break frame; not recorded.
    keepBreakLoop() {
        if (this.phase === "idle") this.phase = "loop";
    }
    // Names of the calls, optionally only those of one operation, with their arguments.
    called(name) {
        return this.calls.filter(([n]) => n === name).map(([, ...args]) => args);
    }
    clearCalls() {
        this.calls = [];
    }
}

const PHASE_AFTER = {
    stop: "idle",
    invalidate: "idle",
    tryStartLoop: "loop",
    onStateChange: "transition",
    onFlowTrigger: "flow-loop",
    onFlowMusicToggle: "flow-loop",
    onTiredTrigger: "loop",
    onOveruseTrigger: "loop",
    tryStartOveruseLoop: "loop",
    onBreakStart: "loop",
    onBreakCycle: "loop",
    startDragLoop: "loop",
    tryStartDragLoop: "loop",
    stopDragLoop: "idle",
};
for (const name of [
    ...Object.keys(PHASE_AFTER),
    "preload", "preloadTired", "preloadBreak", "preloadOveruse", "preloadDrag", "preloadIntro",
    "preloadHatching", "discardDragSaved", "startIntro", "tryStartIntro", "startHatching",
]) {
    FakePlayer.prototype[name] = function (...args) {
        this.calls.push([name, ...args]);
        if (name in PHASE_AFTER) this.phase = PHASE_AFTER[name];
        if (name === "startIntro") {
            this.phase = "idle";
            this.introPending = true;
        }
        if (name === "startHatching") this.hatchingDone = args[0];
    };
}

export class FakeRenderer {
    constructor() {
        this.calls = [];
    }
    called(name) {
        return this.calls.filter(([n]) => n === name).map(([, ...args]) => args);
    }
    paintWithin(area, draw) {
        this.calls.push(["paintWithin", area]);
        if (!area) this.clear();
        draw(this);
    }
    videoArea(video, box) {
        return box;
    }
    clockArea() {
        return { x: 0, y: 232, width: 300, height: 26 };
    }
}
for (const name of ["clear", "drawVideoFrame", "drawOverlays", "drawSpeechBubble"]) {
    FakeRenderer.prototype[name] = function (...args) {
        this.calls.push([name, ...args]);
    };
}

export const WALL_START = Date.UTC(2026, 11, 17, 9, 0, 0);

/**
 * A controller on fake clocks. `step(ms)` moves both clocks and runs the scheduled frame;
 * `advance(ms)` does so in steps of one second. `commands` lists the commands sent.
 * The loop is running. Options: persistSession, pomodoroCount (the answer to get_todays_pomodoro_count, or an
 * Error to reject, or a function giving one on each ask), wall (wall-clock start), mode, failing (names of commands that reject), video
 * (the clip player, a FakePlayer unless given).
 */
export async function makeRig({ persistSession = false, pomodoroCount = 0, wall = WALL_START, mode, failing = [], video = new FakePlayer() } = {}) {
    const clock = { perf: 1000, wall };
    const commands = [];
    const timers = new Map();
    let nextTimer = 1;
    let scheduled = null;
    let framesAsked = 0;
    const view = { hidden: false, listeners: [] };
    const renderer = new FakeRenderer();
    const ctl = new PetController(null, {
        persistSession,
        video,
        renderer,
        invoke: (name, args) => {
            commands.push([name, args]);
            if (name === "get_todays_pomodoro_count") {
                const answer = typeof pomodoroCount === "function" ? pomodoroCount() : pomodoroCount;
                return answer instanceof Error ? Promise.reject(answer.message) : Promise.resolve(answer);
            }
            if (failing.includes(name)) return Promise.reject(`${name}: disk full`);
            return Promise.resolve(null);
        },
        now: () => clock.perf,
        wallNow: () => clock.wall,
        requestFrame: (cb) => {
            scheduled = cb;
            framesAsked += 1;
            return 1;
        },
        cancelFrame: () => {
            scheduled = null;
        },
        setTimer: (fn, ms) => {
            timers.set(nextTimer, { fn, at: clock.perf + ms });
            return nextTimer++;
        },
        clearTimer: (id) => timers.delete(id),
        random: () => 0,
        pageHidden: () => view.hidden,
        onVisibilityChange: (fn) => view.listeners.push(fn),
    });
    // Let the pomodoro count arrive.
    await new Promise((resolve) => setImmediate(resolve));
    if (mode) ctl.setFocusMode(mode);
    ctl.start();

    const rig = {
        ctl,
        video,
        renderer,
        commands,
        clock,
        sent(name) {
            return commands.filter(([n]) => n === name).map(([, args]) => args);
        },
        // Moves the clocks by ms (the wall clock by `wallMs`, default the same) and runs a frame.
        step(ms, wallMs = ms) {
            clock.perf += ms;
            clock.wall += wallMs;
            for (const [id, t] of [...timers]) {
                if (t.at <= clock.perf) {
                    timers.delete(id);
                    t.fn();
                }
            }
            // A hidden page gets no animation frames.
            if (scheduled && !view.hidden) {
                const cb = scheduled;
                scheduled = null;
                cb(clock.perf);
            }
        },
        advance(ms) {
            for (let left = ms; left > 0; left -= 1000) rig.step(Math.min(1000, left));
        },
        // Moves the clocks without running frames (the page is between frames or in the background).
        idle(ms) {
            clock.perf += ms;
            clock.wall += ms;
        },
        // Hides or shows the page (its window).
        setHidden(hidden) {
            view.hidden = hidden;
            for (const fn of view.listeners) fn();
        },
        // Whether the loop has asked to run: at the next animation frame, or from a timer due now.
        framePending: () => scheduled !== null || [...timers.values()].some((t) => t.at <= clock.perf),
        // How many animation frames the loop has asked for.
        framesAsked: () => framesAsked,
        stateSecs: () => ctl.getStateDurationSecs(),
        pomodoroSecs: () => ctl.getPomodoroDurationSecs(),
    };
    return rig;
}

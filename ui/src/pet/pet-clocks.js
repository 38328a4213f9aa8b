// The pet's clocks: time in the current state, the pomodoro's session (which runs on across
// timed states in the focus modes that say so), the grace windows within which a return counts
// the earlier time on, the freeze that stops every clock while the intent window is open, and
// the check that the computer slept between two turns.
//
// Times are milliseconds on the page's monotonic clock (the animation frame's time stamp, or
// `now()` of the same clock); only the sleep check reads the wall clock.
import { isFlowState, isTimedState, sameBase } from "./pet-states.js";

const FOCUS_MODES = Object.freeze({
    chill: Object.freeze({ mode: "chill", crossStateAccumulation: true, graceMultiplier: 2 }),
    normal: Object.freeze({ mode: "normal", crossStateAccumulation: true, graceMultiplier: 1 }),
    focused: Object.freeze({ mode: "focused", crossStateAccumulation: false, graceMultiplier: 1 }),
    monk: Object.freeze({ mode: "monk", crossStateAccumulation: false, graceMultiplier: 0.5 }),
});

export const FREEZE_LIMIT_MS = 300_000;
// A wall clock that ran this much further than the frame clock means the computer slept.
export const SLEEP_GAP_MS = 300_000;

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

export class PetClocks {
    /**
     * @param {object} pet the controller: its `host`, `flowCategories`, and `onNewSession(reset)`,
     *   told whenever a session starts afresh (`reset`: with no session running after it);
     *   `unfreezeTimers()` ends a freeze that lasted too long
     */
    constructor(pet, now) {
        this.pet = pet;
        this.host = pet.host;
        this.focusConfig = FOCUS_MODES.normal;

        // state timer
        this.stateStartTime = now;
        this.stateDeparted = null;

        // session timer
        this.sessionStartTime = 0;
        this.sessionPausedMs = 0;
        this.sessionActive = false;
        this.departed = null;

        // freeze
        this.timersFrozen = false;
        this.frozenAt = 0;
        this.freezeWatchdog = null;

        // sleep check
        this.lastTickPerfMs = 0;
        this.lastTickWallMs = 0;
    }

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

    // ---- state and session --------------------------------------------------------------------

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
        const grace = graceWindowMs(accumulatedMs, state, this.focusConfig.graceMultiplier, this.pet.flowCategories);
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
        this.pet.onNewSession(false);
    }

    resetSession(T) {
        this.sessionStartTime = T;
        this.sessionPausedMs = 0;
        this.sessionActive = false;
        this.stateDeparted = null;
        this.pet.onNewSession(true);
    }

    // A session that starts afresh at T: running when the mode counts across states and the
    // pet is in a timed state, else waiting for one.
    restartSession(T, state) {
        this.resetSession(T);
        if (this.focusConfig.crossStateAccumulation && isTimedState(state)) this.startSession(T);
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

    // ---- freeze -------------------------------------------------------------------------------

    freeze() {
        if (this.timersFrozen) return;
        this.timersFrozen = true;
        this.frozenAt = this.host.now();
        // The intent window may never report that it closed.
        this.freezeWatchdog = this.host.setTimer(() => this.pet.unfreezeTimers(), FREEZE_LIMIT_MS);
    }

    // Ends a freeze; answers its span, which every clock of the pet then loses (see shift), or
    // null when nothing was frozen.
    thaw() {
        if (!this.timersFrozen) return null;
        this.cancelFreezeWatchdog();
        const span = this.host.now() - this.frozenAt;
        this.timersFrozen = false;
        return span;
    }

    // Ends a freeze without giving the clocks its span back (a pause resets them anyway).
    releaseFreeze() {
        if (!this.timersFrozen) return;
        this.cancelFreezeWatchdog();
        this.timersFrozen = false;
    }

    cancelFreezeWatchdog() {
        if (this.freezeWatchdog !== null) this.host.clearTimer(this.freezeWatchdog);
        this.freezeWatchdog = null;
    }

    // Moves every instant these clocks hold by `span`.
    shift(span) {
        this.stateStartTime += span;
        this.sessionStartTime += span;
        if (this.stateDeparted) this.stateDeparted = { ...this.stateDeparted, departedAt: this.stateDeparted.departedAt + span };
        if (this.departed) this.departed = { ...this.departed, departedAt: this.departed.departedAt + span };
    }

    // ---- sleep --------------------------------------------------------------------------------

    // Whether the computer slept since the last turn (never asked while `paused`); every turn
    // calls it.
    sleptBefore(T, paused) {
        const W = this.host.wallNow();
        let slept = false;
        if (this.lastTickPerfMs !== 0 && !paused) {
            const gap = W - this.lastTickWallMs - (T - this.lastTickPerfMs);
            slept = gap > SLEEP_GAP_MS;
        }
        this.lastTickPerfMs = T;
        this.lastTickWallMs = W;
        return slept;
    }

    // The clocks after a sleep: they start afresh at the wake. Frozen clocks restart from the wake
    // too: the span before it must not come back when they thaw.
    restartAfterSleep(T, state) {
        if (this.timersFrozen) this.frozenAt = T;
        this.stateStartTime = T;
        this.departed = null;
        this.restartSession(T, state);
    }
}

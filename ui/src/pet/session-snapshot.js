// Three guards that keep the pet's clocks honest when the page is interrupted: the
// session snapshot lets a page restarted within five minutes resume its pomodoro,
// the sleep check starts the clocks afresh after the computer slept, and the freeze
// stops every clock while the intent window is open. Methods of PetController
// (pet-controller.js).
import { isTimedState, sameBase } from "./pet-states.js";
import { clearSessionSnapshot, readSessionSnapshot, writeSessionSnapshot } from "../bridge/storage.js";

export const FREEZE_LIMIT_MS = 300_000;
// A wall clock that ran this much further than the frame clock means the computer slept.
export const SLEEP_GAP_MS = 300_000;
export const SNAPSHOT_MAX_AGE_MS = 300_000;
const SNAPSHOT_INTERVAL_MS = 5_000;

function isFiniteNumber(v) {
    return typeof v === "number" && Number.isFinite(v);
}

// The stored snapshot, or null when it is missing or not one this page wrote.
function parseSnapshot(raw) {
    if (raw === null || raw === undefined) return null;
    let value;
    try {
        value = JSON.parse(raw);
    } catch {
        return null;
    }
    if (value === null || typeof value !== "object") return null;
    const { state, stateElapsedMs, sessionElapsedMs, savedAt } = value;
    if (typeof state !== "string" || !isTimedState(state)) return null;
    if (![stateElapsedMs, sessionElapsedMs, savedAt].every(isFiniteNumber)) return null;
    return value;
}

export const sessionSnapshot = {
    // ---- freeze -------------------------------------------------------------------------------

    freezeTimers() {
        if (this.timersFrozen) return;
        this.timersFrozen = true;
        this.frozenAt = this.host.now();
        // The intent window may never report that it closed.
        this.freezeWatchdog = this.host.setTimer(() => this.unfreezeTimers(), FREEZE_LIMIT_MS);
    },

    // Every clock loses the frozen span.
    unfreezeTimers() {
        if (!this.timersFrozen) return;
        this.cancelFreezeWatchdog();
        const span = this.host.now() - this.frozenAt;
        this.timersFrozen = false;
        this.stateStartTime += span;
        this.sessionStartTime += span;
        this.breakStartTime += span;
        this.overuseStartTime += span;
        this.introStartTime += span;
        if (this.overuseDepartedAt > 0) this.overuseDepartedAt += span;
        if (this.speechBubbleExpiry > 0) this.speechBubbleExpiry += span;
        if (this.stateDeparted) this.stateDeparted = { ...this.stateDeparted, departedAt: this.stateDeparted.departedAt + span };
        if (this.departed) this.departed = { ...this.departed, departedAt: this.departed.departedAt + span };
        if (this.recoveryStreakStartedAt !== null) this.recoveryStreakStartedAt += span;
    },

    // Ends a freeze without giving the clocks its span back (a pause resets them anyway).
    releaseFreeze() {
        if (!this.timersFrozen) return;
        this.cancelFreezeWatchdog();
        this.timersFrozen = false;
    },

    cancelFreezeWatchdog() {
        if (this.freezeWatchdog !== null) this.host.clearTimer(this.freezeWatchdog);
        this.freezeWatchdog = null;
    },

    // ---- sleep and wake -----------------------------------------------------------------------

    detectSleepWake(T) {
        const W = this.host.wallNow();
        if (this.lastTickPerfMs !== 0 && !this.isPaused) {
            const gap = W - this.lastTickWallMs - (T - this.lastTickPerfMs);
            if (gap > SLEEP_GAP_MS) this.handleWakeFromSleep(T);
        }
        this.lastTickPerfMs = T;
        this.lastTickWallMs = W;
    },

    handleWakeFromSleep(T) {
        if (this.isOnBreak) {
            this.endBreak(T);
            return;
        }
        // Frozen clocks restart from the wake too: the span before it must not come back
        // when they thaw.
        if (this.timersFrozen) this.frozenAt = T;
        this.stateStartTime = T;
        this.departed = null;
        this.resetSession(T);
        if (this.focusConfig.crossStateAccumulation && isTimedState(this.currentState)) this.startSession(T);
        this.tiredTriggered = false;
        if (this.overuseActive) {
            this.overuseStartTime = T;
            this.overusePausedMs = 0;
        }
        this.clearPersistedSession();
    },

    // ---- snapshot -----------------------------------------------------------------------------

    loadSessionSnapshot() {
        let raw = null;
        try {
            raw = readSessionSnapshot();
        } catch (e) {
            console.warn("[main] session snapshot unreadable:", e);
        }
        this.pendingResume = parseSnapshot(raw);
    },

    maybePersistSession(T) {
        if (!this.persistSession) return;
        if (T - this.lastSessionPersistAt < SNAPSHOT_INTERVAL_MS) return;
        this.lastSessionPersistAt = T;
        if (!isTimedState(this.currentState)) {
            this.clearPersistedSession();
            return;
        }
        const at = this.clockNow(T);
        const snapshot = {
            state: this.currentState,
            stateElapsedMs: at - this.stateStartTime,
            sessionElapsedMs: this.sessionPausedMs + (this.sessionActive ? at - this.sessionStartTime : 0),
            sessionActive: this.sessionActive,
            intentPromptShown: this.intentPromptShown,
            committedIntentText: this.committedIntentText,
            currentPomodoroNumber: this.currentPomodoroNumber,
            savedAt: this.host.wallNow(),
        };
        try {
            writeSessionSnapshot(JSON.stringify(snapshot));
        } catch (e) {
            console.warn("[main] session snapshot not written:", e);
        }
    },

    clearPersistedSession() {
        if (!this.persistSession) return;
        try {
            clearSessionSnapshot();
        } catch (e) {
            console.warn("[main] session snapshot not removed:", e);
        }
    },

    // The snapshot waits for a state of its base, for at most five minutes after it was saved.
    maybeResumeSession(state, T) {
        const snap = this.pendingResume;
        if (!snap) return;
        const age = this.host.wallNow() - snap.savedAt;
        if (age < 0 || age > SNAPSHOT_MAX_AGE_MS) {
            this.pendingResume = null;
            return;
        }
        if (!isTimedState(state) || !sameBase(state, snap.state)) return;
        this.stateStartTime = T - snap.stateElapsedMs;
        this.sessionPausedMs = snap.sessionElapsedMs;
        this.sessionStartTime = T;
        this.sessionActive = true;
        this.intentPromptShown = !!snap.intentPromptShown;
        this.committedIntentText = typeof snap.committedIntentText === "string" ? snap.committedIntentText : null;
        if (Number.isInteger(snap.currentPomodoroNumber)) this.currentPomodoroNumber = snap.currentPomodoroNumber;
        this.pendingResume = null;
    },
};

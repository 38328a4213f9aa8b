// The session snapshot: a page restarted within five minutes resumes its pomodoro. The pet
// page writes its running session to local storage every few seconds; a new page keeps the
// snapshot until the pet reaches a state of the same base, and takes over its clocks there.
// Only its age reads the wall clock.
import { isTimedState, sameBase } from "./pet-states.js";
import { clearSessionSnapshot, readSessionSnapshot, writeSessionSnapshot } from "../bridge/storage.js";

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

export class SessionSnapshot {
    /**
     * @param {object} pet the controller: its `host`, `currentState`, `clocks` and `cycle`
     * @param {boolean} persist whether this page keeps a snapshot at all
     */
    constructor(pet, persist) {
        this.pet = pet;
        this.persistSession = !!persist;
        this.pendingResume = null;
        this.lastSessionPersistAt = 0;
    }

    load() {
        let raw = null;
        try {
            raw = readSessionSnapshot();
        } catch (e) {
            console.warn("[main] session snapshot unreadable:", e);
        }
        this.pendingResume = parseSnapshot(raw);
    }

    maybePersist(T) {
        if (!this.persistSession) return;
        if (T - this.lastSessionPersistAt < SNAPSHOT_INTERVAL_MS) return;
        this.lastSessionPersistAt = T;
        const { clocks, cycle, currentState } = this.pet;
        if (!isTimedState(currentState)) {
            this.clear();
            return;
        }
        const at = clocks.clockNow(T);
        const snapshot = {
            state: currentState,
            stateElapsedMs: at - clocks.stateStartTime,
            sessionElapsedMs: clocks.sessionPausedMs + (clocks.sessionActive ? at - clocks.sessionStartTime : 0),
            sessionActive: clocks.sessionActive,
            intentPromptShown: cycle.intentPromptShown,
            committedIntentText: cycle.committedIntentText,
            currentPomodoroNumber: cycle.currentPomodoroNumber,
            savedAt: this.pet.host.wallNow(),
        };
        try {
            writeSessionSnapshot(JSON.stringify(snapshot));
        } catch (e) {
            console.warn("[main] session snapshot not written:", e);
        }
    }

    clear() {
        if (!this.persistSession) return;
        try {
            clearSessionSnapshot();
        } catch (e) {
            console.warn("[main] session snapshot not removed:", e);
        }
    }

    // The snapshot waits for a state of its base, for at most five minutes after it was saved.
    maybeResume(state, T) {
        const snap = this.pendingResume;
        if (!snap) return;
        const age = this.pet.host.wallNow() - snap.savedAt;
        if (age < 0 || age > SNAPSHOT_MAX_AGE_MS) {
            this.pendingResume = null;
            return;
        }
        if (!isTimedState(state) || !sameBase(state, snap.state)) return;
        const { clocks, cycle } = this.pet;
        clocks.stateStartTime = T - snap.stateElapsedMs;
        clocks.sessionPausedMs = snap.sessionElapsedMs;
        clocks.sessionStartTime = T;
        clocks.sessionActive = true;
        cycle.intentPromptShown = !!snap.intentPromptShown;
        cycle.committedIntentText = typeof snap.committedIntentText === "string" ? snap.committedIntentText : null;
        if (Number.isInteger(snap.currentPomodoroNumber)) cycle.currentPomodoroNumber = snap.currentPomodoroNumber;
        this.pendingResume = null;
    }
}

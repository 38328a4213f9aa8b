// What the pet does on its own as the clocks run: it tires of a drifting state, shows the
// overuse loop once a distracting category has held the user for five minutes (across short
// absences), and falls into flow after ten minutes of flow work.
import { isFlowState } from "./pet-states.js";

export const OVERUSE_GRACE_MS = 30_000;
const OVERUSE_TRIGGER_MS = 300_000;
const TIRED_SECS = 300;
export const FLOW_SECS = 600;

const TIRED_CAPABLE = Object.freeze(["browsing", "chatting", "work-chat"]);

// State -> its tired clip. Only browsing and the two chats have tired clips; the
// tired list can only narrow them.
export function tiredClipMap(tiredList) {
    const states = Array.isArray(tiredList) ? TIRED_CAPABLE.filter((s) => tiredList.includes(s)) : TIRED_CAPABLE;
    return new Map(states.map((s) => [s, `${s}-tired`]));
}

export class Reactions {
    /**
     * @param {object} pet the controller: its `video` (the clip player), `flowCategories`,
     *   `tiredCategories`, `clockNow()`, `isOnBreak` and `restartStateLoop()`
     */
    constructor(pet) {
        this.pet = pet;
        this.tiredTriggered = false;
        this.overuseActive = false;
        this.overuseStartTime = 0;
        this.overuseTriggered = false;
        this.overusePausedMs = 0;
        this.overuseDepartedAt = 0;
    }

    // The overuse loop stays on screen while the overuse lasts.
    get showsOveruse() {
        return this.overuseTriggered && this.overuseActive;
    }

    tiredClipFor(state) {
        return tiredClipMap(this.pet.tiredCategories).get(state) ?? null;
    }

    // The reactions due at T, `S` seconds into `state`.
    react(T, S, state) {
        const video = this.pet.video;
        if (
            this.overuseActive &&
            !this.overuseTriggered &&
            T - this.overuseStartTime + this.overusePausedMs >= OVERUSE_TRIGGER_MS
        ) {
            this.overuseTriggered = true;
            this.tiredTriggered = true;
            video.onOveruseTrigger();
        }
        const tiredClip = this.tiredClipFor(state);
        if (tiredClip && S >= TIRED_SECS && !this.tiredTriggered) {
            this.tiredTriggered = true;
            video.onTiredTrigger(state, tiredClip);
        }
        if (isFlowState(state, this.pet.flowCategories) && S >= FLOW_SECS && !video.isFlowActive) {
            video.onFlowTrigger(state);
        }
    }

    setOveruseActive(flag) {
        const active = !!flag;
        if (active === this.overuseActive) return;
        const T = this.pet.clockNow();
        if (active) {
            if (this.overuseDepartedAt > 0 && T - this.overuseDepartedAt <= OVERUSE_GRACE_MS) {
                // Back within the grace: the earlier time counts on.
                this.overuseStartTime = T;
                this.overuseTriggered = this.overusePausedMs >= OVERUSE_TRIGGER_MS;
                if (this.overuseTriggered) this.pet.video.onOveruseTrigger();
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
            if (!this.pet.isOnBreak) this.pet.restartStateLoop();
        }
    }

    resetOveruse() {
        if (this.overuseTriggered) this.pet.restartStateLoop();
        this.overuseActive = false;
        this.overuseStartTime = 0;
        this.overuseTriggered = false;
        this.overusePausedMs = 0;
        this.overuseDepartedAt = 0;
        this.tiredTriggered = false;
    }

    // Moves every instant the reactions hold by `span` (a freeze's).
    shift(span) {
        this.overuseStartTime += span;
        if (this.overuseDepartedAt > 0) this.overuseDepartedAt += span;
    }

    // After the computer slept: the pet is no longer tired, and a running overuse counts afresh.
    restartAfterSleep(T) {
        this.tiredTriggered = false;
        if (this.overuseActive) {
            this.overuseStartTime = T;
            this.overusePausedMs = 0;
        }
    }
}

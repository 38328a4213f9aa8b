// The pet's pomodoro and break cycle, the intent prompt that asks what a block of
// work is for, and the recovery watch that celebrates a return to focused work.
// PetController (pet-controller.js) holds one and drives it from its turns and its
// state changes.
import { baseState, isFlowState, isTimedState } from "./pet-states.js";

export const POMODORO_SECS = 1500;
export const INTENT_PROMPT_SECS = 300;
export const BREAK_SECS = 300;
const BREAK_THIRD_SECS = 100;
const CELEBRATION_MS = 10_000;
const STREAK_MS = Object.freeze({ momentum: 120_000, answered: 60_000 });

export const BREAK_CLIPS = Object.freeze(["break-stretching", "break-pace", "break-water"]);

// States that count as drifting even when the tired list does not name them.
const DRIFT_STATES = Object.freeze(["browsing", "chatting", "work-chat", "social", "entertainment"]);

export const INTENT_TEXTS = Object.freeze({
    focus: Object.freeze([
        "5 mins in! What are you working on? ✨",
        "Nice, you're rolling. What's the goal? 🎯",
        "Locked in! What are you tackling? 💪",
        "Quick check: what's this block for? 🌱",
        "You got this. What's the task? 🔥",
    ]),
    distract: Object.freeze([
        "5 min in — quick break, or got pulled in? 🌴",
        "Hey, breather or distraction? 👀",
        "Intentional pause, or wandering? 🤔",
        "Just checking — break time, or sidetracked? ☁️",
    ]),
});

export const CELEBRATION_TEXTS = Object.freeze({
    momentum: Object.freeze([
        "There you go — settled back in 🌱",
        "Nice, you found your way back 💛",
        "Back in the groove. Stay with it 🍃",
    ]),
    answered: Object.freeze(["Good job getting back on track! 🎉"]),
});

function pick(list, random) {
    const i = Math.min(list.length - 1, Math.floor(random() * list.length));
    return list[i];
}

// "focus" or "distract": whether the prompt asks what the work is, or whether the user drifted.
export function intentPromptKind(state, flowList, tiredList) {
    if (isFlowState(state, flowList)) return "focus";
    const base = baseState(state);
    if ((Array.isArray(tiredList) && tiredList.includes(base)) || DRIFT_STATES.includes(base)) return "distract";
    return "focus";
}

// The break clip for `secs` into a break after `pomodoroCount` earlier pomodoros today: each
// third of the break has its clip, and each break starts one clip further along.
export function breakClipFor(pomodoroCount, secs) {
    const third = Math.min(Math.floor(secs / BREAK_THIRD_SECS), 2);
    return BREAK_CLIPS[(third + (pomodoroCount % 3)) % 3];
}

// The wall-clock instant at which the local day of `ms` ends.
function localDayEnd(ms) {
    const d = new Date(ms);
    return new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1).getTime();
}

export class PomodoroCycle {
    /**
     * @param {object} pet the controller: its `host`, `video`, `clocks`, `gate`,
     *   `snapshot`, `currentState`, `flowCategories` and `tiredCategories`, and what it does for
     *   the others (`callCommand`, `clockNow`, `wake`, `readyVideo`, `showSpeechBubble`)
     */
    constructor(pet) {
        this.pet = pet;

        // pomodoro and break
        this.isOnBreak = false;
        this.breakStartTime = 0;
        this.breakAnimIndex = 0;
        this.pomodoroCount = 0;
        this.pomodoroDayEnd = 0;
        this.currentPomodoroNumber = 0;
        this.preBreakState = "idle";

        // intent
        this.intentPromptShown = false;
        this.onIntentPrompt = null;
        this.intentBubbleText = null;
        this.committedIntentText = null;

        // recovery
        this.recoveryMode = null;
        this.recoveryStreakStartedAt = null;
    }

    // Pomodoro numbers start over with each local day and stay above every number the day
    // already holds (the backend answers the highest one written), so that the Stats tab pairs
    // each intent with its own pomodoro.
    readPomodoroCount() {
        const dayEnd = localDayEnd(this.pet.host.wallNow());
        this.pomodoroDayEnd = dayEnd;
        this.pet.callCommand("get_todays_pomodoro_count").then((highest) => {
            if (this.pomodoroDayEnd !== dayEnd || !Number.isInteger(highest) || highest < 0) return;
            this.pomodoroCount = Math.max(this.pomodoroCount, highest);
        });
    }

    // A break that runs past midnight finishes under its day's numbers; the new day's count is
    // read after it.
    followLocalDay() {
        if (this.isOnBreak || this.pet.host.wallNow() < this.pomodoroDayEnd) return;
        this.pomodoroCount = 0;
        this.readPomodoroCount();
    }

    // The cycle's part of a turn, painted or not: answers whether a break began.
    advanceCycle(T) {
        this.followLocalDay();
        const timed = isTimedState(this.pet.currentState);
        const P = this.pet.clocks.getPomodoroDurationSecs(T);
        if (timed && P >= POMODORO_SECS) {
            this.startBreak(T);
            return true;
        }
        if (!this.intentPromptShown && timed && P >= INTENT_PROMPT_SECS) this.fireIntentPrompt(T);
        this.checkRecoveryWatch(T);
        return false;
    }

    breakEndTime() {
        return this.breakStartTime + BREAK_SECS * 1000;
    }

    // The pomodoro ends at its own end, however late a turn sees it (a hidden pet's timers may
    // run late): it is recorded with its full length and the break starts there.
    startBreak(T) {
        const pet = this.pet;
        const clocks = pet.clocks;
        const end = T - Math.max(0, clocks.getPomodoroDurationSecs(T) - POMODORO_SECS) * 1000;
        this.isOnBreak = true;
        this.intentBubbleText = null;
        this.committedIntentText = null;
        this.clearRecoveryWatch();
        pet.snapshot.clear();
        this.breakStartTime = end;
        this.preBreakState = pet.currentState;

        const durationSecs = Math.round(clocks.getPomodoroDurationSecs(end));
        const startTs = new Date(pet.host.wallNow() - (T - end) - durationSecs * 1000).toISOString();
        this.currentPomodoroNumber = this.pomodoroCount + 1;
        pet.callCommand("record_pomodoro", {
            startTs,
            durationSecs,
            primaryState: pet.currentState,
            pomodoroNumber: this.currentPomodoroNumber,
            focusMode: clocks.focusConfig.mode,
        });
        pet.callCommand("record_break_start", {
            pomodoroNumber: this.currentPomodoroNumber,
            preBreakState: pet.currentState,
        });
        this.breakAnimIndex = 0;
        // A state reached without a state change (an intro, a resumed session) never had them.
        pet.video.preloadBreak(pet.currentState, BREAK_CLIPS);
        pet.video.onBreakStart(pet.currentState, breakClipFor(this.pomodoroCount, 0));
    }

    tickBreak(T) {
        const pet = this.pet;
        const secs = (T - this.breakStartTime) / 1000;
        const left = Math.max(0, BREAK_SECS - secs);
        if (left === 0) {
            this.endBreak(this.breakEndTime());
            return;
        }
        const third = Math.min(Math.floor(secs / BREAK_THIRD_SECS), 2);
        if (third !== this.breakAnimIndex) {
            this.breakAnimIndex = third;
            pet.video.onBreakCycle(breakClipFor(this.pomodoroCount, secs));
        }
        pet.video.keepBreakLoop(breakClipFor(this.pomodoroCount, secs), this.preBreakState);
        // The countdown is drawn even while no clip has a picture: the break runs on regardless.
        const active = pet.readyVideo();
        const sig = `${Math.floor(left)}|break`;
        if (active ? !pet.gate.needsPaint(active, sig) : sig === pet.gate.lastOverlaySig) return;
        const S = pet.clocks.getStateDurationSecs(T);
        const state = pet.currentState;
        const frames = pet.gate.totalFrames;
        const overlay = (r) => r.drawOverlays(S, state, frames, true, left);
        pet.gate.paint(active, sig, overlay);
    }

    // After the break's time, when a pause begins, or on a wake from sleep during the break.
    endBreak(T) {
        const pet = this.pet;
        pet.callCommand("record_break_end", {
            pomodoroNumber: this.currentPomodoroNumber,
            durationSecs: Math.round((T - this.breakStartTime) / 1000),
        });
        this.isOnBreak = false;
        this.pomodoroCount += 1;
        pet.video.stop();
        // The state reported last during the break comes back with fresh clocks and no transition.
        pet.currentState = this.preBreakState;
        pet.clocks.stateStartTime = T;
        pet.clocks.resetSession(T);
        if (isTimedState(pet.currentState)) pet.clocks.startSession(T);
        pet.video.preload(pet.currentState, pet.flowCategories);
    }

    // Moves every instant the cycle holds by `span` (a freeze's).
    shift(span) {
        this.breakStartTime += span;
        if (this.recoveryStreakStartedAt !== null) this.recoveryStreakStartedAt += span;
    }

    // ---- intent -------------------------------------------------------------------------------

    fireIntentPrompt(T) {
        const pet = this.pet;
        this.intentPromptShown = true;
        const state = pet.currentState;
        const kind = intentPromptKind(state, pet.flowCategories, pet.tiredCategories);
        this.intentBubbleText = pick(INTENT_TEXTS[kind], pet.host.random);
        if (this.onIntentPrompt) {
            try {
                this.onIntentPrompt(this.pomodoroCount + 1, Math.round(pet.clocks.getPomodoroDurationSecs(T)), state, kind);
            } catch (e) {
                console.error("[main] intent prompt callback failed:", e);
            }
        }
        if (kind === "distract") this.beginRecoveryWatch("momentum", T);
    }

    // A new session asks again and shows no intent of the one before.
    forgetIntent() {
        this.intentPromptShown = false;
        this.intentBubbleText = null;
        this.committedIntentText = null;
    }

    setIntentPromptCallback(callback) {
        this.onIntentPrompt = callback;
    }

    isIntentPromptActive() {
        return this.intentBubbleText !== null;
    }

    // The user went to answer the prompt: a "momentum" watch has done its job.
    clearIntentBubble() {
        this.intentBubbleText = null;
        if (this.recoveryMode === "momentum") this.clearRecoveryWatch();
    }

    setCommittedIntent(text) {
        this.committedIntentText = text;
        this.pet.wake();
    }

    // ---- recovery -----------------------------------------------------------------------------

    // The user said they got pulled in: celebrate once they settle into flow.
    enterRecoveryWatch() {
        this.beginRecoveryWatch("answered", this.pet.clockNow());
    }

    beginRecoveryWatch(mode, T) {
        this.recoveryMode = mode;
        this.recoveryStreakStartedAt = isFlowState(this.pet.currentState, this.pet.flowCategories) ? T : null;
    }

    clearRecoveryWatch() {
        this.recoveryMode = null;
        this.recoveryStreakStartedAt = null;
    }

    updateRecoveryStreak(old, next, T) {
        if (this.recoveryMode === null) return;
        const oldFlow = isFlowState(old, this.pet.flowCategories);
        const nextFlow = isFlowState(next, this.pet.flowCategories);
        if (nextFlow && !oldFlow) this.recoveryStreakStartedAt = T;
        else if (oldFlow && !nextFlow) this.recoveryStreakStartedAt = null;
    }

    checkRecoveryWatch(T) {
        if (this.recoveryMode === null || this.recoveryStreakStartedAt === null) return;
        if (!isFlowState(this.pet.currentState, this.pet.flowCategories)) return;
        if (T - this.recoveryStreakStartedAt >= STREAK_MS[this.recoveryMode]) this.triggerRecoveryCelebration(T);
    }

    // A fresh pomodoro begins at the moment of the celebration.
    triggerRecoveryCelebration(T) {
        const pet = this.pet;
        const mode = this.recoveryMode;
        this.clearRecoveryWatch();
        pet.clocks.restartSession(T, pet.currentState);
        pet.clocks.stateStartTime = T;
        pet.showSpeechBubble(pick(CELEBRATION_TEXTS[mode], pet.host.random), CELEBRATION_MS);
    }
}

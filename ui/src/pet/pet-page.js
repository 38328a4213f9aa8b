// The pet window "main": the one controller on the canvas, the hatching or the
// hello intro at start, the backend's and the other windows' events relayed to
// the controller, the goal check, the reflection card after awareness nudges,
// dragging and clicking the pet, click-through and the update progress bar.
// It reads the configuration but never writes it.
import { currentWindow, invoke, listen } from "../bridge/platform.js";
import { PetController } from "./pet-controller.js";
import { PetRenderer } from "./canvas-renderer.js";
import { WindowShaper } from "./window-shape.js";
import { PictureRenewer } from "./window-picture.js";
import { getAnimal, initAssetPaths, isFirstRun, reloadAnimal } from "../shared/pet-identity.js";
import { isOnboardingCompleted } from "../shared/onboarding-flag.js";
import { openUIWindow } from "../bridge/window-opener.js";
import { el } from "../shared/dom.js";
import { fetchGoalSnapshot } from "../shared/goal-snapshot.js";
import { baselineLabels } from "../shared/goal-compare.js";
import { localDateKey } from "../shared/stats-day-data.js";
import { ONCE_A_DAY_KINDS, distractionLabel, goalNudgeFor, momentNudgeFor } from "./goal-nudges.js";

const TAG = "[main]";
const HATCH_DELAY_MS = 500;
const REFLECTION_DELAY_MS = 12_000;
const REFLECTIONS_PER_DAY = 3;
const NUDGE_BUBBLE_MS = 12_000;
const FIRST_GOAL_CHECK_MS = 30_000;
const GOAL_CHECK_EVERY_MS = 180_000;
const GOAL_CHECK_AFTER_CHANGE_MS = 1_500;
const DRAG_THRESHOLD_PX = 4;

// The page of this window, once started (tests reach the controller through it).
let activePage = null;

export function petPage() {
    return activePage;
}

// What the pet says while tracking is paused; `untilSecs` is Unix seconds, or
// null for a pause until resumed.
export function pauseText(untilSecs, locale = undefined) {
    if (untilSecs === null || untilSecs === undefined) return "Sleeping… 💤";
    const time = new Date(untilSecs * 1000).toLocaleTimeString(locale, { hour: "numeric", minute: "2-digit" });
    return `Sleeping 💤 back at ${time}`;
}

function ignoreFailure(promise) {
    return promise.catch(() => null);
}

export async function startPetPage() {
    const canvas = document.getElementById("pet-canvas");
    if (!canvas) throw new Error("Canvas not found");
    const controller = new PetController(canvas, { persistSession: true });
    const shaper = new WindowShaper(canvas, { renderer: (layer) => new PetRenderer(layer) });
    const renewer = new PictureRenewer();
    controller.afterPaint = (parts) => {
        shaper.renew(parts);
        renewer.painted();
    };
    const page = new PetPage(canvas, controller);
    activePage = page;
    await page.start();
    return page;
}

class PetPage {
    constructor(canvas, controller) {
        this.canvas = canvas;
        this.controller = controller;
        this.window = currentWindow();
        this.pendingIntentPrompt = null;
        this.reflections = { day: null, count: 0 };
        this.nudge = {
            day: localDateKey(Date.now()),
            lastNudgeAt: null,
            firedKinds: [],
            lastMorningDate: null,
            lastEveningDate: null,
        };
        this.goalTimers = [];
        this.goalCheckRunning = false;
        this.drag = null;
    }

    async start() {
        const controller = this.controller;
        const firstRun = isFirstRun();
        const onboardingToCome = !isOnboardingCompleted();
        if (firstRun) {
            // Onboarding chooses the animal; with onboarding done earlier and the animal
            // lost, the Pet tab of Preferences does.
            controller.preloadHatching();
            controller.start();
            setTimeout(() => {
                controller.playHatching(() => {
                    if (onboardingToCome) openUIWindow("onboarding");
                    else openUIWindow("preferences", "pet");
                });
            }, HATCH_DELAY_MS);
        } else {
            const state = await this.currentState();
            controller.playIntro(state ?? "idle");
            controller.start();
            // Onboarding closed before its end (from its title bar, after the animal was chosen)
            // comes back: its name, profile and goal steps are still to be offered.
            if (onboardingToCome) openUIWindow("onboarding");
        }
        // Onboarding enables the prompts itself when it finishes.
        if (!onboardingToCome) ignoreFailure(invoke("enable_permission_prompts"));

        await this.listenToEvents();
        this.attachDragHandlers();
    }

    async currentState() {
        try {
            return await invoke("get_current_state");
        } catch (e) {
            console.error(`${TAG} get_current_state failed:`, e);
            return null;
        }
    }

    async listenToEvents() {
        const controller = this.controller;
        const on = (event, handler) =>
            listen(event, ({ payload }) => {
                Promise.resolve()
                    .then(() => handler(payload ?? {}))
                    .catch((e) => console.error(`${TAG} ${event} handling failed:`, e));
            });

        await on("animation-state-changed", ({ state }) => controller.setState(state));
        await on("character-changed", () => this.onCharacterChanged());
        await this.applyPauseState();
        await on("tracking-paused", ({ until_secs }) => controller.enterPause(pauseText(until_secs)));
        await on("tracking-resumed", () => this.onTrackingResumed());
        await this.applyConfig();
        await on("focus-mode-changed", ({ mode }) => controller.setFocusMode(mode));
        await on("work-profile-changed", ({ flow_categories, tired_categories }) =>
            controller.setWorkProfile(flow_categories, tired_categories),
        );
        controller.setIntentPromptCallback((pomodoroNumber, elapsedSecs, state, kind) => {
            this.pendingIntentPrompt = { pomodoroNumber, elapsedSecs, state, kind };
        });
        await on("intent-saved", ({ text, kind }) => this.onIntentSaved(text, kind));
        await on("intent-closed", () => controller.unfreezeTimers());
        await on("awareness-nudge", (payload) => this.onAwarenessNudge(payload));
        await on("overuse-target-active", ({ active }) => controller.setOveruseActive(!!active));
        await on("overuse-config-changed", () => this.onOveruseConfigChanged());
        await this.startGoalChecks();
        await on("goal-config-changed", () => this.scheduleGoalCheck(GOAL_CHECK_AFTER_CHANGE_MS));
        await on("classify-site", ({ domain }) => openUIWindow("classify", domain));
        await listen("open-preferences", ({ payload }) => {
            console.log(`${TAG} open-preferences event, payload =`, JSON.stringify(payload));
            openUIWindow("preferences", payload?.tab || "pet");
        });
        await listen("update-progress", ({ payload }) => showUpdateProgress(payload));
        await on("update-progress-done", () => removeUpdateProgress());
        await on("toggle-click-through", () => this.toggleClickThrough());
    }

    // ---- character, pause and configuration --------------------------------------------

    async onCharacterChanged() {
        reloadAnimal();
        try {
            await initAssetPaths(getAnimal());
        } catch (e) {
            console.error(`${TAG} asset paths of the new animal failed:`, e);
            return;
        }
        await this.controller.changeCharacter(await this.currentState());
        if (!this.controller.isRunning()) this.controller.start();
    }

    async applyPauseState() {
        const pause = await ignoreFailure(invoke("get_pause_state"));
        if (pause?.paused) this.controller.enterPause(pauseText(pause.until_secs));
    }

    async onTrackingResumed() {
        if (!this.controller.pauseActive) return;
        this.controller.exitPause();
        const state = await this.currentState();
        if (state !== null) this.controller.setState(state, true);
    }

    async applyConfig() {
        const config = await ignoreFailure(invoke("get_config"));
        if (!config) return;
        if (config.focus_mode) this.controller.setFocusMode(config.focus_mode);
        if (config.flow_categories && config.tired_categories) {
            this.controller.setWorkProfile(config.flow_categories, config.tired_categories);
        }
        if (config.overuse_target) this.controller.preloadOveruse();
    }

    async onOveruseConfigChanged() {
        this.controller.resetOveruse();
        const config = await ignoreFailure(invoke("get_config"));
        if (config?.overuse_target) this.controller.preloadOveruse();
    }

    onIntentSaved(text, kind) {
        const intent = String(text ?? "").trim();
        if (!intent) return;
        this.controller.setCommittedIntent(intent);
        if (kind === "distracted") this.controller.enterRecoveryWatch();
    }

    // ---- awareness nudge and reflection card -------------------------------------------

    onAwarenessNudge({ label, duration_mins, pattern }) {
        this.controller.showSpeechBubble(`${duration_mins}m on ${label} — still on track?`);
        if (this.reflectionsToday() >= REFLECTIONS_PER_DAY) return;
        setTimeout(() => {
            if (this.reflectionsToday() >= REFLECTIONS_PER_DAY) return;
            this.reflections.count += 1;
            this.showReflectionCard(label, duration_mins, pattern);
        }, REFLECTION_DELAY_MS);
    }

    reflectionsToday() {
        const today = localDateKey(Date.now());
        if (this.reflections.day !== today) this.reflections = { day: today, count: 0 };
        return this.reflections.count;
    }

    showReflectionCard(label, durationMins, pattern) {
        // One card at a time: a newer nudge's card takes the place of an unanswered one.
        document.getElementById("reflection-prompt")?.remove();
        const answer = (rating) => {
            card.remove();
            invoke("record_reflection", {
                pattern,
                category: pattern,
                durationSecs: durationMins * 60,
                rating,
            }).catch((e) => console.error("Failed to record reflection:", e));
        };
        const button = (className, text, rating) => {
            const b = el("button", { className, text, attrs: { type: "button" }, dataset: { rating } });
            b.addEventListener("click", () => answer(rating));
            return b;
        };
        const card = el("div", { id: "reflection-prompt" }, [
            el("div", { className: "classify-card" }, [
                el("div", { className: "classify-prompt", text: `You've been on ${label} for ${durationMins} minutes` }),
                el("div", { className: "classify-domain", text: "Was this time productive?" }),
                el("div", { className: "classify-grid reflection-grid" }, [
                    button("classify-btn reflection-btn", "Productive", "productive"),
                    button("classify-btn reflection-btn", "Not really", "not-really"),
                ]),
                button("classify-skip", "Dismiss", "dismissed"),
            ]),
        ]);
        document.body.append(card);
    }

    // ---- goal check ----------------------------------------------------------------------

    async startGoalChecks() {
        const stored = await ignoreFailure(invoke("get_goal_moment_state"));
        if (stored) {
            this.nudge.lastMorningDate = stored.last_morning_date ?? null;
            this.nudge.lastEveningDate = stored.last_evening_date ?? null;
            this.nudge.lastNudgeAt = stored.last_nudge_at ?? null;
            if (stored.nudge_day === this.nudge.day && Array.isArray(stored.fired_kinds)) {
                this.nudge.firedKinds = [...stored.fired_kinds];
            }
        }
        this.goalTimers.push(
            setTimeout(() => {
                this.runGoalCheck();
                this.goalTimers.push(setInterval(() => this.runGoalCheck(), GOAL_CHECK_EVERY_MS));
            }, FIRST_GOAL_CHECK_MS),
        );
        window.addEventListener("pagehide", () => this.stopGoalChecks(), { once: true });
    }

    stopGoalChecks() {
        for (const timer of this.goalTimers) {
            clearTimeout(timer);
            clearInterval(timer);
        }
        this.goalTimers = [];
    }

    scheduleGoalCheck(delayMs) {
        const timer = setTimeout(() => {
            this.goalTimers = this.goalTimers.filter((t) => t !== timer);
            this.runGoalCheck();
        }, delayMs);
        this.goalTimers.push(timer);
    }

    // Checks never overlap: one that waits on the backend would otherwise let the
    // next one show the same nudge again.
    async runGoalCheck() {
        if (this.goalCheckRunning) return;
        this.goalCheckRunning = true;
        try {
            await this.goalCheck();
        } catch (e) {
            console.error(`${TAG} goal check failed:`, e);
        } finally {
            this.goalCheckRunning = false;
        }
    }

    async goalCheck() {
        const controller = this.controller;
        if (controller.pauseActive || controller.isIntentPromptActive()) return;
        const nudge = this.nudge;
        const today = localDateKey(Date.now());
        if (today !== nudge.day) {
            nudge.day = today;
            nudge.firedKinds = [];
        }
        const snapshot = await fetchGoalSnapshot(today);
        if (!snapshot || !snapshot.is_today) return;

        const hour = new Date().getHours();
        let streak = 0;
        if (hour >= 18 && nudge.lastEveningDate !== today && snapshot.current?.focus_secs > 0) {
            const answer = await ignoreFailure(invoke("goal_focus_streak"));
            streak = Number.isFinite(answer) ? answer : 0;
        }

        const moments = { lastMorningDate: nudge.lastMorningDate, lastEveningDate: nudge.lastEveningDate };
        const moment = momentNudgeFor(snapshot, moments, today, hour, streak);
        if (moment) {
            controller.showSpeechBubble(moment.text, NUDGE_BUBBLE_MS);
            nudge.lastNudgeAt = Date.now();
            if (moment.kind === "morning") nudge.lastMorningDate = today;
            else nudge.lastEveningDate = today;
            ignoreFailure(invoke("mark_goal_moment", { kind: moment.kind, date: today }));
            this.saveNudgeState();
            return;
        }

        const labels = { distraction: distractionLabel(snapshot.goal), ...baselineLabels(today, true) };
        const found = goalNudgeFor(snapshot, nudge, Date.now(), labels);
        if (!found) return;
        controller.showSpeechBubble(found.text, NUDGE_BUBBLE_MS);
        nudge.lastNudgeAt = Date.now();
        if (ONCE_A_DAY_KINDS.includes(found.kind) && !nudge.firedKinds.includes(found.kind)) {
            nudge.firedKinds.push(found.kind);
        }
        this.saveNudgeState();
    }

    saveNudgeState() {
        const { day, lastNudgeAt, firedKinds } = this.nudge;
        ignoreFailure(
            invoke("set_goal_nudge_state", { args: { day, lastNudgeAt: lastNudgeAt ?? 0, firedKinds: [...firedKinds] } }),
        );
    }

    // ---- dragging and clicking the pet ---------------------------------------------------

    attachDragHandlers() {
        const canvas = this.canvas;
        canvas.style.cursor = "grab";
        canvas.addEventListener("pointerdown", (e) => this.onPointerDown(e));
        canvas.addEventListener("pointermove", (e) => this.onPointerMove(e));
        canvas.addEventListener("pointerup", (e) => this.onPointerUp(e));
        canvas.addEventListener("pointercancel", (e) => this.onPointerUp(e));
    }

    onPointerDown(e) {
        if (e.button !== 0) return;
        try {
            this.canvas.setPointerCapture(e.pointerId);
        } catch {
            // A pointer that is already gone cannot be captured; the drag still works inside the window.
        }
        this.canvas.style.cursor = "grabbing";
        this.controller.startDragging();
        const press = { screenX: e.screenX, screenY: e.screenY };
        const drag = { press, origin: null, moved: false };
        this.drag = drag;
        const ratio = window.devicePixelRatio || 1;
        this.window
            .outerPosition()
            .then((pos) => {
                if (this.drag === drag) drag.origin = { x: pos.x / ratio, y: pos.y / ratio };
            })
            .catch((err) => console.error(`${TAG} window position unknown:`, err));
    }

    onPointerMove(e) {
        const drag = this.drag;
        if (!drag) return;
        const dx = e.screenX - drag.press.screenX;
        const dy = e.screenY - drag.press.screenY;
        if (!drag.moved && (Math.abs(dx) > DRAG_THRESHOLD_PX || Math.abs(dy) > DRAG_THRESHOLD_PX)) drag.moved = true;
        if (!drag.moved || !drag.origin) return;
        this.window
            .setPosition({ x: drag.origin.x + dx, y: drag.origin.y + dy })
            .catch((err) => console.error(`${TAG} moving the window failed:`, err));
    }

    onPointerUp(e) {
        const drag = this.drag;
        if (!drag) return;
        try {
            this.canvas.releasePointerCapture(e.pointerId);
        } catch {
            // Already released (the pointer left or was cancelled).
        }
        this.drag = null;
        this.controller.stopDragging();
        this.canvas.style.cursor = "grab";
        if (!drag.moved) this.onPetClicked();
    }

    onPetClicked() {
        const prompt = this.pendingIntentPrompt;
        if (!prompt || !this.controller.isIntentPromptActive()) return;
        this.pendingIntentPrompt = null;
        this.controller.clearIntentBubble();
        this.controller.freezeTimers();
        const payload = [prompt.pomodoroNumber, prompt.elapsedSecs, prompt.state, prompt.kind].join(":");
        openUIWindow("intent", payload);
    }

    // ---- click-through -------------------------------------------------------------------

    toggleClickThrough() {
        const through = document.body.dataset.clickThrough !== "true";
        document.body.dataset.clickThrough = through ? "true" : "false";
        return this.window.setIgnoreCursorEvents(through);
    }
}

// ---- update overlay ------------------------------------------------------------------------

function showUpdateProgress(percent) {
    let overlay = document.getElementById("update-progress");
    if (!overlay) {
        overlay = el("div", { id: "update-progress" }, [
            el("div", { className: "update-label", text: "Updating..." }),
            el("div", { className: "update-bar-track" }, [el("div", { className: "update-bar-fill" })]),
            el("div", { className: "update-percent" }),
        ]);
        document.body.append(overlay);
    }
    const value = Number(percent);
    const shown = Number.isFinite(value) ? Math.max(0, Math.min(100, Math.trunc(value))) : 0;
    overlay.querySelector(".update-bar-fill").style.width = `${shown}%`;
    overlay.querySelector(".update-percent").textContent = `${shown}%`;
}

function removeUpdateProgress() {
    document.getElementById("update-progress")?.remove();
}

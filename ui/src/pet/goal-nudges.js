// The words the pet says about the day's goals: the morning and evening moments
// and the nudges when a goal is passed, nearly broken or slipping. Pure
// functions of the goal snapshot; the pet page decides when to ask.
import { compareToBaseline, switchesPerHour } from "../shared/goal-compare.js";

// Two goal nudges are never closer than this; moment nudges ignore it.
export const GOAL_NUDGE_SPACING_MS = 45 * 60 * 1000;
const DISTRACT_NEAR_SECS = 600;
const BEHIND_GAP_SECS = 600;

// The kinds that fire once a day; "behind-gently" may come again after the spacing.
export const ONCE_A_DAY_KINDS = Object.freeze(["all-met", "focus-passed", "distract-near"]);

const present = (value) => value !== null && value !== undefined;

export function formatNudgeDuration(secs) {
    const minutes = Math.floor(secs / 60 + 0.5);
    if (minutes < 60) return `${minutes}m`;
    const hours = Math.floor(minutes / 60);
    const rest = minutes % 60;
    return rest === 0 ? `${hours}h` : `${hours}h ${rest}m`;
}

// Which of the day's goals are set, and which of those today meets.
export function goalStatus(snapshot) {
    const goal = snapshot.goal ?? {};
    const current = snapshot.current ?? {};
    const focus = { set: present(goal.focus_target_secs) };
    focus.met = focus.set && current.focus_secs >= goal.focus_target_secs;
    const switches = { set: present(goal.max_switches_per_hr) };
    switches.met = switches.set && switchesPerHour(current) <= goal.max_switches_per_hr;
    const distraction = { set: present(goal.max_distracting_secs) };
    distraction.met = distraction.set && current.distracting_secs <= goal.max_distracting_secs;
    const all = [focus, switches, distraction];
    return {
        focus,
        switches,
        distraction,
        setCount: all.filter((g) => g.set).length,
        metCount: all.filter((g) => g.met).length,
    };
}

/**
 * The morning or evening word, or null.
 * @param {object} snapshot today's goal snapshot
 * @param {{lastMorningDate: string|null, lastEveningDate: string|null}} moments
 * @param {string} today local date "YYYY-MM-DD"
 * @param {number} hour local hour 0–23
 * @param {number} streak days of focus streak (0 when not asked)
 * @returns {{kind: "morning"|"evening", text: string}|null}
 */
export function momentNudgeFor(snapshot, moments, today, hour, streak) {
    const target = snapshot.goal?.focus_target_secs;
    if (hour >= 5 && hour < 11 && moments.lastMorningDate !== today) {
        const yesterday = snapshot.yesterday_full?.focus_secs;
        let text;
        if (present(target) && present(yesterday) && yesterday > 0) {
            text = `Morning! ☀️ Yesterday: ${formatNudgeDuration(yesterday)} focus. Let's aim for ${formatNudgeDuration(target)} today 🐊`;
        } else if (present(target)) {
            text = `Morning! ☀️ Let's aim for ${formatNudgeDuration(target)} of focus today 🐊`;
        } else {
            text = "Morning! ☀️ Let's make it a good one today 🐊";
        }
        return { kind: "morning", text };
    }
    if (hour >= 18 && moments.lastEveningDate !== today && snapshot.current?.focus_secs > 0) {
        const status = goalStatus(snapshot);
        if (status.setCount === 0) return null;
        const streakPart = streak > 1 ? ` — ${streak}-day focus streak` : "";
        return {
            kind: "evening",
            text: `That's a wrap 🌙 ${status.metCount}/${status.setCount} goals met today${streakPart}. Rest up. 🐊`,
        };
    }
    return null;
}

// The goal's one distracting category in words, else the general word.
export function distractionLabel(goal) {
    const categories = goal?.distracting_categories;
    if (Array.isArray(categories) && categories.length === 1) return String(categories[0]).replaceAll("-", " ");
    return "distractions";
}

/**
 * The goal nudge due now, or null.
 * @param {object} snapshot today's goal snapshot
 * @param {{lastNudgeAt: number|null, firedKinds: string[]}} nudgeState
 * @param {number} wallNow wall-clock ms
 * @param {{distraction: string, priorDay: string, lastWeek: string}} labels
 * @returns {{kind: string, text: string}|null}
 */
export function goalNudgeFor(snapshot, nudgeState, wallNow, labels) {
    if (present(nudgeState.lastNudgeAt) && wallNow - nudgeState.lastNudgeAt < GOAL_NUDGE_SPACING_MS) return null;
    const fired = new Set(nudgeState.firedKinds ?? []);
    const goal = snapshot.goal ?? {};
    const current = snapshot.current ?? {};
    const status = goalStatus(snapshot);
    const comparison = compareToBaseline(
        current.focus_secs,
        snapshot.yesterday?.focus_secs,
        snapshot.last_week?.focus_secs,
        true,
        formatNudgeDuration,
        labels,
    );

    if (!fired.has("all-met") && status.setCount >= 2 && status.focus.met && status.metCount === status.setCount) {
        return { kind: "all-met", text: "🎉 All your goals met today — proud of you! 🐊" };
    }
    if (!fired.has("focus-passed") && status.focus.met) {
        const suffix = comparison?.good ? ` ${comparison.text}` : "";
        return {
            kind: "focus-passed",
            text: `${formatNudgeDuration(current.focus_secs)} focus — you passed today's goal! 🐊${suffix}`,
        };
    }
    if (!fired.has("distract-near") && status.distraction.set && current.distracting_secs > 0) {
        const left = goal.max_distracting_secs - current.distracting_secs;
        if (left > 0 && left <= DISTRACT_NEAR_SECS) {
            return {
                kind: "distract-near",
                text: `${formatNudgeDuration(current.distracting_secs)} on ${labels.distraction} — ${formatNudgeDuration(left)} before your limit 🐊`,
            };
        }
    }
    if (
        status.focus.set &&
        !status.focus.met &&
        comparison &&
        !comparison.good &&
        Math.abs(current.focus_secs - comparison.prior) >= BEHIND_GAP_SECS
    ) {
        return {
            kind: "behind-gently",
            text: `A bit behind ${comparison.label} — a 25-min sprint catches you up. You've got this 🐊`,
        };
    }
    return null;
}

// The Goals tab of Preferences: the daily focus goal's three targets, the
// categories that count as distracting, and today's progress. Opening the tab
// turns the goal on; each change saves the goal alone, so what other tabs and
// windows stored meanwhile survives.
import { emit, invoke } from "../../bridge/platform.js";
import { escapeHtml } from "../../shared/escape-html.js";
import { categoriesWithCustom } from "../../shared/categories.js";
import { fetchGoalSnapshot } from "../../shared/goal-snapshot.js";
import { baselineLabels } from "../../shared/goal-compare.js";
import { formatDuration, formatRate, localDateKey } from "../../shared/stats-day-data.js";
import { renderGoalPreview } from "../stats/share-card.js";

export const GOAL_TARGETS = [
    {
        key: "focus",
        label: "Focus time — at least",
        field: "focus_target_secs",
        min: 1800,
        max: 28800,
        step: 900,
        readout: formatDuration,
        accent: "#a78bfa",
    },
    {
        key: "switches",
        label: "App switches — under",
        field: "max_switches_per_hr",
        min: 5,
        max: 120,
        step: 5,
        readout: formatRate,
        accent: "#c084fc",
    },
    {
        key: "distracting",
        label: "Distracting time — under",
        field: "max_distracting_secs",
        min: 300,
        max: 7200,
        step: 300,
        readout: formatDuration,
        accent: "#e8b460",
    },
];

export const FALLBACK_TARGETS = { focus_target_secs: 7200, max_switches_per_hr: 30, max_distracting_secs: 1800 };
const DEFAULT_DISTRACTING = ["social", "entertainment"];

const isSet = (value) => value !== null && value !== undefined;

/**
 * The goal turned on: each target the old goal has, else the suggestion's, else
 * the fallback, so every target ends up tracked.
 */
export function enabledGoal(old, suggestion) {
    const pick = (field) => old?.[field] ?? suggestion?.[field] ?? FALLBACK_TARGETS[field];
    return {
        enabled: true,
        focus_target_secs: pick("focus_target_secs"),
        max_switches_per_hr: pick("max_switches_per_hr"),
        max_distracting_secs: pick("max_distracting_secs"),
        distracting_categories: [...(old?.distracting_categories ?? DEFAULT_DISTRACTING)],
    };
}

/** Chooses or unchooses a distracting category; a newly chosen one goes last. */
export function toggleCategory(goal, id) {
    const chosen = Array.isArray(goal.distracting_categories) ? goal.distracting_categories : [];
    goal.distracting_categories = chosen.includes(id) ? chosen.filter((c) => c !== id) : [...chosen, id];
}

// The value each slider returns to when its target is tracked again; lasts as
// long as the Preferences page.
const remembered = { focus: 7200, switches: 30, distracting: 1800 };

/** Tracks an untracked target at its remembered value, or stops tracking it. */
export function toggleTarget(goal, target, rememberedValue) {
    if (isSet(goal[target.field])) delete goal[target.field];
    else goal[target.field] = rememberedValue;
}

const h = escapeHtml;

function targetBlock(goal, target) {
    const tracked = isSet(goal[target.field]);
    const value = tracked ? goal[target.field] : remembered[target.key];
    return (
        `<div class="goals-target${tracked ? "" : " off"}" style="--goal-accent:${target.accent}">` +
        `<div class="goals-target-head">` +
        `<button type="button" class="goals-target-label" data-goal-track="${target.key}" aria-pressed="${tracked}" ` +
        `title="Tap to ${tracked ? "stop tracking" : "track"} this"><span class="goals-target-dot"></span>${h(target.label)}</button>` +
        `<span class="goals-readout" data-readout="${target.key}">${h(tracked ? target.readout(value) : "off")}</span></div>` +
        `<input type="range" class="goals-range" data-goal-target="${target.key}" min="${target.min}" max="${target.max}" ` +
        `step="${target.step}" value="${value}"${tracked ? "" : " disabled"}></div>`
    );
}

function section(title, hint, body) {
    return (
        `<section class="settings-section"><h3>${h(title)}</h3>` +
        `${hint ? `<p class="settings-hint">${h(hint)}</p>` : ""}${body}</section>`
    );
}

function drawScroll(config, goal) {
    const chosen = goal.distracting_categories ?? [];
    const chips = categoriesWithCustom(config)
        .filter((c) => c.id !== "ignore")
        .map(
            (c) =>
                `<button type="button" class="goals-chip${chosen.includes(c.id) ? " on" : ""}" data-goal-cat="${h(c.id)}">` +
                `${h(c.label)}</button>`,
        )
        .join("");
    const note = chosen.length
        ? ""
        : `<p class="settings-empty goals-chip-note">Pick at least one category for the distraction limit to mean anything.</p>`;
    return (
        section(
            "Daily focus goal",
            "Your Gator cheers you toward these — comparing against the same point yesterday and the same weekday last week. " +
                "Turn any target off by tapping its name.",
            "",
        ) +
        section(
            "Targets",
            "Tap a target's name to turn it on or off. Set the bar where it feels like a stretch but not a fantasy.",
            GOAL_TARGETS.map((t) => targetBlock(goal, t)).join(""),
        ) +
        section(
            "What counts as distracting",
            "Time in these categories counts toward your distraction limit.",
            `<div class="goals-chips">${chips}</div>${note}`,
        ) +
        section("Today so far", "", `<div class="goals-preview" data-block="preview">Loading…</div>`)
    );
}

// Fills `container` once the configuration has been read and the goal turned
// on; fails (and so leaves the window's "Loading…") when it cannot be read.
export async function buildGoalsTab(container) {
    let config = await invoke("get_config");
    let goal = config.goal;

    async function save() {
        try {
            const stored = await invoke("get_config");
            stored.goal = goal;
            config = stored;
            await invoke("set_config", { newConfig: stored });
        } catch (e) {
            console.error("set_config failed:", e);
            return;
        }
        await emit("goal-config-changed", {}).catch((e) => console.error("[prefs] emit goal-config-changed failed:", e));
    }

    if (!goal?.enabled) {
        const suggestion = goal ? null : await invoke("suggest_goal_targets").catch(() => null);
        goal = enabledGoal(goal, suggestion);
        config.goal = goal;
        await save();
    }
    for (const target of GOAL_TARGETS) {
        if (isSet(goal[target.field])) remembered[target.key] = goal[target.field];
    }

    const content = document.createElement("div");
    content.className = "goals-content";
    container.replaceChildren(content);

    // Answers to an older request are dropped, so a slow snapshot never
    // overwrites a newer one.
    let previewNumber = 0;
    async function refreshPreview() {
        const number = ++previewNumber;
        if (!content.querySelector('[data-block="preview"]') || !goal.enabled) return;
        const today = localDateKey(new Date());
        const snapshot = await fetchGoalSnapshot(today);
        const block = content.querySelector('[data-block="preview"]');
        if (number !== previewNumber || !block) return;
        if (!snapshot) {
            block.innerHTML = `<p class="settings-empty">No goal data yet today.</p>`;
            return;
        }
        const rows = renderGoalPreview(snapshot, baselineLabels(today, snapshot.is_today));
        block.innerHTML = rows || `<p class="settings-empty">Toggle on a target above to see progress.</p>`;
    }

    // The preview waits for the save, so that it measures against the new goal.
    function redraw(saving = Promise.resolve()) {
        content.innerHTML = `<div class="goals-scroll">${drawScroll(config, goal)}</div>`;
        saving.then(refreshPreview);
    }

    const targetOf = (key) => GOAL_TARGETS.find((t) => t.key === key);

    content.addEventListener("input", (event) => {
        const target = targetOf(event.target.dataset?.goalTarget);
        if (!target) return;
        const value = Math.round(Number(event.target.value));
        remembered[target.key] = value;
        goal[target.field] = value;
        const readout = content.querySelector(`[data-readout="${target.key}"]`);
        if (readout) readout.textContent = target.readout(value);
    });
    content.addEventListener("change", (event) => {
        if (targetOf(event.target.dataset?.goalTarget)) save().then(refreshPreview);
    });
    content.addEventListener("click", (event) => {
        const track = event.target.closest("[data-goal-track]");
        if (track) {
            const target = targetOf(track.dataset.goalTrack);
            toggleTarget(goal, target, remembered[target.key]);
            redraw(save());
            return;
        }
        const chip = event.target.closest("[data-goal-cat]");
        if (chip) {
            toggleCategory(goal, chip.dataset.goalCat);
            redraw(save());
        }
    });

    redraw();
}

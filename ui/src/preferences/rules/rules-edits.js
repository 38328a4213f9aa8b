// The edits that the Rules tab makes to the user configuration, and how a save
// folds in what other windows stored meanwhile. Pure: the tab draws and saves,
// these functions only change the configuration objects they are given.
import { WORK_PROFILE_CATEGORIES, ruleDisplayName, slugifyLabel, uniqueCategoryId } from "../../shared/categories.js";

export const WORK_PROFILES = [
    {
        id: "builder",
        label: "Builder",
        description: "Flow from coding, writing, reading.",
        flow_categories: WORK_PROFILE_CATEGORIES.builder.flow,
        tired_categories: WORK_PROFILE_CATEGORIES.builder.tired,
    },
    {
        id: "planner",
        label: "Planner",
        description: "Flow from writing, reading, coding.",
        flow_categories: WORK_PROFILE_CATEGORIES.planner.flow,
        tired_categories: WORK_PROFILE_CATEGORIES.planner.tired,
    },
    {
        id: "communicator",
        label: "Communicator",
        description: "Flow from chat, writing, email.",
        flow_categories: WORK_PROFILE_CATEGORIES.communicator.flow,
        tired_categories: WORK_PROFILE_CATEGORIES.communicator.tired,
    },
];

export const FOCUS_MODES = [
    { id: "chill", label: "Chill", description: "Productive time counts. Generous switching." },
    { id: "normal", label: "Normal", description: "Productive time counts. Some switching." },
    { id: "focused", label: "Focused", description: "One activity. Brief breaks OK." },
    { id: "monk", label: "Monk", description: "One activity. Minimal breaks." },
];

export const AWARENESS_THRESHOLDS = [
    { secs: 300, label: "5 min" },
    { secs: 600, label: "10 min" },
    { secs: 900, label: "15 min" },
    { secs: 1800, label: "30 min" },
    { secs: 3600, label: "1 hour" },
];
export const DEFAULT_AWARENESS_SECS = 600;
export const MAX_AWARENESS_TARGETS = 5;

export const deepCopy = (value) => JSON.parse(JSON.stringify(value));

const list = (value) => (Array.isArray(value) ? value : []);

// Number of app and site rules that point at a category id.
export function rulesUsingCategory(config, id) {
    return [...list(config.app_rules), ...list(config.site_rules)].filter((r) => r.category === id).length;
}

// The usage badge of a custom category: "3 rules", "1 rule", or a dimmed "unused".
export function usageBadge(count) {
    if (count === 0) return { text: "unused", dim: true };
    return { text: `${count} rule${count === 1 ? "" : "s"}`, dim: false };
}

export function deleteCategoryMessage(count, label) {
    return (
        `${count} ${count === 1 ? "rule" : "rules"} reference "${label}". ` +
        "They'll fall back to idle until you reassign them. Delete anyway?"
    );
}

// Appends a custom category made from the label. Answers "empty" (nothing typed),
// "no-id" (every id derived from the label is taken) or "added".
export function addCustomCategory(config, label, base) {
    const trimmed = String(label ?? "").trim();
    if (!trimmed) return "empty";
    const id = uniqueCategoryId(slugifyLabel(trimmed), config);
    if (!id) return "no-id";
    if (!Array.isArray(config.custom_categories)) config.custom_categories = [];
    config.custom_categories.push({ id, label: trimmed, base });
    return "added";
}

// Appends an app or site rule as typed; answers whether anything was added.
export function addRule(config, kind, pattern, category) {
    const trimmed = String(pattern ?? "").trim();
    if (!trimmed) return false;
    const key = kind === "site" ? "site_rules" : "app_rules";
    if (!Array.isArray(config[key])) config[key] = [];
    config[key].push({ pattern: trimmed, category });
    return true;
}

export function applyWorkProfile(config, id) {
    const profile = WORK_PROFILES.find((p) => p.id === id);
    if (!profile) return false;
    config.work_profile = profile.id;
    config.flow_categories = [...profile.flow_categories];
    config.tired_categories = [...profile.tired_categories];
    return true;
}

// An awareness target; the label is kept only when the display name says more
// than the pattern itself.
export function awarenessTarget(pattern, thresholdSecs) {
    const trimmed = String(pattern ?? "").trim();
    if (!trimmed) return null;
    const target = { pattern: trimmed, threshold_secs: thresholdSecs };
    const name = ruleDisplayName(trimmed);
    if (name !== trimmed) target.label = name;
    return target;
}

// "⌛ 10 min", or whole minutes for a threshold set outside this tab ("⌛ 45m").
export function thresholdText(secs) {
    const known = AWARENESS_THRESHOLDS.find((t) => t.secs === secs);
    return `⌛ ${known ? known.label : `${Math.round(secs / 60)}m`}`;
}

export function deletedDaysBadge(count) {
    return `Deleted ${count} day${count === 1 ? "" : "s"} of history`;
}

// Before a save: the goal belongs to the Goals tab, so the stored one wins; site
// rules and custom categories that another window (the classify-site prompt)
// stored since the tab last read or saved are kept. What the snapshot already
// knew and the working copy lacks was deleted here, and stays deleted.
export function absorbStored(working, stored, snapshot) {
    working.goal = stored.goal ?? null;
    if (!snapshot) return working;

    const knownPatterns = new Set([...list(snapshot.site_rules), ...list(working.site_rules)].map((r) => r.pattern));
    const newRules = list(stored.site_rules).filter((r) => !knownPatterns.has(r.pattern));
    if (newRules.length) working.site_rules = [...list(working.site_rules), ...newRules.map(deepCopy)];

    const knownIds = new Set(
        [...list(snapshot.custom_categories), ...list(working.custom_categories)].map((c) => c.id),
    );
    const newCategories = list(stored.custom_categories).filter((c) => !knownIds.has(c.id));
    if (newCategories.length) {
        working.custom_categories = [...list(working.custom_categories), ...newCategories.map(deepCopy)];
    }
    return working;
}

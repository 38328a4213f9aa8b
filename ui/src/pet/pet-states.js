// How the pet's animation states relate: music variants and their base state,
// the states whose time counts (timed), and the states that can reach flow.
// Shared by the clip player, the renderer and the controller so that all three
// classify a state the same way.

const MUSIC_VARIANT_BASE = Object.freeze({
    "coding-music": "coding",
    "idle-music": "idle",
    "writing-music": "writing",
    "reading-music": "reading",
});

const UNTIMED_STATES = new Set(["idle", "idle-music", "sleeping", "music"]);

// Used while the configuration's flow list has not reached the page yet.
export const DEFAULT_FLOW_BASES = Object.freeze(["coding", "writing", "reading"]);

export function isMusicVariant(state) {
    return Object.hasOwn(MUSIC_VARIANT_BASE, state);
}

export function baseState(state) {
    return isMusicVariant(state) ? MUSIC_VARIANT_BASE[state] : state;
}

export function sameBase(a, b) {
    return baseState(a) === baseState(b);
}

export function isTimedState(state) {
    return !UNTIMED_STATES.has(state);
}

// A missing list (null or undefined) means "not known yet", not "no flow at all".
export function isFlowState(state, flowList) {
    const list = Array.isArray(flowList) ? flowList : DEFAULT_FLOW_BASES;
    return list.includes(baseState(state));
}

// What the intent prompt shows and records, worked out from the window's payload.
// Pure, so that the odd payloads a stale address can carry are covered by unit tests.

export const ENCOURAGEMENT = "Committing to an intention makes you 170% more likely to stay on task.";

// The answers of the distract kind, in the order they are shown.
export const DISTRACT_ANSWERS = Object.freeze([
    { answer: "break", className: "intent-distract-break", emoji: "🌴", label: "Intentional break", kind: "break", textPrefix: "Intentional break on " },
    { answer: "distracted", className: "intent-distract-pulled", emoji: "😅", label: "Got pulled in", kind: "distracted", textPrefix: "Got pulled into " },
]);

// Music is a layer over the activity, not the activity itself.
export function shownActivity(state) {
    return String(state ?? "").replace(/-music$/, "");
}

// Even the first seconds of a block read as one minute.
export function shownMinutes(elapsedSecs) {
    return `${Math.max(1, Math.round(elapsedSecs / 60))} min`;
}

// How far back the suggestion looks: the block so far, within 1 to 30 minutes.
export function lookBackMinutes(elapsedSecs) {
    return Math.min(30, Math.max(1, Math.ceil(elapsedSecs / 60)));
}

// "Snappy's suggestion"; a blank name reads as no name.
export function suggestionLabel(petName) {
    const name = String(petName ?? "").trim();
    return name ? `${name}'s suggestion` : "Pet's suggestion";
}

export function focusEyebrow(elapsedSecs, state) {
    return `${shownMinutes(elapsedSecs)} into a ${shownActivity(state)} block`;
}

export function distractEyebrow(elapsedSecs, state) {
    return `${shownMinutes(elapsedSecs)} on ${shownActivity(state)}`;
}

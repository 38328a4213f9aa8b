// Reading a window's arguments from its address. Pure, so that the odd inputs a
// hand-edited or stale address can carry are covered by unit tests.

const DEFAULT_INTENT_PAYLOAD = "0:0:idle:focus";

// The leading decimal digits of a field; 0 when there are none.
function leadingInt(field) {
    const digits = /^\d+/.exec(field ?? "");
    return digits ? Number.parseInt(digits[0], 10) : 0;
}

// "<pomodoroNumber>:<elapsedSecs>:<state>:<kind>", as the pet page builds it.
export function parseIntentPayload(payload) {
    const fields = (payload || DEFAULT_INTENT_PAYLOAD).split(":");
    return {
        pomodoroNumber: leadingInt(fields[0]),
        elapsedSecs: leadingInt(fields[1]),
        state: fields[2] || "idle",
        kind: fields[3] === "distract" ? "distract" : "focus",
    };
}

export function classifyDomain(params) {
    return params.get("domain") || "unknown";
}

// The tab a new Preferences window opens at: the one the opener left in local
// storage wins over the address, since a reused address may be stale.
export function preferencesTab(storedTab, urlTab) {
    return storedTab || urlTab || "pet";
}

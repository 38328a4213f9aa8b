// The pages' keys in the webview's local storage, which all windows share. Every
// read and write of a key goes through the module that owns it; this one owns the
// Preferences tab handoff and the session snapshot's raw text.
export const STORAGE_KEYS = Object.freeze({
    animal: "pondrik-animal",
    petName: "pondrik-pet-name",
    onboardingCompleted: "pondrik-onboarding-completed",
    sessionSnapshot: "pondrik-session-snapshot",
    prefsTab: "pondrik-prefs-tab",
});

// The tab a Preferences window about to be created should open at.
export function storePrefsTab(tab) {
    localStorage.setItem(STORAGE_KEYS.prefsTab, tab);
}

// Read once: the key is removed at once so that a later window opened without a
// tab does not reuse it.
export function takePrefsTab() {
    const tab = localStorage.getItem(STORAGE_KEYS.prefsTab);
    if (tab !== null) localStorage.removeItem(STORAGE_KEYS.prefsTab);
    return tab;
}

export function readSessionSnapshot() {
    return localStorage.getItem(STORAGE_KEYS.sessionSnapshot);
}

export function writeSessionSnapshot(text) {
    localStorage.setItem(STORAGE_KEYS.sessionSnapshot, text);
}

export function clearSessionSnapshot() {
    localStorage.removeItem(STORAGE_KEYS.sessionSnapshot);
}

import { STORAGE_KEYS } from "../bridge/storage.js";

export function isOnboardingCompleted() {
    return localStorage.getItem(STORAGE_KEYS.onboardingCompleted) === "true";
}

export function markOnboardingCompleted() {
    localStorage.setItem(STORAGE_KEYS.onboardingCompleted, "true");
}

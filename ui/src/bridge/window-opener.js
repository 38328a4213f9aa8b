// Opens, focuses or replaces the application's other windows by label.
import { getWindow, createWindow, emitTo } from "./platform.js";
import { windowLabel, windowAddress, windowOptions } from "./window-table.js";
import { storePrefsTab } from "./storage.js";

const CREATE_TIMEOUT_MS = 5000;

// Prompts carry their argument in the address, so an open one is replaced
// rather than focused.
const REPLACED_VIEWS = new Set(["classify", "intent"]);

// label -> the open operation started last for it. Opens of one label run one
// after the other, so two quick prompts never destroy and create the same window
// at the same time.
const pendingOpens = new Map();

export async function openUIWindow(view, payload) {
    const label = windowLabel(view);
    console.log(`[openUIWindow] view=${view} label=${label} payload=${payload}`);
    const previous = pendingOpens.get(label);
    const operation = (async () => {
        if (previous) await previous.catch(() => {});
        await openSteps(view, label, payload);
    })();
    pendingOpens.set(label, operation);
    try {
        await operation;
    } catch (e) {
        console.error(`[openUIWindow] open of ${label} failed:`, e);
    } finally {
        if (pendingOpens.get(label) === operation) pendingOpens.delete(label);
    }
}

async function openSteps(view, label, payload) {
    let existing = null;
    try {
        existing = await getWindow(label);
    } catch (e) {
        console.error(`[openUIWindow] look-up of ${label} failed:`, e);
    }
    if (existing) {
        if (!REPLACED_VIEWS.has(view)) {
            await focusExisting(existing, view, payload);
            return;
        }
        try {
            await existing.destroy();
        } catch (e) {
            console.error(`[openUIWindow] destroy of stale ${label} failed:`, e);
        }
    }

    if (view === "preferences" && payload) storePrefsTab(payload);
    const address = windowAddress(view, payload);
    console.log(`[openUIWindow] creating webview url=${address}`);
    await createAndWait(label, windowOptions(view, address));
}

async function focusExisting(win, view, payload) {
    try {
        await win.setFocus();
    } catch (e) {
        console.error(`[openUIWindow] focus of ${win.label} failed:`, e);
    }
    if (view === "preferences" && payload) {
        try {
            await emitTo(win.label, "switch-tab", { tab: payload });
        } catch (e) {
            console.error(`[openUIWindow] switch-tab to ${win.label} failed:`, e);
        }
    }
}

// Waits for the first of: created, refused, timed out. A window that is still
// being made after the time-out may appear later; the next open finds it.
async function createAndWait(label, options) {
    let creation;
    try {
        creation = createWindow(label, options);
    } catch (e) {
        console.error(`[openUIWindow] failed to construct WebviewWindow ${label}:`, e);
        return;
    }
    let timer;
    const timeout = new Promise((resolve) => {
        timer = setTimeout(() => resolve("timeout"), CREATE_TIMEOUT_MS);
    });
    try {
        const outcome = await Promise.race([creation.then(() => "created"), timeout]);
        if (outcome === "timeout") {
            console.warn(`[openUIWindow] timed out waiting for ${label} creation event`);
        }
    } catch (e) {
        console.error(`[openUIWindow] creating ${label} failed:`, e);
    } finally {
        clearTimeout(timer);
    }
}

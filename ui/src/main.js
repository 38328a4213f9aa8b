// The main module of every window: one page, index.html, routed by its `view`.
import { currentWindow, emit } from "./bridge/platform.js";
import { getAnimal, initAssetPaths } from "./shared/pet-identity.js";
import { takePrefsTab } from "./bridge/storage.js";
import { classifyDomain, parseIntentPayload, preferencesTab } from "./view-params.js";
import { initOnboarding } from "./onboarding/onboarding.js";
import { startPetPage } from "./pet/pet-page.js";

// The prompts need no clips or pictures, so they do not wait for the asset paths.
const VIEWS_WITHOUT_ASSETS = new Set(["intent", "classify"]);

// Destroying skips the page's unload handlers; closing is the fallback when the
// window refuses that.
async function destroyOrClose(failureText) {
    const win = currentWindow();
    try {
        await win.destroy();
    } catch (e) {
        console.error(failureText, e);
        await win.close();
    }
}

async function routePreferences(params) {
    document.body.classList.add("ui-mode");
    const storedTab = takePrefsTab();
    const urlTab = params.get("tab");
    const tab = preferencesTab(storedTab, urlTab);
    console.log(`[prefs] tabOverride = storedTab = ${storedTab} urlTab = ${urlTab} → tab = ${tab}`);
    const { initPreferences } = await import("./preferences/preferences.js");
    await initPreferences(tab, () =>
        destroyOrClose("Preferences window destroy failed, falling back to close:"),
    );
}

async function routeClassify(params) {
    document.body.classList.add("ui-mode");
    const { buildClassifySite } = await import("./classify/classify-site.js");
    await buildClassifySite(classifyDomain(params), () => currentWindow().close());
}

async function routeIntent(params) {
    document.body.classList.add("ui-mode");
    const { pomodoroNumber, elapsedSecs, state, kind } = parseIntentPayload(params.get("payload"));
    // The pet's clocks stand still while this window is open, so every way out, the title bar and
    // the window manager included, tells the pet page exactly once.
    let closing = null;
    const close = () =>
        (closing ??= (async () => {
            await emit("intent-closed").catch(() => {});
            await currentWindow().close();
        })());
    await currentWindow()
        .onCloseRequested(() => close())
        .catch((e) => console.error("[main] intent window close requests not heard:", e));
    const { buildIntentPrompt } = await import("./intent/intent-prompt.js");
    await buildIntentPrompt(pomodoroNumber, elapsedSecs, state, kind, close);
}

async function routeOnboarding() {
    document.body.classList.add("ui-mode", "onboarding-mode");
    await initAssetPaths(getAnimal());
    await initOnboarding(() => destroyOrClose("Onboarding window destroy failed, falling back to close:"));
}

async function route() {
    const params = new URLSearchParams(location.search);
    const view = params.get("view");
    console.log("[main] view =", view, "search =", location.search);
    if (!VIEWS_WITHOUT_ASSETS.has(view)) await initAssetPaths(getAnimal());
    switch (view) {
        case "preferences":
            return routePreferences(params);
        case "classify":
            return routeClassify(params);
        case "intent":
            return routeIntent(params);
        case "onboarding":
            return routeOnboarding();
        default:
            return startPetPage();
    }
}

route().catch((e) => console.error("[main] page start failed:", e));

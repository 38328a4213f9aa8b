// The Preferences window: a side bar of tabs beside the shown tab's content.
// Pet is built at once; Rules, Goals and Stats are modules loaded on demand
// that read from the backend first, so their builds finish later and a build
// that finishes after the user moved on is dropped.
import { listen } from "../bridge/platform.js";
import { buildCharacterPicker } from "./character-picker.js";
import { el } from "../shared/dom.js";

const TABS = [
    { id: "pet", label: "Pet" },
    { id: "rules", label: "Rules" },
    { id: "goals", label: "Goals" },
    { id: "stats", label: "Stats" },
];
const isTab = (id) => TABS.some((t) => t.id === id);

// Each tab module, loaded when its tab is first shown, exports one builder that fills the
// container it is given (or returns its own element) and may be asynchronous. A tab whose
// module fails to load shows a placeholder.
const TAB_BUILDERS = {
    rules: async () => (await import("./rules/rules-tab.js")).buildRulesTab,
    goals: async () => (await import("./goals/goals-tab.js")).buildGoalsTab,
    stats: async () => (await import("./stats/stats-tab.js")).buildStatsTab,
};

async function loadTabBuilder(id) {
    try {
        const builder = await TAB_BUILDERS[id]();
        return typeof builder === "function" ? builder : null;
    } catch (e) {
        console.error(`[prefs] tab module ${id} could not be loaded:`, e);
        return null;
    }
}

const placeholder = () => el("div", { className: "prefs-placeholder", text: "This tab is not available yet." });

// Resolves to the tab's element; rejects when the tab's own build fails.
async function buildTab(id) {
    if (id === "pet") return buildCharacterPicker();
    const builder = await loadTabBuilder(id);
    if (!builder) return placeholder();
    const container = el("div", { className: `prefs-tab-content prefs-tab-${id}` });
    const built = await builder(container);
    return built instanceof Node ? built : container;
}

export async function initPreferences(tab, close) {
    const content = el("div", { className: "prefs-content" });
    const sidebar = el(
        "nav",
        { className: "prefs-sidebar" },
        TABS.map((t) => el("button", { className: "prefs-tab", text: t.label, attrs: { type: "button", "data-tab": t.id } })),
    );
    const done = el("button", { className: "prefs-done", text: "Done", attrs: { type: "button" } });
    document.body.append(
        el("div", { id: "preferences-window" }, [
            el("header", { className: "prefs-header" }, [el("h1", { text: "Pondrik" }), done]),
            el("div", { className: "prefs-body" }, [sidebar, content]),
        ]),
    );

    let current = null;
    let lastSwitch = 0;
    // A failed build leaves "Loading…" and keeps its tab current, so choosing it
    // again does nothing until another tab has been chosen in between.
    const show = async (id) => {
        if (id === current) return;
        current = id;
        const switchNumber = ++lastSwitch;
        for (const button of sidebar.querySelectorAll(".prefs-tab")) {
            button.classList.toggle("active", button.dataset.tab === id);
        }
        content.replaceChildren(el("div", { className: "prefs-loading", text: "Loading…" }));
        let built;
        try {
            built = await buildTab(id);
        } catch (e) {
            console.error(`[prefs] building the ${id} tab failed:`, e);
            return;
        }
        if (switchNumber === lastSwitch && current === id) content.replaceChildren(built);
    };
    sidebar.addEventListener("click", (event) => {
        const button = event.target.closest(".prefs-tab");
        if (button) show(button.dataset.tab);
    });
    let unlisten = null;
    done.addEventListener("click", async () => {
        if (unlisten) unlisten();
        await close();
    });
    await show(isTab(tab) ? tab : "pet");

    try {
        unlisten = await listen("switch-tab", ({ payload }) => {
            if (isTab(payload?.tab)) show(payload.tab);
        });
    } catch (e) {
        console.error("Failed to register preferences tab switch listener:", e);
    }
}

// The Preferences window, loaded on demand. For now only its frame and the Pet
// tab (the character picker); the Rules, Goals and Stats tabs come later.
import { listen } from "./platform.js";
import { buildCharacterPicker } from "./character-picker.js";
import { el } from "./dom.js";

const TABS = [
    { id: "pet", label: "Pet" },
    { id: "rules", label: "Rules" },
    { id: "goals", label: "Goals" },
    { id: "stats", label: "Stats" },
];
const isTab = (id) => TABS.some((t) => t.id === id);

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
    const show = (id) => {
        if (id === current) return;
        current = id;
        for (const button of sidebar.querySelectorAll(".prefs-tab")) {
            button.classList.toggle("active", button.dataset.tab === id);
        }
        content.replaceChildren(id === "pet" ? buildCharacterPicker() : el("div", { className: "prefs-loading", text: "Loading…" }));
    };
    sidebar.addEventListener("click", (event) => {
        const button = event.target.closest(".prefs-tab");
        if (button) show(button.dataset.tab);
    });
    show(isTab(tab) ? tab : "pet");

    let unlisten = null;
    try {
        unlisten = await listen("switch-tab", ({ payload }) => {
            if (isTab(payload?.tab)) show(payload.tab);
        });
    } catch (e) {
        console.error("Failed to register preferences tab switch listener:", e);
    }
    done.addEventListener("click", async () => {
        if (unlisten) unlisten();
        await close();
    });
}

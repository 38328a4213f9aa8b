// The onboarding wizard. A placeholder until the wizard is built.
import { el } from "./dom.js";

export async function initOnboarding(finish) {
    let root = document.getElementById("onboarding-root");
    if (!root) {
        root = el("div", { id: "onboarding-root" });
        document.body.append(root);
    }
    const done = el("button", { className: "ob-btn-primary", text: "Get started", attrs: { type: "button" } });
    done.addEventListener("click", () => finish());
    root.replaceChildren(el("h1", { text: "Welcome to Pondrik" }), done);
}

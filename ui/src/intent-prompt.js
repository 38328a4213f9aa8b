// The intent prompt, loaded on demand. A placeholder until the prompt is built.
import { el } from "./dom.js";

export async function buildIntentPrompt(pomodoroNumber, elapsedSecs, state, kind, close) {
    const skip = el("button", { className: "classify-skip", id: "intent-skip", text: "Not now", attrs: { type: "button" } });
    skip.addEventListener("click", () => close());
    document.body.append(
        el("div", { id: "intent-prompt", dataset: { kind } }, [
            el("div", { className: "classify-card intent-card" }, [
                el("p", { className: "classify-prompt", text: "What are you working on?" }),
                skip,
            ]),
        ]),
    );
}

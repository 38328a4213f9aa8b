// The classify-site prompt, loaded on demand. A placeholder until the prompt is
// built: it shows which domain the window was opened for.
import { el } from "./dom.js";

export async function buildClassifySite(domain, close) {
    const skip = el("button", { className: "classify-skip", text: "Skip", attrs: { type: "button" } });
    skip.addEventListener("click", () => close());
    document.body.append(
        el("div", { id: "classify-site" }, [
            el("div", { className: "classify-card" }, [
                el("p", { className: "classify-prompt", text: "How should this site count?" }),
                el("p", { className: "classify-domain", text: domain }),
                skip,
            ]),
        ]),
    );
}

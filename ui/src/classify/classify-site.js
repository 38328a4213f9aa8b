// The classify-site prompt, loaded on demand: the user says what a site is for,
// with the model's guess marked, or makes a category of their own; the answer is
// saved as the site's rule. The domain, the labels and the model's answer reach
// the page as text only.
import { invoke } from "../bridge/platform.js";
import { el } from "../shared/dom.js";
import { CATEGORY_CATALOGUE, categoriesWithCustom, slugifyLabel, uniqueCategoryId } from "../shared/categories.js";
import { openUIWindow } from "../bridge/window-opener.js";
import { withSiteRule } from "../shared/site-rule.js";

const button = (options, children) => el("button", { ...options, attrs: { type: "button", ...options.attrs } }, children);

export async function buildClassifySite(domain, close) {
    // Offers and taken ids come from this copy; saving reads the configuration again.
    let config = null;
    try {
        config = await invoke("get_config");
    } catch (e) {
        console.error("Failed to load config for classify-site:", e);
    }

    const root = el("div", { id: "classify-site" });
    document.body.append(root);

    let view = "pick";
    let saving = false;
    let suggestion = null;

    // Only on the pick view, and only once per drawing.
    const markSuggestion = () => {
        if (view !== "pick" || !suggestion) return;
        const target = [...root.querySelectorAll(".classify-btn[data-category]")].find(
            (b) => b.dataset.category === suggestion,
        );
        if (!target || target.classList.contains("classify-btn-suggested")) return;
        target.classList.add("classify-btn-suggested");
        target.append(el("span", { className: "classify-suggested-badge", text: "Suggested" }));
    };

    // A failed save keeps the window, with the reason, so that the answer can be given again.
    const save = async (category, newCategory) => {
        saving = true;
        root.querySelector(".classify-error")?.remove();
        try {
            const current = await invoke("get_config");
            await invoke("set_config", { newConfig: withSiteRule(current, domain, category, newCategory) });
        } catch (e) {
            console.error("Failed to save site rule:", e);
            saving = false;
            const reason = String(e instanceof Error ? e.message : e);
            root.querySelector(".classify-card")?.append(
                el("p", { className: "classify-error", text: `Couldn't save your answer: ${reason}. Try again.`, attrs: { role: "alert" } }),
            );
            return;
        }
        close();
    };

    // Once saving has begun, the page takes no more clicks.
    const act = (handler) => (e) => {
        if (saving) return;
        handler(e);
    };

    const drawPick = () => {
        view = "pick";
        const grid = el("div", { className: "classify-grid" });
        for (const { id, label } of categoriesWithCustom(config)) {
            const b = button({ className: "classify-btn", text: label, dataset: { category: id } });
            b.addEventListener("click", act(() => save(id, null)));
            grid.append(b);
        }
        const fresh = button({ className: "classify-btn classify-btn-new", dataset: { action: "new" } }, [
            el("span", { className: "classify-btn-new-plus", text: "+" }),
            " New",
        ]);
        fresh.addEventListener("click", act(drawCreate));
        grid.append(fresh);

        const rules = button({ className: "classify-link", text: "Manage rules…", dataset: { action: "open-rules" } });
        rules.addEventListener("click", act(() => openUIWindow("preferences", "rules")));
        const skip = button({ className: "classify-skip", text: "Skip" });
        skip.addEventListener(
            "click",
            act(() => {
                saving = true;
                close();
            }),
        );

        root.replaceChildren(
            el("div", { className: "classify-card" }, [
                el("p", { className: "classify-domain", text: domain }),
                el("p", { className: "classify-prompt", text: "What are you doing on this site?" }),
                grid,
                el("div", { className: "classify-footer" }, [rules, skip]),
            ]),
        );
        markSuggestion();
    };

    const drawCreate = () => {
        view = "create";
        const input = el("input", {
            className: "classify-input",
            id: "new-cat-label",
            attrs: { type: "text", placeholder: 'Label (e.g. "Deep Work")', autocomplete: "off", maxlength: "40" },
        });
        const base = el(
            "select",
            { className: "classify-select", id: "new-cat-base" },
            CATEGORY_CATALOGUE.filter((c) => c.id !== "ignore").map(({ id, label }) =>
                el("option", { text: label, attrs: { value: id } }),
            ),
        );
        base.value = "coding";

        const create = () => {
            const label = input.value.trim();
            if (!label) {
                input.focus();
                return;
            }
            const id = uniqueCategoryId(slugifyLabel(label), config);
            if (!id) {
                input.focus();
                input.select();
                return;
            }
            save(id, { id, label, base: base.value });
        };

        const back = button({ className: "classify-skip", text: "Back", dataset: { action: "cancel" } });
        back.addEventListener("click", act(drawPick));
        const submit = button({
            className: "classify-btn classify-btn-primary",
            text: "Create & save",
            dataset: { action: "create" },
        });
        submit.addEventListener("click", act(create));
        input.addEventListener(
            "keydown",
            act((e) => {
                if (e.key === "Enter") {
                    e.preventDefault();
                    create();
                } else if (e.key === "Escape") {
                    e.preventDefault();
                    drawPick();
                }
            }),
        );
        const form = el("form", { className: "classify-form" }, [
            input,
            el("label", { className: "classify-row" }, [el("span", { text: "Animates as" }), base]),
        ]);
        form.addEventListener("submit", (e) => e.preventDefault());

        root.replaceChildren(
            el("div", { className: "classify-card" }, [
                el("p", { className: "classify-domain", text: domain }),
                el("p", { className: "classify-prompt", text: "Create a new category for this site" }),
                form,
                el("div", { className: "classify-actions" }, [back, submit]),
            ]),
        );
        input.focus();
    };

    // The model's guess arrives whenever it does; no answer, no badge.
    invoke("classify_site_with_llm", { domain }).then(
        (id) => {
            if (typeof id !== "string" || !id) return;
            suggestion = id;
            markSuggestion();
        },
        () => {},
    );

    drawPick();
}

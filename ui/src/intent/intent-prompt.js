// The intent prompt, loaded on demand: what the user means to do in this block
// (focus kind), or whether the drift was a break or a pull (distract kind). The
// answer goes into the day log and to the pet page; every way out closes.
import { invoke, emit } from "../bridge/platform.js";
import { el } from "../shared/dom.js";
import { getPetName } from "../shared/pet-identity.js";
import {
    DISTRACT_ANSWERS,
    ENCOURAGEMENT,
    distractEyebrow,
    focusEyebrow,
    lookBackMinutes,
    shownActivity,
    suggestionLabel,
} from "./intent-answers.js";

const TAG = "[intent-prompt]";
const FOCUS_DELAY_MS = 50;

const button = (options, children) => el("button", { ...options, attrs: { type: "button", ...options.attrs } }, children);

export async function buildIntentPrompt(pomodoroNumber, elapsedSecs, state, kind, close) {
    // The page ends once: a second click while the window closes must not record twice.
    let ended = false;
    const finish = (answer) => {
        if (ended) return;
        ended = true;
        if (answer) record(answer);
        close();
    };

    // Recording and telling the pet page are not waited for: the window closes at once.
    const record = ({ text, kind: intentKind, payload }) => {
        invoke("record_intent", { pomodoroNumber, elapsedSecs, text, primaryState: state, kind: intentKind }).catch(
            (e) => console.error(`${TAG} record_intent failed:`, e),
        );
        emit("intent-saved", payload).catch((e) => console.warn(`${TAG} intent-saved emit failed:`, e));
    };

    const card = kind === "distract" ? distractCard(elapsedSecs, state, finish) : focusCard(elapsedSecs, state, finish);
    document.body.append(el("div", { id: "intent-prompt" }, [card]));
}

function focusCard(elapsedSecs, state, finish) {
    const textarea = el("textarea", {
        className: "intent-textarea",
        id: "intent-text",
        attrs: {
            maxlength: "280",
            rows: "3",
            placeholder: "One line is enough — e.g. ‘draft the launch email’",
            autocomplete: "off",
            spellcheck: "true",
        },
    });
    const skip = button({ className: "classify-skip", id: "intent-skip", text: "Not now" });
    // The save button wears the shared primary look.
    const save = button({ className: "intent-save ob-btn-primary", id: "intent-save", text: "Save" });

    // An empty text is a way out, not an intent.
    const saveIntent = () => {
        const text = textarea.value.trim();
        finish(text ? { text, kind: "typed", payload: { text } } : null);
    };

    textarea.addEventListener("keydown", (e) => {
        if (e.key === "Enter" && (e.metaKey || e.ctrlKey)) {
            e.preventDefault();
            saveIntent();
        } else if (e.key === "Escape") {
            finish(null);
        }
    });
    save.addEventListener("click", saveIntent);
    skip.addEventListener("click", () => finish(null));
    setTimeout(() => textarea.focus(), FOCUS_DELAY_MS);

    return el("div", { className: "classify-card intent-card" }, [
        el("p", { className: "intent-eyebrow", text: focusEyebrow(elapsedSecs, state) }),
        el("h1", { className: "intent-title", text: "What are you working on?" }),
        el("p", { className: "intent-encourage", text: ENCOURAGEMENT }),
        suggestionBlock(elapsedSecs, textarea),
        textarea,
        el("div", { className: "intent-actions" }, [skip, save]),
    ]);
}

// The pet's guess from the last minutes of activity. The model's text is shown
// as text only; without one the block goes away and the prompt works as before.
function suggestionBlock(elapsedSecs, textarea) {
    const chip = button({
        className: "intent-suggestion-chip",
        attrs: { title: "Click to use this", "aria-busy": "true" },
    }, [el("span", { className: "intent-suggestion-shimmer" })]);
    chip.disabled = true;
    const block = el("div", { className: "intent-suggestion intent-suggestion-loading" }, [
        el("span", { className: "intent-suggestion-label", text: suggestionLabel(getPetName()) }),
        chip,
    ]);

    chip.addEventListener("click", () => {
        textarea.value = chip.textContent;
        textarea.focus();
        const end = textarea.value.length;
        textarea.setSelectionRange(end, end);
    });

    invoke("suggest_intent", { minutesBack: lookBackMinutes(elapsedSecs) }).then(
        (answer) => {
            const text = typeof answer === "string" ? answer.trim() : "";
            block.classList.remove("intent-suggestion-loading");
            chip.replaceChildren();
            if (!text) {
                block.hidden = true;
                return;
            }
            chip.textContent = text;
            chip.disabled = false;
            chip.removeAttribute("aria-busy");
        },
        (e) => {
            console.warn(`${TAG} suggest_intent failed:`, e);
            block.classList.remove("intent-suggestion-loading");
            chip.replaceChildren();
            block.hidden = true;
        },
    );
    return block;
}

function distractCard(elapsedSecs, state, finish) {
    const activity = shownActivity(state);
    const answers = DISTRACT_ANSWERS.map((a) => {
        const btn = button(
            { className: `intent-distract-btn ${a.className}`, dataset: { answer: a.answer } },
            [
                el("span", { className: "intent-distract-emoji", text: a.emoji }),
                el("span", { className: "intent-distract-label", text: a.label }),
            ],
        );
        btn.addEventListener("click", () => {
            const text = a.textPrefix + activity;
            finish({ text, kind: a.kind, payload: { text, kind: a.kind } });
        });
        return btn;
    });
    const skip = button({ className: "classify-skip", id: "intent-skip", text: "Not now" });
    skip.addEventListener("click", () => finish(null));

    const card = el("div", { className: "classify-card intent-card intent-card-distract" }, [
        el("p", { className: "intent-eyebrow", text: distractEyebrow(elapsedSecs, state) }),
        el("h1", { className: "intent-title", text: "Quick break, or got pulled in?" }),
        el("p", {
            className: "intent-encourage",
            text: "No judgment either way — just checking in so your stats reflect what actually happened.",
        }),
        el("div", { className: "intent-distract-answers" }, answers),
        el("div", { className: "intent-actions" }, [skip]),
    ]);
    card.addEventListener("keydown", (e) => {
        if (e.key === "Escape") finish(null);
    });
    return card;
}

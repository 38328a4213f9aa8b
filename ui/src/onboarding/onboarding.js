// The first-run wizard: the animal and its name, the permissions, the work
// profile, the focus mode and the daily goal, then how to move the pet. Each
// screen is built anew from what is stored, and saves its choice when left
// with the forward button.
import { invoke, emit, currentWindow } from "../bridge/platform.js";
import { el } from "../shared/dom.js";
import { getAnimal, setAnimal, getPetName, setPetName, imagesBase } from "../shared/pet-identity.js";
import { markOnboardingCompleted } from "../shared/onboarding-flag.js";
import {
    FOCUS_MODES,
    GOAL_CHOICES,
    PERMISSION_ROWS,
    PET_CARDS,
    WORK_PROFILES,
    allGranted,
    animalPictureFile,
    nextPane,
    readStatus,
    storedChoice,
    withFocusMode,
    withGoal,
    withWorkProfile,
} from "./onboarding-choices.js";

const NAME_FOCUS_DELAY_MS = 50;
const PERMISSION_POLL_MS = 2000;
const FRAME_STEPS = 7;

const button = (options, children) => el("button", { ...options, attrs: { type: "button", ...options.attrs } }, children);
const picture = (file, alt, className) =>
    el("img", { className, attrs: { src: `${imagesBase()}/${file}`, alt, draggable: "false" } });
const petName = () => getPetName().trim();

export async function initOnboarding(finish) {
    let root = document.getElementById("onboarding-root");
    if (!root) {
        root = el("div", { id: "onboarding-root" });
        document.body.append(root);
    }

    // What the screen on display started (timers, listeners), stopped when it goes.
    let leaveScreen = () => {};

    const show = (screen) => {
        leaveScreen();
        leaveScreen = () => {};
        const build = SCREENS[screen] ?? SCREENS[1];
        root.replaceChildren();
        build({
            root,
            show,
            finish,
            onLeave: (stop) => {
                const before = leaveScreen;
                leaveScreen = () => {
                    before();
                    stop();
                };
            },
        });
    };
    show(1);
}

// ---- the frame of screens 1 to 7 -------------------------------------------------------------

function heading(eyebrow, title, sub) {
    return el("div", { className: "ob-heading" }, [
        el("p", { className: "ob-eyebrow", text: eyebrow }),
        el("h1", { className: "ob-title", text: title }),
        ...(sub ? [el("p", { className: "ob-sub", text: sub })] : []),
    ]);
}

function forwardButton(label, onClick) {
    const b = button({ className: "ob-btn ob-btn-primary", text: label });
    b.addEventListener("click", onClick);
    return b;
}

function backButton(label, onClick) {
    const b = button({ className: "ob-btn ob-btn-secondary ob-btn-small", text: label });
    b.addEventListener("click", onClick);
    return b;
}

// Runs a saving step once per click: the button rests until it is done.
function busyWhile(btn, work) {
    return async () => {
        if (btn.disabled) return;
        btn.disabled = true;
        try {
            await work();
        } finally {
            btn.disabled = false;
        }
    };
}

function frame(root, step, content, { back, meta, forward } = {}) {
    const dots = [];
    for (let k = 1; k <= FRAME_STEPS; k += 1) {
        const state = k === step ? " active" : k < step ? " past" : "";
        dots.push(el("span", { className: `ob-dot${state}` }));
    }
    // The window manager's title bar names the window: the page draws no title row of its own.
    const parts = [
        el("div", { className: "ob-stepper" }, dots),
        el("div", { className: "ob-content" }, [content]),
    ];
    if (forward || back || meta) {
        const left = back ?? (meta ? el("span", { className: "ob-footer-meta", text: meta }) : el("span"));
        parts.push(el("div", { className: "ob-footer" }, [left, forward ?? el("span")]));
    }
    root.append(el("div", { className: "ob-shell" }, parts));
}

// ---- screens ---------------------------------------------------------------------------------

function welcomeScreen({ root, show }) {
    const content = el("div", { className: "ob-welcome" }, [
        el("div", { className: "ob-welcome-glow" }, [picture("pondrik.png", "Pondrik", "ob-welcome-pet")]),
        el("h1", { className: "ob-title ob-welcome-title", text: "Hi, I'm your gator." }),
        el("p", {
            className: "ob-sub",
            text: "I sit on your desktop and react to whatever you're up to. Coding, writing, getting lost in feeds — I notice, and I'll keep you company.",
        }),
        el(
            "ul",
            { className: "ob-features" },
            ["● flow tracking", "● gentle nudges", "● fully on-device"].map((text) => el("li", { text })),
        ),
    ]);
    frame(root, 1, content, { meta: "~2 min · 6 steps", forward: forwardButton("Let's go →", () => show(2)) });
}

function petScreen({ root, show }) {
    const current = getAnimal();
    const cards = PET_CARDS.map((card) => {
        const b = button(
            {
                className: `ob-pet-card${card.comingSoon ? " coming-soon" : ""}${card.id === current ? " selected" : ""}`,
                dataset: { pet: card.id },
            },
            [
                picture(card.image, card.name, "ob-pet-image"),
                el("span", { className: "ob-pet-name", text: card.name }),
                el("span", { className: "ob-pet-desc", text: card.description }),
                ...(card.comingSoon ? [el("span", { className: "ob-pet-soon", text: "Soon" })] : []),
            ],
        );
        b.disabled = card.comingSoon;
        b.addEventListener("click", () => {
            if (card.comingSoon) return;
            setAnimal(card.id);
            for (const other of grid.children) other.classList.toggle("selected", other === b);
        });
        return b;
    });
    const grid = el("div", { className: "ob-pet-grid" }, cards);
    frame(root, 2, el("div", {}, [heading("Step 2 of 6", "Pick your roommate", "You can change this later from the Pet tab."), grid]), {
        back: backButton("← Back", () => show(1)),
        // The animal on display is the choice, even when its card was never clicked: without
        // a stored animal every later start would count as the first.
        forward: forwardButton("Continue →", () => {
            setAnimal(grid.querySelector(".ob-pet-card.selected")?.dataset.pet ?? getAnimal());
            show(3);
        }),
    });
}

function nameScreen({ root, show }) {
    const input = el("input", {
        className: "ob-name-input",
        id: "ob-name-input",
        attrs: { type: "text", placeholder: "Snappy", minlength: "2", maxlength: "9", autocomplete: "off", spellcheck: "false" },
    });
    input.value = getPetName() || "Snappy";

    // Only the length is checked; the field itself stops at nine characters.
    const accept = () => {
        const name = input.value.trim();
        if (name.length < 2) {
            input.classList.add("ob-name-error");
            input.focus();
            return;
        }
        setPetName(name);
        emit("character-changed", {}).catch((e) => console.error("character-changed emit failed:", e));
        show(4);
    };
    input.addEventListener("input", () => input.classList.remove("ob-name-error"));
    input.addEventListener("keydown", (e) => {
        if (e.key === "Enter") {
            e.preventDefault();
            accept();
        }
    });
    setTimeout(() => input.focus(), NAME_FOCUS_DELAY_MS);

    const content = el("div", { className: "ob-name-screen" }, [
        heading("Step 3 of 6", "What should we call them?", "They'll show up by name in your stats and reflections."),
        el("div", { className: "ob-name-pet" }, [
            picture(animalPictureFile(getAnimal()), "Your pet", "ob-name-image"),
            el("span", { className: "ob-bubble", text: "say hi!" }),
        ]),
        input,
        el("p", { className: "ob-hint", text: "2–9 characters · letters, numbers, spaces" }),
    ]);
    frame(root, 3, content, { back: backButton("← Back", () => show(2)), forward: forwardButton("Hatch →", accept) });
}

function permissionsScreen({ root, show, onLeave }) {
    const list = el("div", { className: "ob-perm-list" });
    const skip = backButton("Skip for now", () => show(5));
    const forward = button({ className: "ob-btn ob-btn-primary", text: "Set Up Access →" });
    let status = null;

    const request = async (pane) => {
        await invoke("trigger_permission_prompt", { pane }).catch((e) => console.error("trigger_permission_prompt failed:", e));
        await invoke("open_system_settings", { pane }).catch((e) => console.error("open_system_settings failed:", e));
    };

    const draw = (next) => {
        status = next;
        list.replaceChildren(
            ...PERMISSION_ROWS.map((row) => {
                const granted = status[row.key];
                const b = button(
                    {
                        className: `ob-perm-row ${granted ? "ob-perm-granted" : "ob-perm-needed"}`,
                        dataset: { pane: row.key, status: granted ? "granted" : "needed" },
                    },
                    [
                        el("span", { className: "ob-perm-icon", text: granted ? "✓" : "🔒" }),
                        el("span", { className: "ob-perm-text" }, [
                            el("span", { className: "ob-perm-name", text: row.name }),
                            el("span", { className: "ob-perm-explanation", text: row.explanation }),
                        ]),
                        el("span", { className: "ob-perm-pill", text: granted ? "● Granted" : "Grant" }),
                    ],
                );
                b.addEventListener("click", () => request(row.key));
                return b;
            }),
        );
        const done = allGranted(status);
        forward.textContent = done ? "Continue →" : "Set Up Access →";
        // Hidden, not removed: the footer keeps its layout.
        skip.style.visibility = done ? "hidden" : "";
    };

    const refresh = async () => {
        let answer = null;
        try {
            answer = await invoke("get_permission_status");
        } catch {
            // Unknown counts as not granted.
        }
        const next = readStatus(answer);
        if (list.isConnected) draw(next);
        return next;
    };

    forward.addEventListener("click", async () => {
        if (status && allGranted(status)) {
            show(5);
            return;
        }
        const pane = nextPane(status ?? (await refresh()));
        if (pane) await request(pane);
    });

    // Granting happens outside this window: look again every two seconds and
    // whenever the user comes back to this window.
    const timer = setInterval(refresh, PERMISSION_POLL_MS);
    let unlisten = null;
    let left = false;
    onLeave(() => {
        left = true;
        clearInterval(timer);
        unlisten?.();
    });
    currentWindow()
        .onFocusChanged(({ payload }) => {
            if (payload === true) refresh();
        })
        .then(
            (stop) => {
                if (left) stop();
                else unlisten = stop;
            },
            (e) => console.error("focus listener failed:", e),
        );

    const content = el("div", {}, [
        heading("Step 4 of 6", "A few permissions", "Pondrik never sends data anywhere. Everything stays on this computer."),
        list,
        el("p", { className: "ob-note" }, [
            el("span", { className: "ob-note-sign", text: "ⓘ" }),
            " Click a row to set it up (for browsers, add Pondrik's browser extension). We'll detect it automatically.",
        ]),
    ]);
    frame(root, 4, content, { back: skip, forward });
    refresh();
}

// A list of options of which one is selected; the stored choice takes over
// when get_config answers, even after a click.
function choiceScreen({ root, step, head, options, initial, storedKey, render, listClass, tip, back, forward }) {
    let selected = initial;
    const list = el("div", { className: listClass });
    const draw = () => {
        list.replaceChildren(
            ...options.map((option) => {
                const b = render(option);
                b.dataset.id = option.id;
                if (option.id === selected) b.classList.add("selected");
                b.addEventListener("click", () => {
                    selected = option.id;
                    draw();
                });
                return b;
            }),
        );
    };
    draw();
    if (storedKey) {
        invoke("get_config").then(
            (config) => {
                selected = storedChoice(options, config?.[storedKey], selected);
                draw();
            },
            () => {},
        );
    }
    const content = el("div", {}, [head, list, ...(tip ? [el("p", { className: "ob-focus-tip", text: tip })] : [])]);
    const next = button({ className: "ob-btn ob-btn-primary", text: forward.label });
    next.addEventListener("click", busyWhile(next, () => forward.run(selected)));
    frame(root, step, content, { back, forward: next });
}

// Reads the configuration as stored now and writes it back with one change.
async function saveConfig(change) {
    const config = await invoke("get_config");
    await invoke("set_config", { newConfig: change(config) });
}

function profileScreen({ root, show }) {
    choiceScreen({
        root,
        step: 5,
        head: heading("Step 5 of 6", "What does flow look like for you?", "This tells me which activities should count as deep work. Tweak in Rules later."),
        options: WORK_PROFILES,
        initial: "builder",
        storedKey: "work_profile",
        listClass: "ob-profile-list",
        render: (p) =>
            button({ className: "ob-profile-row" }, [
                el("span", { className: "ob-radio" }),
                el("span", { className: "ob-profile-text" }, [
                    el("span", { className: "ob-profile-label", text: p.label }),
                    el("span", { className: "ob-profile-gist", text: p.gist }),
                    el("span", { className: "ob-profile-tagline", text: p.tagline }),
                ]),
            ]),
        back: backButton("← Back", () => show(4)),
        forward: {
            label: "Continue →",
            run: async (id) => {
                const profile = WORK_PROFILES.find((p) => p.id === id);
                try {
                    await saveConfig((config) => withWorkProfile(config, profile));
                    await emit("work-profile-changed", { flow_categories: [...profile.flow], tired_categories: [...profile.tired] });
                } catch (e) {
                    console.error("save work profile failed:", e);
                }
                show(6);
            },
        },
    });
}

function focusScreen({ root, show }) {
    choiceScreen({
        root,
        step: 6,
        head: heading("Focus mode", "How strict should pomodoros be?", "Decides how much app-switching breaks your timer. You can always switch modes mid-session."),
        options: FOCUS_MODES,
        initial: "normal",
        storedKey: "focus_mode",
        listClass: "ob-focus-grid",
        render: (m) => {
            const bars = [1, 2, 3, 4].map((k) => el("span", { className: `ob-meter-bar${k <= m.strictness ? " filled" : ""}` }));
            return button({ className: "ob-focus-card" }, [
                el("span", { className: "ob-focus-label", text: m.label }),
                el("span", { className: "ob-meter" }, bars),
                el("span", { className: "ob-focus-desc", text: m.description }),
            ]);
        },
        tip: `${petName() || "Your pet"} will live in the bottom-right corner of your screen by default. Drag them anywhere.`,
        back: backButton("← Back", () => show(5)),
        forward: {
            label: "Next →",
            run: async (mode) => {
                try {
                    await saveConfig((config) => withFocusMode(config, mode));
                    await emit("focus-mode-changed", { mode });
                } catch (e) {
                    console.error("save focus mode failed:", e);
                }
                show(7);
            },
        },
    });
}

function goalScreen({ root, show }) {
    choiceScreen({
        root,
        step: 7,
        head: heading(
            "Last step",
            "Want a daily focus goal?",
            "Your Gator can cheer you toward more focus, fewer app-switches, and less distraction — always compared to your own recent days, never a blocker.",
        ),
        options: GOAL_CHOICES,
        initial: "on",
        storedKey: null,
        listClass: "ob-focus-grid ob-goal-grid",
        render: (g) =>
            button({ className: "ob-focus-card" }, [
                el("span", { className: "ob-focus-label", text: g.label }),
                el("span", { className: "ob-focus-desc", text: g.description }),
            ]),
        tip: "Targets start from your recent activity (or sensible defaults) — adjust them anytime in Preferences → Goals.",
        back: backButton("← Back", () => show(6)),
        forward: {
            label: "Drop in →",
            run: async (choice) => {
                if (choice === "on") {
                    try {
                        const suggestion = await invoke("suggest_goal_targets").catch(() => null);
                        await saveConfig((config) => withGoal(config, suggestion));
                        await emit("goal-config-changed", {});
                    } catch (e) {
                        console.error("save goal failed:", e);
                    }
                }
                show(8);
            },
        },
    });
}

function dropInScreen({ root, finish }) {
    const name = petName();
    let finishing = false;
    const done = async () => {
        if (finishing) return;
        finishing = true;
        markOnboardingCompleted();
        invoke("enable_permission_prompts").catch(() => {});
        // Writing the file as it stands leaves a config.json behind even when
        // no screen saved anything. Waited for, so the window's end cannot cut it off.
        await invoke("get_config")
            .then((config) => invoke("set_config", { newConfig: config }))
            .catch(() => {});
        await finish();
    };
    const later = button({ className: "ob-btn ob-btn-secondary ob-btn-small", text: "Move later", dataset: { action: "later" } });
    const gotIt = button({ className: "ob-btn ob-btn-primary ob-btn-small", text: "Got it →", dataset: { action: "done" } });
    later.addEventListener("click", done);
    gotIt.addEventListener("click", done);

    root.append(
        el("div", { className: "ob-dropin" }, [
            el("div", { className: "ob-dropin-panel" }, [
                el("span", { className: "ob-dropin-launcher", text: "▦" }),
                el("span", { className: "ob-dropin-panel-gap" }),
                ...["◐", "📶", "🔋"].map((text) => el("span", { text })),
            ]),
            el("div", { className: "ob-dropin-icons" }, ["📁", "📝", "🎵"].map((text) => el("span", { text }))),
            el("div", { className: "ob-dropin-card" }, [
                el("p", { className: "ob-eyebrow", text: "You're all set" }),
                el("h1", { className: "ob-title", text: `Drag ${name || "me"} anywhere` }),
                el("p", {
                    className: "ob-sub",
                    text: "Click and drag to move. They'll remember the spot. They float above all your windows — even fullscreen.",
                }),
                el("div", { className: "ob-dropin-actions" }, [later, gotIt]),
            ]),
            el("div", { className: "ob-dropin-pet" }, [
                el("div", { className: "ob-dropin-lasso" }, [
                    picture(animalPictureFile(getAnimal()), name || "your pet", "ob-dropin-image"),
                ]),
                el("span", { className: "ob-dropin-caption", text: "👆 drag me" }),
                el("span", { className: "ob-dropin-status", text: "idle · 0:00" }),
            ]),
        ]),
    );
}

const SCREENS = {
    1: welcomeScreen,
    2: petScreen,
    3: nameScreen,
    4: permissionsScreen,
    5: profileScreen,
    6: focusScreen,
    7: goalScreen,
    8: dropInScreen,
};

// The Rules tab of Preferences: what counts as work (Activities) and how the pet
// reacts (Behavior). Every change is saved at once; the save keeps the goal and
// whatever the classify-site prompt stored while the tab was open.
import { emit, invoke, listen } from "../../bridge/platform.js";
import { confirmDialog, messageDialog } from "../../bridge/dialogs.js";
import { escapeHtml } from "../../shared/escape-html.js";
import {
    CATEGORY_CATALOGUE,
    appDisplayName,
    categoriesWithCustom,
    ruleDisplayName,
    siteDisplayName,
} from "../../shared/categories.js";
import {
    AWARENESS_THRESHOLDS,
    DEFAULT_AWARENESS_SECS,
    FOCUS_MODES,
    MAX_AWARENESS_TARGETS,
    WORK_PROFILES,
    absorbStored,
    addCustomCategory,
    addRule,
    applyWorkProfile,
    awarenessTarget,
    deepCopy,
    deleteCategoryMessage,
    deletedDaysBadge,
    rulesUsingCategory,
    thresholdText,
    usageBadge,
} from "./rules-edits.js";

const SUB_TABS = [
    { id: "activities", label: "Activities", sub: "What counts as work" },
    { id: "behavior", label: "Behavior", sub: "How your pet reacts" },
];

// Texts only: what the monitor knows without any rule of the user's.
const BUILT_IN_DEFAULTS = [
    ["Coding apps", "VS Code, Cursor, Xcode, iTerm2, Terminal, Warp, Hyper, Sublime Text, JetBrains, Zed, Neovide, Kitty, Ghostty, Claude, Windsurf, Replit, Lovable, v0, Bolt, VSCodium, Emacs, Geany, Kate, XTerm, GNOME Terminal, Konsole, Alacritty and other terminals"],
    ["Writing apps", "Notion, Linear, Obsidian, Bear, Apple Notes, Craft, Coda, Figma, Sketch, Logseq, Typora, LibreOffice Writer, GNOME Notes, Text Editor, gedit, Mousepad, KWrite"],
    ["Reading apps", "Kindle, Apple Books, Reeder, NetNewsWire, Foliate, Liferea"],
    ["Work chat apps", "Slack, Microsoft Teams"],
    ["Personal chat apps", "Discord, Telegram, WhatsApp, Signal"],
    ["Video conf apps", "Zoom, Google Meet, Microsoft Teams, FaceTime, Webex, Loom"],
    ["Social apps", "Twitter/X, Facebook, Instagram, Reddit"],
    ["Email apps", "Apple Mail, Outlook, Gmail, Spark, Superhuman, Thunderbird, Evolution, Geary, KMail"],
    ["Coding sites", "GitHub, GitLab, Replit, Lovable, v0, Bolt, StackBlitz, CodePen, CodeSandbox, Vercel, Netlify, Stack Overflow, Claude, Cursor"],
    ["Writing sites", "Notion, Obsidian, Coda, Linear, Google Docs, Quip, Dropbox Paper, Roam, Craft, Slite, Confluence, HackMD, Figma, FigJam, Canva, Miro, Asana, Monday, ClickUp, Trello, Basecamp, Airtable, Salesforce, HubSpot"],
    ["Reading sites", "Medium, Substack, Pocket, Readwise, Omnivore, Wikipedia, Feedly, Instapaper"],
    ["Chat sites", "Slack, Teams, Discord, Telegram, WhatsApp, Intercom, Zendesk, Front"],
    ["Video sites", "Zoom, Google Meet, Loom, Gong, Chorus"],
    ["Social sites", "X/Twitter, Facebook, Instagram, Reddit, Hacker News, YouTube, TikTok, Threads, Bluesky, Twitch"],
    ["Entertainment sites", "Netflix, Hulu, Disney+, Prime Video, Max"],
    ["Email sites", "Gmail, Outlook, Yahoo Mail, ProtonMail, Fastmail, Superhuman"],
];

const PRIVACY_HINT =
    "Your activity history — app names, window titles, and site addresses — is stored only on this computer and never leaves it. " +
    "After 30 days, window titles and full web addresses are automatically trimmed away, keeping just the app and site names " +
    "your stats need. Deleting everything starts your stats and streak over.";
const PRIVACY_CONFIRM =
    "This permanently deletes the local activity logs (app names, window titles, and site addresses) from this computer. " +
    "Your stats, insights, goal baselines, and streak will start over from empty. This can't be undone.";
const RESET_HINT =
    "Clear your work profile, custom categories, and all app/site rules — back to fresh defaults. " +
    "Your pet and behavior settings won't change.";
const RESET_CONFIRM =
    "This clears your work profile, custom categories, and all app/site rules. Your pet and behavior settings will be kept.";

// What outlives a rebuild of the tab: it lasts as long as the Preferences page.
const page = { subTab: "activities", ruleList: "app", restartPending: false, privacyRequest: false };

// The Stats tab's "Manage privacy": the next build opens at the privacy section.
export function requestPrivacySection() {
    page.subTab = "behavior";
    page.privacyRequest = true;
}

const h = escapeHtml;

function section(title, hint, body, { id, badge } = {}) {
    return (
        `<section class="settings-section"${id ? ` id="${id}"` : ""}>` +
        `<h3>${h(title)}${badge ?? ""}</h3>` +
        `<p class="settings-hint">${h(hint)}</p>${body}</section>`
    );
}

function options(entries, selected) {
    return entries
        .map((e) => `<option value="${h(e.id)}"${e.id === selected ? " selected" : ""}>${h(e.label)}</option>`)
        .join("");
}

function choiceCards(group, entries, current, gridClass) {
    const cards = entries
        .map(
            (e) =>
                `<label class="mode-card${e.id === current ? " active" : ""}">` +
                `<input type="radio" name="${group}" value="${h(e.id)}"${e.id === current ? " checked" : ""}>` +
                `<span class="mode-card-label">${h(e.label)}</span>` +
                `<span class="mode-card-desc">${h(e.description)}</span></label>`,
        )
        .join("");
    return `<div class="mode-grid ${gridClass}">${cards}</div>`;
}

// A name with the raw pattern beneath when the name hides it.
function nameCell(name, pattern, extra = "") {
    const sub = name !== pattern ? `<span class="rule-pattern-sub">${h(pattern)}</span>` : "";
    return `<div class="rule-name-cell"><span class="rule-name">${h(name)}</span>${sub}${extra}</div>`;
}

const deleteButton = (action, index) =>
    `<button type="button" class="rule-del" data-action="${action}" data-index="${index}" aria-label="Delete">×</button>`;

function tabBar() {
    const buttons = SUB_TABS.map(
        (t) =>
            `<button type="button" role="tab" class="rules-tab${t.id === page.subTab ? " active" : ""}" ` +
            `data-rules-tab="${t.id}" aria-selected="${t.id === page.subTab}">` +
            `<span class="rules-tab-label">${h(t.label)}</span><span class="rules-tab-sub">${h(t.sub)}</span></button>`,
    ).join("");
    return `<div class="rules-tabs" role="tablist">${buttons}</div>`;
}

function customCategoriesSection(config) {
    const customs = config.custom_categories ?? [];
    const bases = CATEGORY_CATALOGUE.filter((c) => c.id !== "ignore");
    const rows = customs.length
        ? customs
              .map((c, i) => {
                  const usage = usageBadge(rulesUsingCategory(config, c.id));
                  return (
                      `<div class="rule-row custom-cat-row">` +
                      `<div class="rule-name-cell"><span class="rule-name">${h(c.label)}</span>` +
                      `<span class="rule-pattern-sub">${h(c.id)}</span></div>` +
                      `<span class="rule-usage-badge${usage.dim ? " dim" : ""}">${h(usage.text)}</span>` +
                      `<select class="rule-cat custom-base" data-index="${i}" title="Animates as">${options(bases, c.base)}</select>` +
                      deleteButton("delete-custom", i) +
                      `</div>`
                  );
              })
              .join("")
        : `<p class="settings-empty">No customs yet — add one below.</p>`;
    const add =
        `<div class="rule-add">` +
        `<input type="text" data-field="custom-label" placeholder="${h('Label (e.g. "Deep Work")')}">` +
        `<select data-field="custom-base">${options(bases, "coding")}</select>` +
        `<button type="button" class="rule-add-btn" data-action="add-custom">Add</button></div>`;
    return section(
        "Custom Categories",
        "Your own labels. Each piggybacks on a built-in animation.",
        `<div class="rule-list">${rows}</div>${add}`,
    );
}

// An app rule's pattern under its table name, else the desktop's name for an application seen
// lately whose identifier it is, else as it stands.
function appRuleName(pattern, recentApps) {
    const name = appDisplayName(pattern);
    if (name !== pattern) return name;
    return recentApps.find((a) => a.bundle_id === pattern && a.name)?.name ?? pattern;
}

// The identifiers of applications seen lately, offered while typing an app rule.
function recentAppOptions(recentApps) {
    const options = recentApps
        .map((a) => `<option value="${h(a.bundle_id)}"${a.name ? ` label="${h(a.name)}"` : ""}></option>`)
        .join("");
    return `<datalist id="recent-app-ids">${options}</datalist>`;
}

function patternRulesSection(config, recentApps) {
    const kind = page.ruleList;
    const apps = config.app_rules ?? [];
    const sites = config.site_rules ?? [];
    const toggle = [
        ["app", "Apps", apps.length],
        ["site", "Sites", sites.length],
    ]
        .map(
            ([id, label, count]) =>
                `<button type="button" data-rules-list="${id}"${id === kind ? ' class="active"' : ""}>` +
                `${label}<span class="rules-subtoggle-count count">${count}</span></button>`,
        )
        .join("");
    const rules = kind === "site" ? sites : apps;
    const displayName = kind === "site" ? siteDisplayName : (pattern) => appRuleName(pattern, recentApps);
    const categories = categoriesWithCustom(config);
    const rows = rules.length
        ? rules
              .map(
                  (r, i) =>
                      `<div class="rule-row">${nameCell(displayName(r.pattern), r.pattern)}` +
                      `<select class="rule-cat" data-kind="${kind}" data-index="${i}">${options(categories, r.category)}</select>` +
                      deleteButton("delete-rule", i) +
                      `</div>`,
              )
              .join("")
        : `<p class="settings-empty">${kind === "site" ? "No custom site rules yet." : "No custom app rules yet."}</p>`;
    const placeholder = kind === "site" ? "URL pattern (e.g. figma.com)" : "App ID (e.g. org.gnome.TextEditor)";
    const suggestions = kind === "site" ? "" : ' list="recent-app-ids"';
    const add =
        `<div class="rule-add">` +
        `<input type="text" data-field="rule-pattern" placeholder="${h(placeholder)}"${suggestions}>` +
        (kind === "site" ? "" : recentAppOptions(recentApps)) +
        `<select data-field="rule-category">${options(categories, "coding")}</select>` +
        `<button type="button" class="rule-add-btn" data-action="add-rule">Add</button></div>`;
    const groups = BUILT_IN_DEFAULTS.map(
        ([title, items]) =>
            `<div class="defaults-group"><span class="defaults-group-title">${h(title)}</span>` +
            `<span class="defaults-group-items">${h(items)}</span></div>`,
    ).join("");
    const defaults =
        `<details class="defaults-disclosure"><summary><span class="defaults-caret">▸</span> ` +
        `<span class="defaults-title">Built-in defaults</span> ` +
        `<span class="defaults-note">your rules above take priority</span></summary>${groups}</details>`;
    return section(
        "Pattern Rules",
        "Match an app's ID or a website pattern. Your rules override built-in defaults.",
        `<div class="rules-subtoggle">${toggle}</div><div class="rule-list">${rows}</div>${add}${defaults}`,
    );
}

function activitiesPanel(config, recentApps) {
    return [
        section(
            "Work Profile",
            "Which activities trigger flow effects.",
            choiceCards("work-profile", WORK_PROFILES, config.work_profile ?? "builder", "mode-grid-3"),
        ),
        customCategoriesSection(config),
        patternRulesSection(config, recentApps),
        section(
            "Reset activities",
            RESET_HINT,
            `<button type="button" class="settings-danger-btn" data-action="reset">Reset to defaults</button>`,
        ),
    ].join("");
}

function useLessSection(config) {
    const target = config.overuse_target;
    const body =
        target !== undefined && target !== null
            ? `<div class="rule-row">${nameCell(ruleDisplayName(target), target)}${deleteButton("remove-overuse", 0)}</div>`
            : `<div class="rule-add"><input type="text" data-field="overuse" placeholder="App or site (e.g. x.com)">` +
              `<button type="button" class="rule-add-btn" data-action="track-overuse">Track</button></div>`;
    return section("Use Less", "One thing to spend less time on. Your pet nudges after 5 min.", body);
}

function awarenessSection(config) {
    const targets = config.awareness_targets ?? [];
    const rows = targets.length
        ? targets
              .map((t, i) => {
                  const display = ruleDisplayName(t.pattern);
                  const name = t.label || display;
                  const sub = display !== t.pattern ? `<span class="rule-pattern-sub">${h(t.pattern)}</span>` : "";
                  return (
                      `<div class="rule-row"><div class="rule-name-cell"><span class="rule-name">${h(name)}</span>${sub}` +
                      `<span class="rule-threshold">${h(thresholdText(t.threshold_secs))}</span></div>` +
                      deleteButton("delete-awareness", i) +
                      `</div>`
                  );
              })
              .join("")
        : `<p class="settings-empty">Nothing watched yet.</p>`;
    const thresholds = AWARENESS_THRESHOLDS.map(
        (t) => `<option value="${t.secs}"${t.secs === DEFAULT_AWARENESS_SECS ? " selected" : ""}>${h(t.label)}</option>`,
    ).join("");
    const add =
        targets.length < MAX_AWARENESS_TARGETS
            ? `<div class="rule-add"><input type="text" data-field="awareness" placeholder="App or site (e.g. slack.com)">` +
              `<select data-field="awareness-threshold">${thresholds}</select>` +
              `<button type="button" class="rule-add-btn" data-action="add-awareness">Add</button></div>`
            : "";
    return section(
        "Awareness Nudges",
        "Gentle pings after continuous time on an app or site. Resets if you switch away.",
        `<div class="rule-list">${rows}</div>${add}`,
    );
}

// Without a model the box shows what runs (nothing) and cannot be changed; the stored choice is
// kept and applies once a model is there.
function aiSection(config, modelAvailable) {
    const on = config.llm_enabled !== false && modelAvailable;
    const hint = !modelAvailable
        ? "Not available on this computer — it has no on-device model. Setting will take effect if one becomes available."
        : "For category suggestions and daily insight narration. Runs fully on your device.";
    const badge = page.restartPending ? ` <span class="settings-pending-badge">Restart to apply</span>` : "";
    const restart = page.restartPending
        ? `<button type="button" class="settings-restart-btn ai-restart-btn" data-action="restart">Restart Pondrik</button>`
        : "";
    return section(
        "On-device AI",
        hint,
        `<label class="settings-toggle-row"><input type="checkbox" class="ai-toggle"${on ? " checked" : ""}${modelAvailable ? "" : " disabled"}>` +
            `<span class="settings-toggle-text">Use on-device AI</span></label>${restart}`,
        { id: "ai-section", badge },
    );
}

function behaviorPanel(config, modelAvailable, deletedDays) {
    const deleted =
        deletedDays !== null ? ` <span class="settings-pending-badge">${h(deletedDaysBadge(deletedDays))}</span>` : "";
    return [
        section(
            "Focus Mode",
            "How strict pomodoro timers are about context-switching.",
            choiceCards("focus-mode", FOCUS_MODES, config.focus_mode ?? "normal", "mode-grid-4"),
        ),
        useLessSection(config),
        awarenessSection(config),
        aiSection(config, modelAvailable),
        section(
            "Privacy",
            PRIVACY_HINT,
            `<button type="button" class="settings-danger-btn clear-logs-btn" data-action="clear-logs">Delete activity history…</button>`,
            { id: "privacy-section", badge: deleted },
        ),
    ].join("");
}

// Fills `container` once the configuration has been read; fails (and so leaves
// the window's "Loading…") when it cannot be read.
export async function buildRulesTab(container) {
    let working = await invoke("get_config");
    let snapshot = deepCopy(working);
    let deletedDays = null;
    let modelAvailable = false;
    try {
        modelAvailable = (await invoke("llm_is_available")) === true;
    } catch {
        modelAvailable = false;
    }
    // Only suggestions: without them the field takes what is typed.
    let recentApps = [];
    try {
        const answer = await invoke("get_recent_apps");
        recentApps = Array.isArray(answer) ? answer.filter((a) => typeof a?.bundle_id === "string") : [];
    } catch (e) {
        console.error("get_recent_apps failed:", e);
    }

    const content = document.createElement("div");
    content.className = "settings-content rules-content";
    const scroll = document.createElement("div");
    scroll.className = "settings-scroll";
    content.append(scroll);
    container.replaceChildren(content);

    function draw() {
        const panel =
            page.subTab === "behavior"
                ? behaviorPanel(working, modelAvailable, deletedDays)
                : activitiesPanel(working, recentApps);
        scroll.innerHTML = `${tabBar()}<div class="rules-panel" data-panel="${page.subTab}">${panel}</div>`;
    }

    // Not awaited by the controls: two quick changes give two saves, and the later
    // one writes the working copy with both.
    async function save() {
        try {
            const stored = await invoke("get_config");
            absorbStored(working, stored ?? {}, snapshot);
            await invoke("set_config", { newConfig: working });
            snapshot = deepCopy(working);
        } catch (e) {
            console.error("set_config failed:", e);
        }
    }
    const announce = (event, payload) =>
        emit(event, payload).catch((e) => console.error(`[prefs] emit ${event} failed:`, e));
    const field = (name) => scroll.querySelector(`[data-field="${name}"]`);
    const moveActive = (input) => {
        for (const card of scroll.querySelectorAll(`input[name="${input.name}"]`)) {
            card.closest(".mode-card").classList.toggle("active", card === input);
        }
    };
    const saveAndRedraw = () => {
        save();
        draw();
    };

    const clickActions = {
        "add-custom": () => {
            const outcome = addCustomCategory(working, field("custom-label").value, field("custom-base").value);
            if (outcome === "no-id") {
                messageDialog("Couldn't generate a unique id from that label. Try a different name.", {
                    title: "Couldn't add category",
                    kind: "warning",
                });
            } else if (outcome === "added") {
                saveAndRedraw();
            }
        },
        "delete-custom": async (index) => {
            const category = working.custom_categories?.[index];
            if (!category) return;
            const count = rulesUsingCategory(working, category.id);
            if (count > 0) {
                const ok = await confirmDialog(deleteCategoryMessage(count, category.label), {
                    title: "Delete custom category?",
                    okLabel: "Delete",
                });
                if (!ok) return;
            }
            // The list may have changed (or been reset) while the dialog was open.
            const at = working.custom_categories?.indexOf(category) ?? -1;
            if (at < 0) return;
            working.custom_categories.splice(at, 1);
            saveAndRedraw();
        },
        "add-rule": () => {
            if (addRule(working, page.ruleList, field("rule-pattern").value, field("rule-category").value)) saveAndRedraw();
        },
        "delete-rule": (index) => {
            const rules = working[page.ruleList === "site" ? "site_rules" : "app_rules"];
            if (!rules?.[index]) return;
            rules.splice(index, 1);
            saveAndRedraw();
        },
        reset: async () => {
            const ok = await confirmDialog(RESET_CONFIRM, { title: "Reset activities to defaults?", okLabel: "Reset" });
            if (!ok) return;
            try {
                working = await invoke("reset_activities_to_defaults");
                snapshot = deepCopy(working);
                draw();
            } catch (e) {
                console.error("reset_activities_to_defaults failed:", e);
            }
        },
        "track-overuse": () => {
            const target = field("overuse").value.trim();
            if (!target) return;
            working.overuse_target = target;
            saveAndRedraw();
            announce("overuse-config-changed", {});
        },
        "remove-overuse": () => {
            delete working.overuse_target;
            saveAndRedraw();
            announce("overuse-config-changed", {});
        },
        "add-awareness": () => {
            const target = awarenessTarget(field("awareness").value, Number(field("awareness-threshold").value));
            if (!target) return;
            if (!Array.isArray(working.awareness_targets)) working.awareness_targets = [];
            working.awareness_targets.push(target);
            saveAndRedraw();
        },
        "delete-awareness": (index) => {
            if (!working.awareness_targets?.[index]) return;
            working.awareness_targets.splice(index, 1);
            saveAndRedraw();
        },
        restart: async () => {
            const { relaunch } = await import("../../bridge/process.js");
            await relaunch().catch((e) => console.error("[prefs] relaunch failed:", e));
        },
        "clear-logs": async () => {
            const ok = await confirmDialog(PRIVACY_CONFIRM, { title: "Delete all activity history?", okLabel: "Delete" });
            if (!ok) return;
            try {
                deletedDays = await invoke("clear_session_logs");
                draw();
            } catch (e) {
                console.error("clear_session_logs failed:", e);
            }
        },
    };

    content.addEventListener("click", (event) => {
        const tab = event.target.closest("[data-rules-tab]");
        if (tab) {
            if (tab.dataset.rulesTab !== page.subTab) {
                page.subTab = tab.dataset.rulesTab;
                draw();
            }
            return;
        }
        const listButton = event.target.closest("[data-rules-list]");
        if (listButton) {
            if (listButton.dataset.rulesList !== page.ruleList) {
                page.ruleList = listButton.dataset.rulesList;
                draw();
            }
            return;
        }
        const action = event.target.closest("[data-action]");
        if (action && clickActions[action.dataset.action]) {
            clickActions[action.dataset.action](Number(action.dataset.index));
        }
    });

    content.addEventListener("change", (event) => {
        const target = event.target;
        if (target.name === "work-profile") {
            if (!applyWorkProfile(working, target.value)) return;
            save();
            announce("work-profile-changed", {
                flow_categories: [...working.flow_categories],
                tired_categories: [...working.tired_categories],
            });
            moveActive(target);
        } else if (target.name === "focus-mode") {
            working.focus_mode = target.value;
            save();
            announce("focus-mode-changed", { mode: target.value });
            moveActive(target);
        } else if (target.classList.contains("custom-base")) {
            const category = working.custom_categories?.[Number(target.dataset.index)];
            if (!category) return;
            category.base = target.value;
            save();
        } else if (target.classList.contains("rule-cat") && target.dataset.kind) {
            const rules = working[target.dataset.kind === "site" ? "site_rules" : "app_rules"];
            const rule = rules?.[Number(target.dataset.index)];
            if (!rule) return;
            rule.category = target.value;
            save();
        } else if (target.classList.contains("ai-toggle")) {
            working.llm_enabled = target.checked;
            page.restartPending = true;
            saveAndRedraw();
        }
    });

    draw();
    // The model may come or go while the tab is open: only its own section is drawn again, so
    // that nothing typed elsewhere is lost. The listener ends with the tab.
    let unlisten = null;
    listen("llm-availability", ({ payload }) => {
        if (!content.isConnected) {
            unlisten?.();
            return;
        }
        modelAvailable = payload === true;
        const shown = scroll.querySelector("#ai-section");
        if (shown) shown.outerHTML = aiSection(working, modelAvailable);
    })
        .then((stop) => {
            unlisten = stop;
        })
        .catch((e) => console.error("[prefs] listen llm-availability failed:", e));
    if (page.privacyRequest) {
        page.privacyRequest = false;
        requestAnimationFrame(() =>
            scroll.querySelector("#privacy-section")?.scrollIntoView({ behavior: "smooth", block: "start" }),
        );
    }
}

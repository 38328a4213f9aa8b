// The categories the set-up pages offer, the user's own categories beside them,
// and the names under which rule patterns are shown. Pure: shared by the main
// module's pages and the Preferences tabs loaded on demand.
import { LINUX_APP_NAMES } from "./linux-app-names.js";

// What each work profile counts as flow and as tiring; onboarding and the Rules tab
// describe the same profiles in their own words. "chatting" is a pet state, kept as it is.
const profileLists = (flow, tired) => Object.freeze({ flow: Object.freeze(flow), tired: Object.freeze(tired) });
export const WORK_PROFILE_CATEGORIES = Object.freeze({
    builder: profileLists(["coding", "writing", "reading"], ["browsing", "chatting", "work-chat"]),
    planner: profileLists(["writing", "reading", "coding"], ["browsing", "social", "entertainment"]),
    communicator: profileLists(["work-chat", "writing", "email"], ["browsing", "social", "entertainment"]),
});

// The backend also knows video-conference; the pages do not offer it.
export const CATEGORY_CATALOGUE = Object.freeze([
    { id: "coding", label: "Coding" },
    { id: "writing", label: "Writing" },
    { id: "reading", label: "Reading" },
    { id: "work-chat", label: "Work Chat" },
    { id: "personal-chat", label: "Personal Chat" },
    { id: "browsing", label: "Browsing" },
    { id: "social", label: "Social" },
    { id: "entertainment", label: "Entertainment" },
    { id: "email", label: "Email" },
    { id: "ignore", label: "Ignore" },
]);

const customCategories = (config) => (Array.isArray(config?.custom_categories) ? config.custom_categories : []);

// The catalogue followed by the user's categories in their stored order.
export function categoriesWithCustom(config) {
    return [
        ...CATEGORY_CATALOGUE.map(({ id, label }) => ({ id, label })),
        ...customCategories(config).map(({ id, label }) => ({ id, label })),
    ];
}

export function slugifyLabel(label) {
    return String(label ?? "")
        .toLowerCase()
        .trim()
        .replace(/[^a-z0-9]+/g, "-")
        .replace(/^-+|-+$/g, "");
}

const MAX_SUFFIX = 999;

// A free id for a new category: the candidate itself, else candidate-2 up to
// candidate-999; null when the candidate is empty or every one is taken.
export function uniqueCategoryId(candidate, config) {
    if (!candidate) return null;
    const taken = new Set([...CATEGORY_CATALOGUE.map((c) => c.id), ...customCategories(config).map((c) => c.id)]);
    if (!taken.has(candidate)) return candidate;
    for (let n = 2; n <= MAX_SUFFIX; n += 1) {
        const id = `${candidate}-${n}`;
        if (!taken.has(id)) return id;
    }
    return null;
}

// Fragments of application ids (or bare words), first match wins; the Linux rows follow.
export const APP_DISPLAY_NAMES = Object.freeze([
    ["com.microsoft.vscode", "VS Code"],
    ["cursor", "Cursor"],
    ["com.apple.dt.xcode", "Xcode"],
    ["com.googlecode.iterm2", "iTerm2"],
    ["com.apple.terminal", "Terminal"],
    ["dev.warp.warp", "Warp"],
    ["co.zeit.hyper", "Hyper"],
    ["com.sublimetext", "Sublime Text"],
    ["com.jetbrains", "JetBrains IDE"],
    ["com.github.atom", "Atom"],
    ["dev.zed.zed", "Zed"],
    ["com.neovide", "Neovide"],
    ["net.kovidgoyal.kitty", "Kitty"],
    ["com.mitchellh.ghostty", "Ghostty"],
    ["com.anthropic", "Claude"],
    ["com.codeium.windsurf", "Windsurf"],
    ["replit", "Replit"],
    ["lovable", "Lovable"],
    ["v0.dev", "v0"],
    ["bolt.new", "Bolt"],
    ["notion.id", "Notion"],
    ["com.linear", "Linear"],
    ["md.obsidian", "Obsidian"],
    ["net.shinyfrog.bear", "Bear"],
    ["com.apple.notes", "Apple Notes"],
    ["com.luki-labs.craft", "Craft"],
    ["io.coda.desktop", "Coda"],
    ["com.amazon.kindle", "Kindle"],
    ["com.apple.ibooksx", "Apple Books"],
    ["com.reederapp", "Reeder"],
    ["com.ranchero.netnewswire", "NetNewsWire"],
    ["com.tinyspeck.slackmacgap", "Slack"],
    ["com.microsoft.teams", "Microsoft Teams"],
    ["com.hnc.discord", "Discord"],
    ["telegram", "Telegram"],
    ["whatsapp", "WhatsApp"],
    ["twitter", "Twitter/X"],
    ["com.atebits.tweetie", "Tweetbot"],
    ["com.facebook", "Facebook"],
    ["com.instagram", "Instagram"],
    ["com.reddit", "Reddit"],
    ["com.figma.desktop", "Figma"],
    ["com.bohemiancoding.sketch3", "Sketch"],
    ["com.loom.desktop", "Loom"],
    ...LINUX_APP_NAMES,
]);

// Web domains of services, first match wins.
export const SITE_DISPLAY_NAMES = Object.freeze([
    ["github.com", "GitHub"],
    ["gitlab.com", "GitLab"],
    ["replit.com", "Replit"],
    ["lovable.dev", "Lovable"],
    ["v0.dev", "v0"],
    ["bolt.new", "Bolt"],
    ["stackblitz.com", "StackBlitz"],
    ["codepen.io", "CodePen"],
    ["codesandbox.io", "CodeSandbox"],
    ["vercel.com", "Vercel"],
    ["netlify.com", "Netlify"],
    ["stackoverflow.com", "Stack Overflow"],
    ["notion.so", "Notion"],
    ["obsidian.md", "Obsidian"],
    ["coda.io", "Coda"],
    ["linear.app", "Linear"],
    ["docs.google.com", "Google Docs"],
    ["docs.new", "Google Docs"],
    ["sheets.new", "Google Sheets"],
    ["slides.new", "Google Slides"],
    ["quip.com", "Quip"],
    ["paper.dropbox.com", "Dropbox Paper"],
    ["roamresearch.com", "Roam Research"],
    ["craft.do", "Craft"],
    ["slite.com", "Slite"],
    ["hackmd.io", "HackMD"],
    ["medium.com", "Medium"],
    ["substack.com", "Substack"],
    ["getpocket.com", "Pocket"],
    ["readwise.io", "Readwise"],
    ["omnivore.app", "Omnivore"],
    ["wikipedia.org", "Wikipedia"],
    ["feedly.com", "Feedly"],
    ["instapaper.com", "Instapaper"],
    ["app.slack.com", "Slack (web)"],
    ["teams.microsoft.com", "Teams (web)"],
    ["discord.com", "Discord (web)"],
    ["web.telegram.org", "Telegram (web)"],
    ["web.whatsapp.com", "WhatsApp (web)"],
    ["figma.com", "Figma"],
    ["figjam.com", "FigJam"],
    ["canva.com", "Canva"],
    ["miro.com", "Miro"],
    ["atlassian.net", "Atlassian (Jira/Confluence)"],
    ["asana.com", "Asana"],
    ["monday.com", "monday.com"],
    ["clickup.com", "ClickUp"],
    ["trello.com", "Trello"],
    ["basecamp.com", "Basecamp"],
    ["airtable.com", "Airtable"],
    ["todoist.com", "Todoist"],
    ["salesforce.com", "Salesforce"],
    ["hubspot.com", "HubSpot"],
    ["pipedrive.com", "Pipedrive"],
    ["intercom.com", "Intercom"],
    ["zendesk.com", "Zendesk"],
    ["frontapp.com", "Front"],
    ["loom.com", "Loom"],
    ["gong.io", "Gong"],
    ["chorus.ai", "Chorus"],
    ["claude.ai", "Claude"],
    ["cursor.com", "Cursor"],
    ["x.com", "X (Twitter)"],
]);

export function appDisplayName(pattern) {
    const lowered = String(pattern).toLowerCase();
    const row = APP_DISPLAY_NAMES.find(([key]) => lowered.includes(key));
    return row ? row[1] : pattern;
}

// A domain counts only as a whole host name or its tail: "x.com" names
// "x.com/home" and "mobile.x.com", never "netflix.com" or "box.com".
const HOST_CHAR = /[a-z0-9-]/;
function containsDomain(text, domain) {
    for (let at = text.indexOf(domain); at !== -1; at = text.indexOf(domain, at + 1)) {
        const before = at === 0 ? "" : text[at - 1];
        const after = text[at + domain.length] ?? "";
        if (!HOST_CHAR.test(before) && !HOST_CHAR.test(after)) return true;
    }
    return false;
}

export function siteDisplayName(pattern) {
    const lowered = String(pattern).toLowerCase();
    const row = SITE_DISPLAY_NAMES.find(([key]) => containsDomain(lowered, key));
    return row ? row[1] : pattern;
}

export function ruleDisplayName(pattern) {
    const site = siteDisplayName(pattern);
    if (site !== pattern) return site;
    const app = appDisplayName(pattern);
    return app !== pattern ? app : pattern;
}

// Reports the focused browser window's active tab (address and title) to Pondrik through its
// native-messaging host, whenever it changes and on a slow heartbeat, so that the program knows
// this browser is still there. Nothing else is read and nothing is sent anywhere else.

const HOST = "com.brightfen.pondrik";
const HEARTBEAT_MS = 5000;
const RECONNECT_MS = 10000;
// Longer addresses (data: and the like) are cut: their scheme, host and path come first, and
// the host takes reports far longer than both limits.
const MAX_URL = 8192;
const MAX_TITLE = 1024;

let port = null;
let reconnectTimer = null;

function connect() {
    if (port || reconnectTimer) return;
    try {
        port = chrome.runtime.connectNative(HOST);
    } catch (e) {
        port = null;
        scheduleReconnect();
        return;
    }
    port.onDisconnect.addListener(() => {
        // Reading lastError keeps the browser from logging it as unchecked.
        void chrome.runtime.lastError;
        port = null;
        scheduleReconnect();
    });
}

// The host is missing until the program has run once, and ends when the program's side breaks.
function scheduleReconnect() {
    if (reconnectTimer) return;
    reconnectTimer = setTimeout(() => {
        reconnectTimer = null;
        connect();
        report();
    }, RECONNECT_MS);
}

// A text of at most `max` UTF-16 units, never ending in half of a character, with any half
// character the text held replaced, so that it reads as UTF-8.
function cutText(text, max) {
    let end = Math.min(text.length, max);
    const last = text.charCodeAt(end - 1);
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end -= 1;
    return text.slice(0, end).replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, "\ufffd");
}

// The pages a browser shows in a new tab, under whatever address it serves them from: reported
// as the new-tab address that the program knows.
const NEW_TAB_PAGE = /^chrome:\/\/(newtab|new-tab-page|new-tab-page-third-party)([/?#]|$)/i;
const NEW_TAB_URL = "chrome://newtab/";

// The tab's address; a tab that has not committed its first page yet (a new tab, for a moment)
// has only the address it is going to.
function addressOf(tab) {
    const url = typeof tab.url === "string" && tab.url !== "" ? tab.url : tab.pendingUrl;
    if (typeof url !== "string") return "";
    return NEW_TAB_PAGE.test(url) ? NEW_TAB_URL : cutText(url, MAX_URL);
}

// The focused window's active tab. `focusLeft`: the browser said that none of the windows this
// extension sees has the focus (an incognito window, where it does not run, or another program).
async function currentTab(focusLeft) {
    let win;
    try {
        win = await chrome.windows.getLastFocused({ populate: true });
    } catch (e) {
        return { url: "", title: "", focused: false };
    }
    const tab = (win.tabs || []).find((t) => t.active);
    const url = tab ? addressOf(tab) : "";
    const title = tab && typeof tab.title === "string" ? cutText(tab.title, MAX_TITLE) : "";
    return { url, title, focused: !focusLeft && win.focused === true };
}

async function report(focusLeft = false) {
    connect();
    if (!port) return;
    const tab = await currentTab(focusLeft);
    try {
        port.postMessage(tab);
    } catch (e) {
        port = null;
        scheduleReconnect();
    }
}

chrome.tabs.onActivated.addListener(() => report());
chrome.tabs.onUpdated.addListener((_id, change, tab) => {
    if (tab.active && (change.url !== undefined || change.title !== undefined || change.status === "complete")) {
        report();
    }
});
chrome.windows.onFocusChanged.addListener((windowId) => report(windowId === chrome.windows.WINDOW_ID_NONE));
chrome.runtime.onStartup.addListener(() => report());
chrome.runtime.onInstalled.addListener(() => report());

// An open port keeps this worker running, so the heartbeat goes on while the host is there.
setInterval(() => report(), HEARTBEAT_MS);
report();

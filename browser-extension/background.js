// Reports the focused browser window's active tab (address and title) to Pondrik through its
// native-messaging host, whenever it changes and on a slow heartbeat, so that the program knows
// this browser is still there. Nothing else is read and nothing is sent anywhere else.

const HOST = "com.brightfen.pondrik";
const HEARTBEAT_MS = 5000;
const RECONNECT_MS = 10000;
// Longer addresses (data: and the like) say nothing about the site and are not sent.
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

async function currentTab() {
    let win;
    try {
        win = await chrome.windows.getLastFocused({ populate: true });
    } catch (e) {
        return { url: "", title: "", focused: false };
    }
    const tab = (win.tabs || []).find((t) => t.active);
    const url = tab && typeof tab.url === "string" && tab.url.length <= MAX_URL ? tab.url : "";
    const title = tab && typeof tab.title === "string" ? tab.title.slice(0, MAX_TITLE) : "";
    return { url, title, focused: win.focused === true };
}

async function report() {
    connect();
    if (!port) return;
    const tab = await currentTab();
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
chrome.windows.onFocusChanged.addListener(() => report());
chrome.runtime.onStartup.addListener(() => report());
chrome.runtime.onInstalled.addListener(() => report());

// An open port keeps this worker running, so the heartbeat goes on while the host is there.
setInterval(() => report(), HEARTBEAT_MS);
report();

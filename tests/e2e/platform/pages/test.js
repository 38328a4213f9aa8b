// Drives the framework from inside the pages; every finding goes to the harness as a "report".
import * as platform from "./bridge/platform.js";

const me = platform.currentWindow().label;
const report = (what, detail = null) => platform.invoke("report", { what, detail });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function listenAndReport(event) {
    await platform.listen(event, (e) => report(`got:${event}`, e.payload));
}

// The pet's clips are read by the page itself, whole, from the resource folder; the harness compares
// what arrived with the file.
const base64 = (buffer) => {
    let text = "";
    for (const byte of new Uint8Array(buffer)) text += String.fromCharCode(byte);
    return btoa(text);
};

async function fetchClip() {
    const path = await platform.resolveResource("videos/test/clip.mov");
    const whole = await fetch(platform.convertFileSrc(path));
    if (!whole.ok) throw `fetch status ${whole.status}`;
    const part = await fetch(platform.convertFileSrc(path), { headers: { Range: "bytes=100-199" } });
    return {
        status: whole.status,
        type: whole.headers.get("Content-Type"),
        base64: base64(await whole.arrayBuffer()),
        rangeStatus: part.status,
        rangeBase64: base64(await part.arrayBuffer()),
    };
}

async function refusedFetch(url) {
    try {
        const r = await fetch(url);
        return `served:${r.status}:${(await r.text()).slice(0, 20)}`;
    } catch (e) {
        return "refused";
    }
}

// A frame's call is not the page's, whatever the page's address: here a blank frame of this very
// page calls without the page's token, as a frame of another origin would have to.
async function callFromAFrame() {
    const frame = document.createElement("iframe");
    document.body.appendChild(frame);
    try {
        await frame.contentWindow.webkit.messageHandlers.pondrik.postMessage({ cmd: "echo", args: {} });
        return "answered";
    } catch (e) {
        return e && e.message ? e.message : String(e);
    } finally {
        frame.remove();
    }
}

async function mainScenario() {
    await report("inline-script", document.documentElement.dataset.early ?? "blocked");
    let evaluated = "blocked";
    try {
        evaluated = String(eval("1 + 1"));
    } catch (e) {}
    await report("eval", evaluated); // the security policy came with the page
    await report("echo", await platform.invoke("echo", { n: 1, s: "é\"\n" }));
    try {
        await platform.invoke("fail", { text: "it failed: ü" });
        await report("fail", "resolved");
    } catch (e) {
        await report("fail", e);
    }
    try {
        await platform.invoke("no_such_command");
    } catch (e) {
        await report("unknown", e);
    }
    localStorage.setItem("pondrik-shared", "from-main");
    await listenAndReport("bg-event");
    await listenAndReport("targeted");
    const secondReady = new Promise((resolve) => platform.listen("second-ready", () => resolve()));
    await platform.createWindow("ui-second", { url: "/index.html?role=second", title: "Second", width: 320, height: 240, center: true });
    await secondReady;
    const labels = (await platform.getAllWindows()).map((w) => w.label).sort();
    await report("windows", labels);
    await platform.invoke("emit_from_thread", { event: "bg-event", payload: { n: 7 } });
    await platform.invoke("emit_from_thread", { event: "targeted", payload: "x", to: "ui-second" });
    try {
        await report("clip", await fetchClip());
    } catch (e) {
        await report("clip", { error: String(e) });
    }
    await report("outside", await refusedFetch(platform.convertFileSrc("/etc/passwd")));
    const res = await platform.resolveResource("videos");
    await report("traversal", await refusedFetch(platform.convertFileSrc(res + "/%2e%2e/%2e%2e/secret.txt")));
    await report("traversal-escaped", await refusedFetch(`asset://localhost${res}/%2e%2e%2f%2e%2e%2fsecret.txt`));
    await report("link-out", await refusedFetch(platform.convertFileSrc(res + "/../link-out")));
    await platform.currentWindow().setPosition({ x: 100, y: 120 });
    await sleep(300);
    await report("moved-to", await platform.currentWindow().outerPosition());
    await platform.currentWindow().setFocus();
    await sleep(300);
    await (await platform.getWindow("ui-second")).setFocus();
    await report("frame-call", await callFromAFrame());
    await platform.invoke("open_foreign");
    await report("main-done");
}

async function secondScenario() {
    await platform.currentWindow().onFocusChanged((e) => e.payload && report("focused"));
    await listenAndReport("bg-event");
    await listenAndReport("targeted");
    await report("shared-storage", localStorage.getItem("pondrik-shared"));
    await platform.emit("second-ready", {});
}

async function navigateAway() {
    // Neither a blank document nor another origin may replace the page; the harness asks for this
    // last.
    location.href = "about:blank";
    await sleep(1000);
    await report("still-here-after-blank", location.href);
    location.href = "https://example.com/";
    await sleep(1500);
    await report("still-here", location.href);
}

const role = new URLSearchParams(location.search).get("role");
const scenarios = { second: secondScenario, idle: async () => {} };
const run = scenarios[role] ?? mainScenario;
run().catch((e) => report("error", String(e)));
if (!role) {
    platform.listen("navigate-away", () => navigateAway());
}

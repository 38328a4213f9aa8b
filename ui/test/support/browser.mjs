// The browser-test rig: the built pages (dist-test/, made by `node build.mjs --test`) served on
// 127.0.0.1 with the program's security policy, loaded in Debian's Chromium by playwright-core,
// with the fake program (fake-platform.js) in place of the desktop program.
//
//     import { startRig } from "./browser.mjs";
//     const rig = await startRig();              // in before(); rig.close() in after()
//     const page = await rig.open("?view=preferences", { label: "ui-preferences",
//         storage: { "pondrik-pet-name": "Snappy" } });
//     await page.evaluate(() => __fakePlatform.emit("switch-tab", { tab: "rules" }));
//     page.consoleLines                           // every console line of the page, in order
//     await rig.exposeModules(page);             // then page.evaluate(() => __pages.getAnimal())
//
// Each `open` gets a fresh browser context (its own local storage) unless `context` is given:
// pass `context: page.context()` to open a second window that shares the first one's storage.
import http from "node:http";
import { readFile, readdir } from "node:fs/promises";
import { createHash } from "node:crypto";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { installFakePlatform } from "./fake-platform.js";

const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const distDir = path.join(uiRoot, "dist-test");

const CHROMIUM_ARGS = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
];

const MIME = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
};

// The policy the program sends with every page (content_security_policy() in src/app_context.cpp):
// inline scripts run only by their hash, so a page that breaks it fails here as it would there.
function securityPolicy(html) {
    const hashes = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map(
        (m) => `'sha256-${createHash("sha256").update(m[1]).digest("base64")}'`,
    );
    return [
        "default-src 'self'",
        "connect-src 'self' ws: wss: asset:",
        ["script-src 'self'", ...hashes].join(" "),
        "style-src 'self' 'unsafe-inline'",
        "img-src 'self' asset: blob:",
        "media-src 'self' asset: blob:",
    ].join("; ");
}

async function startServer() {
    const files = new Map();
    for (const entry of await readdir(distDir, { recursive: true, withFileTypes: true })) {
        if (!entry.isFile()) continue;
        const full = path.join(entry.parentPath ?? entry.path, entry.name);
        files.set("/" + path.relative(distDir, full).split(path.sep).join("/"), await readFile(full));
    }
    const index = files.get("/index.html");
    if (!index) throw new Error("dist-test/index.html is missing: run `node build.mjs --test`");
    const policy = securityPolicy(index.toString("utf8"));
    const server = http.createServer((req, res) => {
        const { pathname } = new URL(req.url, "http://127.0.0.1");
        const name = pathname === "/" ? "/index.html" : pathname;
        const body = files.get(name);
        if (!body) {
            res.writeHead(404).end();
            return;
        }
        res.writeHead(200, {
            "Content-Type": MIME[path.extname(name)] ?? "application/octet-stream",
            "Content-Security-Policy": policy,
        });
        res.end(body);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

export async function startRig() {
    const { server, origin } = await startServer();
    const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: CHROMIUM_ARGS });

    /**
     * Opens index.html with `search` ("" for the pet page, "?view=..." for the others).
     * options: label (the window's label, default "main"), windows (labels that exist at start),
     * storage (local storage to seed before any script runs), context (share an earlier page's
     * context), clock (install Playwright's fake clock before the page loads).
     */
    async function open(search = "", options = {}) {
        const context = options.context ?? (await browser.newContext());
        const page = await context.newPage();
        page.consoleLines = [];
        page.on("console", (msg) => page.consoleLines.push(msg.text()));
        page.on("pageerror", (err) => page.consoleLines.push(`pageerror: ${err.message}`));
        if (options.clock) await page.clock.install();
        await page.addInitScript(installFakePlatform, {
            label: options.label ?? "main",
            windows: options.windows,
        });
        if (options.storage) {
            await page.addInitScript((entries) => {
                // Only on the page's first load, so that a reload keeps what the page stored.
                if (sessionStorage.getItem("rig-seeded")) return;
                sessionStorage.setItem("rig-seeded", "1");
                for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
            }, options.storage);
        }
        await page.goto(origin + "/" + search);
        return page;
    }

    /** Makes the page's modules reachable as `__pages` (see page-harness.js). */
    async function exposeModules(page) {
        const harness = [...(await readdir(path.join(distDir, "assets")))].find((f) => f.startsWith("harness-"));
        await page.addScriptTag({ type: "module", url: `/assets/${harness}` });
        await page.waitForFunction(() => globalThis.__pages !== undefined);
    }

    async function close() {
        await browser.close();
        await new Promise((resolve) => server.close(resolve));
    }

    return { origin, browser, open, exposeModules, close };
}

/** Waits until a console line starting with `prefix` has appeared, and returns it. */
export async function consoleLine(page, prefix, timeout = 15000) {
    const deadline = Date.now() + timeout;
    for (;;) {
        const line = page.consoleLines.find((l) => l.startsWith(prefix));
        if (line) return line;
        if (Date.now() > deadline) {
            throw new Error(`no console line starting with ${JSON.stringify(prefix)} in:\n${page.consoleLines.join("\n")}`);
        }
        await new Promise((r) => setTimeout(r, 20));
    }
}

/** Console lines that report a violated security policy or an uncaught error. */
export function problemLines(page) {
    return page.consoleLines.filter((l) => /Content Security Policy|pageerror|Refused to/.test(l));
}

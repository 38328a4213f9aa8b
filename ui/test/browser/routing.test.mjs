// One page, index.html, serves every window; its `view` decides the screen.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startRig, consoleLine, problemLines } from "../support/browser.mjs";

let rig;
before(async () => {
    rig = await startRig();
});
after(() => rig?.close());

const resolveCalls = (page) =>
    page.evaluate(() => __fakePlatform.argsOf("plugin:path|resolve_directory").map((a) => a.path));

async function look(page) {
    return page.evaluate(() => {
        const style = (el) => getComputedStyle(el);
        return {
            bodyClasses: [...document.body.classList],
            rootInlineBackground: document.documentElement.style.background,
            rootBackground: style(document.documentElement).backgroundColor,
            bodyBackground: style(document.body).backgroundColor,
            canvasDisplay: style(document.getElementById("pet-canvas")).display,
            canvasBackground: style(document.getElementById("pet-canvas")).backgroundColor,
        };
    });
}

const TRANSPARENT = "rgba(0, 0, 0, 0)";
const DARK = "rgb(18, 18, 30)";

test("without a view the page is the transparent pet page", async () => {
    for (const search of ["", "?view="]) {
        const page = await rig.open(search);
        await consoleLine(page, "[main] view =");
        await page.waitForFunction(() => __fakePlatform.argsOf("plugin:path|resolve_directory").length === 2);
        assert.deepEqual(await look(page), {
            bodyClasses: [],
            rootInlineBackground: "",
            rootBackground: TRANSPARENT,
            bodyBackground: TRANSPARENT,
            canvasDisplay: "block",
            canvasBackground: TRANSPARENT,
        }, search);
        assert.deepEqual((await resolveCalls(page)).sort(), ["images", "videos/alligator"]);
        assert.equal(await page.locator("#preferences-window, #classify-site, #intent-prompt, #onboarding-root").count(), 0);
        assert.deepEqual(problemLines(page), []);
        await page.context().close();
    }
});

test("an unknown view shows the pet page, after the early dark paint that any view gets", async () => {
    const page = await rig.open("?view=bogus");
    await page.waitForFunction(() => __fakePlatform.argsOf("plugin:path|resolve_directory").length === 2);
    const seen = await look(page);
    assert.deepEqual(seen.bodyClasses, []);
    assert.equal(seen.canvasDisplay, "block");
    assert.equal(seen.rootInlineBackground, DARK);
    await page.context().close();
});

test("each view routes to its screen, on the dark background from the first paint", async (t) => {
    const cases = [
        { search: "?view=preferences", root: "#preferences-window", classes: ["ui-mode"], assets: true },
        { search: "?view=onboarding", root: "#onboarding-root", classes: ["ui-mode", "onboarding-mode"], assets: true },
        { search: "?view=classify&domain=news.example.com", root: "#classify-site", classes: ["ui-mode"], assets: false },
        { search: "?view=intent&payload=3%3A412%3Acoding%3Adistract", root: "#intent-prompt", classes: ["ui-mode"], assets: false },
    ];
    for (const c of cases) {
        await t.test(c.search, async () => {
            const page = await rig.open(c.search, { label: `ui-${new URLSearchParams(c.search).get("view")}` });
            await page.waitForSelector(c.root);
            const seen = await look(page);
            assert.deepEqual(seen.bodyClasses, c.classes);
            assert.equal(seen.rootInlineBackground, DARK);
            assert.equal(seen.bodyBackground, DARK);
            assert.equal(seen.canvasDisplay, "none");
            assert.equal((await resolveCalls(page)).length > 0, c.assets);
            const line = await consoleLine(page, "[main] view =");
            assert.equal(line, `[main] view = ${new URLSearchParams(c.search).get("view")} search = ${c.search}`);
            assert.deepEqual(problemLines(page), []);
            await page.context().close();
        });
    }
});

test("the classify window shows its domain as text, and unknown without one", async () => {
    const domain = '<img src=x onerror="alert(1)">.example';
    const page = await rig.open(`?view=classify&domain=${encodeURIComponent(domain)}`, { label: "ui-classify" });
    await page.waitForSelector(".classify-domain");
    assert.equal(await page.textContent(".classify-domain"), domain);
    assert.equal(await page.locator("#classify-site img").count(), 0);
    await page.context().close();

    for (const search of ["?view=classify", "?view=classify&domain="]) {
        const bare = await rig.open(search, { label: "ui-classify" });
        await bare.waitForSelector(".classify-domain");
        assert.equal(await bare.textContent(".classify-domain"), "unknown");
        await bare.context().close();
    }
});

// The intent window went by the page's own way out, once: "intent-closed", then the close.
async function expectClosedOnce(page) {
    await page.waitForFunction(() => !__fakePlatform.windows.includes("ui-intent"));
    const calls = await page.evaluate(() =>
        __fakePlatform.calls.filter((c) => /emit|close|destroy/.test(c.cmd)).map((c) => [c.cmd, c.args.event ?? c.args.label]),
    );
    assert.deepEqual(calls, [
        ["plugin:event|emit", "intent-closed"],
        ["plugin:window|close", "ui-intent"],
    ]);
}

test("the intent prompt's close tells the pet page before the window closes", async () => {
    const page = await rig.open("?view=intent&payload=1%3A5%3Acoding%3Afocus", { label: "ui-intent", windows: ["main", "ui-intent"] });
    await page.click("#intent-skip");
    await expectClosedOnce(page);
    await page.context().close();
});

test("closing the intent window from its title bar or the window manager tells the pet page once", async () => {
    const page = await rig.open("?view=intent&payload=1%3A5%3Acoding%3Afocus", { label: "ui-intent", windows: ["main", "ui-intent"] });
    await page.waitForSelector("#intent-prompt");
    // Two quick clicks on the close button, then the page's own way out on top.
    const heard = await page.evaluate(() => [
        __fakePlatform.emit("window-close-requested:ui-intent"),
        __fakePlatform.emit("window-close-requested:ui-intent"),
    ]);
    assert.deepEqual(heard, [true, true]);
    await page.click("#intent-skip").catch(() => {});
    await expectClosedOnce(page);
    await page.context().close();
});

test("Preferences: the tab left in local storage wins and is removed; else the address; else pet", async (t) => {
    const cases = [
        { search: "?view=preferences&tab=goals", stored: "rules", tab: "rules", log: "storedTab = rules urlTab = goals → tab = rules" },
        { search: "?view=preferences&tab=goals", stored: null, tab: "goals", log: "storedTab = null urlTab = goals → tab = goals" },
        { search: "?view=preferences", stored: null, tab: "pet", log: "storedTab = null urlTab = null → tab = pet" },
        { search: "?view=preferences&tab=nonsense", stored: null, tab: "pet", log: "storedTab = null urlTab = nonsense → tab = nonsense" },
    ];
    for (const c of cases) {
        await t.test(`${c.search} stored=${c.stored}`, async () => {
            const storage = c.stored ? { "pondrik-prefs-tab": c.stored } : undefined;
            const page = await rig.open(c.search, { label: "ui-preferences", storage });
            await page.waitForSelector(".prefs-tab.active");
            assert.equal(await page.getAttribute(".prefs-tab.active", "data-tab"), c.tab);
            assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-prefs-tab")), null);
            assert.equal(await consoleLine(page, "[prefs] tabOverride ="), `[prefs] tabOverride = ${c.log}`);
            await page.context().close();
        });
    }
});

test("a failure to resolve the asset folders stops the page before its screen", async () => {
    const page = await rig.open("?view=preferences", { label: "ui-preferences" });
    await page.waitForSelector("#preferences-window");
    // Reload with the resource folder refused from the first call on.
    await page.addInitScript(() => __fakePlatform.reject("plugin:path|resolve_directory", "no resource folder"));
    await page.reload();
    await consoleLine(page, "[main] page start failed:");
    assert.equal(await page.locator("#preferences-window").count(), 0);
    assert.equal((await look(page)).rootBackground, DARK, "only the background shows");
    await page.context().close();
});

test("Preferences Done destroys the window, and closes it when destroying fails", async () => {
    const page = await rig.open("?view=preferences", { label: "ui-preferences", windows: ["main", "ui-preferences"] });
    await page.waitForSelector(".prefs-done");
    await page.evaluate(() => __fakePlatform.reject("plugin:window|destroy", "refused"));
    await page.click(".prefs-done");
    await page.waitForFunction(() => __fakePlatform.argsOf("plugin:window|close").length === 1);
    await consoleLine(page, "Preferences window destroy failed, falling back to close: refused");
    await page.context().close();
});

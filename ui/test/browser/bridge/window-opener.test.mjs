// openUIWindow: open, focus or replace a window by label, one open per label at a time.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startRig, consoleLine } from "../../support/browser.mjs";

let rig;
before(async () => {
    rig = await startRig();
});
after(() => rig?.close());

// The pet page of a returning user (a first run would open onboarding by itself),
// with its modules reachable as __pages.
const RETURNING_USER = { "pondrik-animal": "alligator", "pondrik-onboarding-completed": "true" };
async function petPage(options = {}) {
    const page = await rig.open("", { storage: RETURNING_USER, ...options });
    await rig.exposeModules(page);
    return page;
}

// The window operations the page asked for, in order, as "cmd label[ url]".
const windowOps = (page) =>
    page.evaluate(() =>
        __fakePlatform.calls
            .filter((c) => /^plugin:(window|webview)\|(get_all_windows|destroy|create_webview_window|set_focus)$/.test(c.cmd))
            .map((c) => [c.cmd.split("|")[1], c.args.label, c.args.options?.url].filter(Boolean).join(" ")),
    );

test("two quick opens of the classify prompt leave one window, showing the second domain", async () => {
    const page = await petPage();
    await page.evaluate(() =>
        Promise.all([__pages.openUIWindow("classify", "first.example"), __pages.openUIWindow("classify", "second.example")]),
    );
    const state = await page.evaluate(() => ({ windows: __fakePlatform.windows, options: __fakePlatform.windowOptions["ui-classify"] }));
    assert.deepEqual(state.windows, ["main", "ui-classify"]);
    assert.deepEqual(state.options, {
        url: "/?view=classify&domain=second.example",
        title: "Classify Site",
        width: 480,
        height: 520,
        center: true,
        decorations: true,
        resizable: false,
        alwaysOnTop: true,
    });
    // The second open began only after the first had created its window.
    assert.deepEqual(await windowOps(page), [
        "get_all_windows",
        "create_webview_window ui-classify /?view=classify&domain=first.example",
        "get_all_windows",
        "destroy ui-classify",
        "create_webview_window ui-classify /?view=classify&domain=second.example",
    ]);
    assert.ok(page.consoleLines.includes("[openUIWindow] view=classify label=ui-classify payload=second.example"));
    assert.ok(page.consoleLines.includes("[openUIWindow] creating webview url=/?view=classify&domain=second.example"));

    // The window made for that address shows the second domain.
    const shown = await rig.open(state.options.url.slice(1), { label: "ui-classify" });
    await shown.waitForSelector(".classify-domain");
    assert.equal(await shown.textContent(".classify-domain"), "second.example");
    await shown.context().close();
    await page.context().close();
});

test("two quick intent opens: one window remains, with the second payload", async () => {
    const page = await petPage();
    await page.evaluate(() =>
        Promise.all([__pages.openUIWindow("intent", "1:60:coding:focus"), __pages.openUIWindow("intent", "3:412:coding:distract")]),
    );
    const state = await page.evaluate(() => {
        const { url, unheardCloseEvent } = __fakePlatform.windowOptions["ui-intent"];
        return { windows: __fakePlatform.windows, url, unheardCloseEvent };
    });
    // Closed before its page takes the close over, the window is told of by the program.
    assert.deepEqual(state, { windows: ["main", "ui-intent"], url: "/?view=intent&payload=3%3A412%3Acoding%3Adistract", unheardCloseEvent: "intent-closed" });
    await page.context().close();
});

test("Preferences already open: focus it and switch its tab; nothing is stored", async () => {
    const page = await petPage({ windows: ["main", "ui-preferences"] });
    await page.evaluate(() => __pages.openUIWindow("preferences", "stats"));
    const seen = await page.evaluate(() => ({
        focused: __fakePlatform.focused,
        emitted: __fakePlatform.emitted,
        created: __fakePlatform.argsOf("plugin:webview|create_webview_window").length,
        stored: localStorage.getItem("pondrik-prefs-tab"),
    }));
    assert.deepEqual(seen, {
        focused: ["ui-preferences"],
        emitted: [{ event: "switch-tab", payload: { tab: "stats" }, target: "ui-preferences" }],
        created: 0,
        stored: null,
    });
    // Without a tab it is only focused.
    await page.evaluate(() => __pages.openUIWindow("preferences"));
    assert.equal(await page.evaluate(() => __fakePlatform.emitted.length), 1);
    await page.context().close();
});

test("Preferences closed: the tab goes through local storage to the new window, which opens at it", async () => {
    const page = await petPage();
    await page.evaluate(() => __pages.openUIWindow("preferences", "rules"));
    const seen = await page.evaluate(() => ({
        stored: localStorage.getItem("pondrik-prefs-tab"),
        options: __fakePlatform.windowOptions["ui-preferences"],
    }));
    assert.deepEqual(seen, {
        stored: "rules",
        options: {
            url: "/?view=preferences&tab=rules",
            title: "Pondrik",
            width: 760,
            height: 620,
            center: true,
            decorations: true,
            resizable: true,
            alwaysOnTop: false,
            minWidth: 620,
            minHeight: 480,
        },
    });
    // The new window shares the pet page's local storage.
    const prefs = await rig.open("?view=preferences", { label: "ui-preferences", context: page.context() });
    await prefs.waitForSelector(".prefs-tab.active");
    assert.equal(await prefs.getAttribute(".prefs-tab.active", "data-tab"), "rules");
    assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-prefs-tab")), null);
    await page.context().close();
});

test("onboarding is focused, not replaced, when it is already open", async () => {
    const page = await petPage({ windows: ["main", "ui-onboarding"] });
    await page.evaluate(() => __pages.openUIWindow("onboarding"));
    assert.deepEqual(await windowOps(page), ["get_all_windows", "set_focus ui-onboarding"]);
    await page.context().close();
});

test("a creation that never confirms times out after 5 s; the next open of the label goes ahead", async () => {
    const page = await petPage({ clock: true });
    // Only runFor moves time, however slowly the machine runs the steps.
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    await page.evaluate(() => __fakePlatform.answer("plugin:webview|create_webview_window", () => new Promise(() => {})));
    const first = page.evaluate(() => __pages.openUIWindow("intent", "1:0:idle:focus").then(() => "done"));
    await page.clock.runFor(4900);
    assert.ok(!page.consoleLines.some((l) => l.includes("timed out")));
    await page.clock.runFor(200);
    assert.equal(await first, "done");
    assert.ok(page.consoleLines.includes("[openUIWindow] timed out waiting for ui-intent creation event"));

    await page.evaluate(() => __fakePlatform.answer("plugin:webview|create_webview_window", () => null));
    await page.evaluate(() => __pages.openUIWindow("intent", "2:0:idle:focus"));
    assert.equal(await page.evaluate(() => __fakePlatform.argsOf("plugin:webview|create_webview_window").length), 2);
    await page.context().close();
});

test("failures are logged and never reach the caller", async (t) => {
    const cases = [
        {
            name: "refused creation",
            setup: () => __fakePlatform.reject("plugin:webview|create_webview_window", "label not allowed"),
            windows: ["main"],
            line: "[openUIWindow] creating ui-classify failed: label not allowed",
        },
        {
            name: "stale window that cannot be destroyed",
            setup: () => __fakePlatform.reject("plugin:window|destroy", "busy"),
            windows: ["main", "ui-classify"],
            line: "[openUIWindow] destroy of stale ui-classify failed: busy",
        },
        {
            name: "window list unavailable",
            setup: () => __fakePlatform.reject("plugin:window|get_all_windows", "no windows"),
            windows: ["main"],
            line: "[openUIWindow] look-up of ui-classify failed: no windows",
        },
    ];
    for (const c of cases) {
        await t.test(c.name, async () => {
            const page = await petPage({ windows: c.windows });
            await page.evaluate(c.setup);
            assert.equal(await page.evaluate(() => __pages.openUIWindow("classify", "x.example").then(() => "resolved")), "resolved");
            await consoleLine(page, c.line);
            await page.context().close();
        });
    }
});

// The Preferences window's frame: its tabs, the "switch-tab" event and closing.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startRig, consoleLine, problemLines } from "../../support/browser.mjs";

let rig;
before(async () => {
    rig = await startRig();
});
after(() => rig?.close());

async function prefs(search = "?view=preferences", options = {}) {
    const page = await rig.open(search, { label: "ui-preferences", windows: ["main", "ui-preferences"], ...options });
    await page.waitForSelector(".picker-content, .prefs-tab.active");
    // The listener is registered once the first tab is shown.
    await page.waitForFunction(() => __fakePlatform.listening.has("switch-tab"));
    return page;
}

const activeTab = (page) => page.getAttribute(".prefs-tab.active", "data-tab");

test("the frame: title, Done and the four tabs in order", async () => {
    const page = await prefs("?view=preferences&tab=nonsense");
    const seen = await page.evaluate(() => ({
        title: document.querySelector("#preferences-window .prefs-header h1").textContent,
        done: document.querySelector(".prefs-header .prefs-done").textContent,
        tabs: [...document.querySelectorAll(".prefs-sidebar .prefs-tab")].map((b) => [b.dataset.tab, b.textContent]),
    }));
    assert.deepEqual(seen, {
        title: "Pondrik",
        done: "Done",
        tabs: [["pet", "Pet"], ["rules", "Rules"], ["goals", "Goals"], ["stats", "Stats"]],
    });
    assert.equal(await activeTab(page), "pet");
    assert.deepEqual(problemLines(page), []);
    await page.context().close();
});

test("choosing the shown tab again keeps its content as it is", async () => {
    const page = await prefs();
    await page.evaluate(() => (document.querySelector(".picker-content").dataset.marked = "1"));
    await page.click('.prefs-tab[data-tab="pet"]');
    await page.evaluate(() => __fakePlatform.emit("switch-tab", { tab: "pet" }));
    await new Promise((r) => setTimeout(r, 50));
    assert.equal(await page.locator('.picker-content[data-marked="1"]').count(), 1);
    await page.context().close();
});

test("switch-tab brings up a known tab and ignores any other", async () => {
    const page = await prefs();
    await page.evaluate(() => __fakePlatform.emit("switch-tab", { tab: "goals" }));
    await page.waitForFunction(() => document.querySelector(".prefs-tab.active")?.dataset.tab === "goals");
    for (const payload of [{ tab: "bogus" }, {}, null]) {
        await page.evaluate((p) => __fakePlatform.emit("switch-tab", p), payload);
    }
    await page.evaluate(() => __fakePlatform.emit("switch-tab", { tab: "pet" }));
    await page.waitForSelector(".picker-content");
    assert.equal(await activeTab(page), "pet");
    assert.equal(await page.locator(".prefs-tab.active").count(), 1);
    await page.context().close();
});

test("Done stops listening before the window goes", async () => {
    const page = await prefs();
    await page.click(".prefs-done");
    await page.waitForFunction(() => __fakePlatform.argsOf("plugin:window|destroy").length === 1);
    const order = await page.evaluate(() =>
        __fakePlatform.calls.map((c) => c.cmd).filter((c) => c === "plugin:event|unlisten" || c === "plugin:window|destroy"),
    );
    assert.deepEqual(order, ["plugin:event|unlisten", "plugin:window|destroy"]);
    await page.context().close();
});

test("a window whose listener cannot be registered logs it and still closes", async () => {
    const page = await rig.open("?view=preferences", { label: "ui-preferences", windows: ["main", "ui-preferences"] });
    await page.waitForSelector(".picker-content");
    await page.addInitScript(() => __fakePlatform.reject("plugin:event|listen", "no events"));
    await page.reload();
    await consoleLine(page, "Failed to register preferences tab switch listener: no events");
    await page.click('.prefs-tab[data-tab="goals"]');
    await page.waitForFunction(() => document.querySelector(".prefs-tab.active")?.dataset.tab === "goals");
    await page.click(".prefs-done");
    await page.waitForFunction(() => __fakePlatform.argsOf("plugin:window|destroy").length === 1);
    await page.context().close();
});

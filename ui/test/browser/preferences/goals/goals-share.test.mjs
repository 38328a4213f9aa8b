// The Goals tab and the share card on the fake program.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startRig, consoleLine } from "../../../support/browser.mjs";
import { openPrefsTab } from "../../../support/prefs-tab.mjs";

let rig;
before(async () => {
    rig = await startRig();
});
after(() => rig?.close());

const CONFIG = {
    app_rules: [],
    site_rules: [],
    focus_mode: "monk",
    custom_categories: [{ id: "news", label: "News & <Gossip>", base: "browsing" }],
    goal: null,
};

async function goalsTab(config, answers = {}) {
    const page = await openPrefsTab(rig, "goals", config, {
        answers: { suggest_goal_targets: null, get_goal_snapshot: null, ...answers },
    });
    await page.waitForSelector(".prefs-content .goals-content");
    return page;
}

const stored = (page) => page.evaluate(() => __fakePlatform.stored);
const saves = (page) => page.evaluate(() => __fakePlatform.argsOf("set_config").length);
const waitForSaves = (page, n) => page.waitForFunction((c) => __fakePlatform.argsOf("set_config").length >= c, n);

test("goals tab", async (t) => {
    await t.test("opening without a goal stores the fallback goal and announces it", async () => {
        const page = await goalsTab(CONFIG);
        await waitForSaves(page, 1);
        const saved = await stored(page);
        assert.deepEqual(saved.goal, {
            enabled: true,
            focus_target_secs: 7200,
            max_switches_per_hr: 30,
            max_distracting_secs: 1800,
            distracting_categories: ["social", "entertainment"],
        });
        assert.equal(saved.focus_mode, "monk", "other keys stay as stored");
        assert.deepEqual(await page.evaluate(() => __fakePlatform.emitted.map((e) => [e.event, e.payload])), [
            ["goal-config-changed", {}],
        ]);
        const readouts = await page.locator(".goals-readout").allTextContents();
        assert.deepEqual(readouts, ["2h 0m", "30/hr", "30m"]);
        const chips = await page.locator(".goals-chip").allTextContents();
        assert.ok(chips.includes("News & <Gossip>"), "a custom category is offered, as text");
        assert.ok(!chips.includes("Ignore"));
        await page.waitForSelector(".goals-preview .settings-empty:has-text('No goal data yet today.')");
        await page.context().close();
    });

    await t.test("a disabled goal comes back on without asking for suggestions", async () => {
        const page = await goalsTab({
            ...CONFIG,
            goal: { enabled: false, focus_target_secs: 3600, max_distracting_secs: 600, distracting_categories: ["news"] },
        });
        await waitForSaves(page, 1);
        assert.deepEqual((await stored(page)).goal, {
            enabled: true,
            focus_target_secs: 3600,
            max_switches_per_hr: 30,
            max_distracting_secs: 600,
            distracting_categories: ["news"],
        });
        assert.equal(await page.evaluate(() => __fakePlatform.argsOf("suggest_goal_targets").length), 0);
        await page.context().close();
    });

    await t.test("sliders save on release; untracking and tracking again keeps the slider's value", async () => {
        const goal = { enabled: true, focus_target_secs: 7200, max_switches_per_hr: 30, distracting_categories: ["social"] };
        const page = await goalsTab({ ...CONFIG, goal });
        assert.equal(await saves(page), 0, "an enabled goal is not saved on opening");
        const slide = (value, event) =>
            page.$eval(
                "input[data-goal-target=focus]",
                (input, [v, e]) => {
                    input.value = v;
                    input.dispatchEvent(new Event(e, { bubbles: true }));
                },
                [value, event],
            );
        await slide("9900", "input");
        await slide("10800", "input");
        assert.equal(await page.locator("[data-readout=focus]").textContent(), "3h 0m");
        assert.equal(await saves(page), 0, "dragging saves nothing");
        await slide("10800", "change");
        await waitForSaves(page, 1);
        assert.equal((await stored(page)).goal.focus_target_secs, 10800);

        await page.click("[data-goal-track=focus]");
        await waitForSaves(page, 2);
        assert.equal("focus_target_secs" in (await stored(page)).goal, false, "untracked: the key is left out");
        assert.equal(await page.locator("[data-readout=focus]").textContent(), "off");
        assert.equal(await page.locator("input[data-goal-target=focus]").isDisabled(), true);
        await page.click("[data-goal-track=focus]");
        await waitForSaves(page, 3);
        assert.equal((await stored(page)).goal.focus_target_secs, 10800);

        // The last chip removed: the note shows and the empty list is saved.
        await page.click("[data-goal-cat=social]");
        await waitForSaves(page, 4);
        assert.deepEqual((await stored(page)).goal.distracting_categories, []);
        assert.equal(await page.locator(".goals-chip-note").count(), 1);

        // A failed save is logged and announced to nobody; the tab keeps the change.
        const announced = await page.evaluate(() => __fakePlatform.emitted.length);
        await page.evaluate(() => __fakePlatform.reject("set_config", "disk full"));
        await page.click("[data-goal-cat=social]");
        await page.waitForFunction(() => __fakePlatform.argsOf("set_config").length === 5);
        await page.waitForFunction(() => document.querySelector("[data-goal-cat=social]").classList.contains("on"));
        // The save has given up once the line is written.
        await consoleLine(page, "set_config failed: disk full");
        assert.equal(await page.evaluate(() => __fakePlatform.emitted.length), announced);
        await page.context().close();
    });

    await t.test("today's progress shows the preview rows", async () => {
        const metrics = (focus_secs, switches, distracting_secs) => ({ focus_secs, switches, distracting_secs, active_secs: 0 });
        const goal = { enabled: true, focus_target_secs: 7200, distracting_categories: [] };
        const page = await goalsTab(
            { ...CONFIG, goal },
            {
                get_goal_snapshot: {
                    goal,
                    current: metrics(9000, 3, 0),
                    yesterday: metrics(7200, 0, 0),
                    yesterday_full: null,
                    last_week: null,
                    end_min: 600,
                    is_today: true,
                },
            },
        );
        await page.waitForSelector(".goals-preview .goals-prev-row");
        assert.equal(await page.locator(".goals-prev-target").textContent(), " / 2h 0m ✓");
        assert.equal(await page.locator(".goals-prev-base.good").textContent(), "+30m vs yesterday");
        const today = await page.evaluate(() => __fakePlatform.argsOf("get_goal_snapshot")[0].date);
        assert.match(today, /^\d{4}-\d{2}-\d{2}$/);

        // Every target untracked: the preview says how to bring one back.
        await page.evaluate(() => __fakePlatform.answer("get_goal_snapshot", () => ({
            goal: { enabled: true, distracting_categories: [] },
            current: { focus_secs: 0, switches: 0, distracting_secs: 0, active_secs: 0 },
            is_today: true,
        })));
        await page.click("[data-goal-track=focus]");
        await page.waitForSelector(".goals-preview .settings-empty:has-text('Toggle on a target above to see progress.')");
        await page.context().close();
    });
});

test("share card", async (t) => {
    // A chart host with a 400 × 400 picture that leaves most of it transparent,
    // a Share button wired to it, and the command recorded.
    async function sharePage(storage) {
        const page = await rig.open("?view=preferences&tab=pet", { label: "ui-preferences", storage });
        await page.waitForSelector(".picker-content");
        await rig.exposeModules(page);
        await page.evaluate(() => {
            const host = document.createElement("div");
            host.id = "rose-host";
            host.innerHTML =
                '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400">' +
                '<rect x="100" y="100" width="50" height="50" fill="#ff0000"/>' +
                '<image href="/missing.png" x="0" y="0" width="10" height="10"/></svg>';
            const button = __pages.createShareButton();
            document.querySelector(".prefs-content").replaceChildren(button, host);
            __pages.wireShareButton(button, host, "2026-12-15");
        });
        return page;
    }

    await t.test("the picture goes out at twice its size on the dark background, named after the pet", async () => {
        const page = await sharePage({ "pondrik-pet-name": "Mr Snappy" });
        await page.evaluate(() => {
            // The command answers only when the test says so.
            __fakePlatform.answer("share_chart_image", () => new Promise((r) => (globalThis.finishShare = r)));
        });
        await page.click(".pk-share-btn");
        await page.waitForFunction(() => typeof globalThis.finishShare === "function");
        assert.equal(await page.locator(".pk-share-btn").isDisabled(), true);
        assert.equal(await page.locator(".pk-share-btn").textContent(), "Preparing…");
        await page.locator(".pk-share-btn").click({ force: true });
        await page.evaluate(() => globalThis.finishShare(null));
        await page.waitForFunction(() => !document.querySelector(".pk-share-btn").disabled);
        assert.equal(await page.locator(".pk-share-btn").textContent(), "Share");
        assert.equal(await page.locator(".pk-share-btn svg path").count(), 3);

        const calls = await page.evaluate(() => __fakePlatform.argsOf("share_chart_image"));
        assert.equal(calls.length, 1, "the second press found the button disabled");
        assert.equal(calls[0].fileName, "mr-snappy-2026-12-15.png");
        const picture = await page.evaluate(async (b64) => {
            // The page's policy allows blob: pictures, not data: ones.
            const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
            const img = new Image();
            img.src = URL.createObjectURL(new Blob([bytes], { type: "image/png" }));
            await img.decode();
            const canvas = document.createElement("canvas");
            canvas.width = img.naturalWidth;
            canvas.height = img.naturalHeight;
            const context = canvas.getContext("2d");
            context.drawImage(img, 0, 0);
            return {
                size: [img.naturalWidth, img.naturalHeight],
                corner: [...context.getImageData(790, 790, 1, 1).data],
                chart: [...context.getImageData(250, 250, 1, 1).data],
            };
        }, calls[0].pngB64);
        assert.deepEqual(picture.size, [800, 800]);
        assert.deepEqual(picture.corner, [0x11, 0x12, 0x1e, 255]);
        assert.deepEqual(picture.chart, [255, 0, 0, 255]);
        assert.ok(page.consoleLines.some((l) => l.startsWith("[share] failed to inline image /missing.png")));
        await page.context().close();
    });

    await t.test("a failed share is only logged and the button comes back", async () => {
        const page = await sharePage();
        await page.evaluate(() => __fakePlatform.reject("share_chart_image", "preferences window not open"));
        await page.click(".pk-share-btn");
        await page.waitForFunction(() => __fakePlatform.argsOf("share_chart_image").length === 1);
        await page.waitForFunction(() => !document.querySelector(".pk-share-btn").disabled);
        assert.equal(
            (await page.evaluate(() => __fakePlatform.argsOf("share_chart_image")))[0].fileName,
            "pondrik-2026-12-15.png",
        );
        assert.ok(page.consoleLines.some((l) => l.startsWith("[share] failed preferences window not open")));
        await page.context().close();
    });
});

// The Rules tab on the fake program: what it saves, what it asks first, what it announces.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startRig } from "../../../support/browser.mjs";
import { openPrefsTab } from "../../../support/prefs-tab.mjs";

let rig;
before(async () => {
    rig = await startRig();
});
after(() => rig?.close());

const BASE_CONFIG = {
    app_rules: [
        { pattern: "com.jetbrains.intellij", category: "deep-work" },
        { pattern: "org.gnome.Terminal", category: "coding" },
    ],
    site_rules: [{ pattern: "news.example", category: "deep-work" }],
    browsers: ["com.google.chrome"],
    focus_mode: "normal",
    flow_categories: ["coding", "writing", "reading"],
    tired_categories: ["browsing", "chatting", "work-chat"],
    work_profile: "builder",
    awareness_targets: [],
    custom_categories: [{ id: "deep-work", label: "Deep <Work>", base: "coding" }],
    llm_enabled: true,
    goal: { enabled: true, focus_target_secs: 7200, distracting_categories: ["social"] },
};

async function rulesTab(config = BASE_CONFIG, beforeBuild = undefined, modelAvailable = false) {
    const page = await openPrefsTab(rig, "rules", config, { answers: { llm_is_available: modelAvailable }, beforeBuild });
    await page.waitForSelector(".prefs-content .settings-content");
    return page;
}

const stored = (page) => page.evaluate(() => __fakePlatform.stored);
const setCalls = (page) => page.evaluate(() => __fakePlatform.argsOf("set_config").length);
async function waitForSaves(page, n) {
    await page.waitForFunction((count) => __fakePlatform.argsOf("set_config").length >= count, n);
}

test("rules tab: edits are saved whole, keeping what others stored", async (t) => {
    await t.test("adding a site rule keeps another window's rule, the goal and untouched keys", async () => {
        const page = await rulesTab();
        // The classify-site prompt stores a rule and another tab changes the goal meanwhile.
        await page.evaluate(() => {
            __fakePlatform.stored.site_rules.push({ pattern: "classified.example", category: "reading" });
            __fakePlatform.stored.goal = { enabled: true, focus_target_secs: 3600, distracting_categories: [] };
        });
        await page.click("[data-rules-list=site]");
        await page.fill("[data-field=rule-pattern]", "  Figma.com ");
        await page.selectOption("[data-field=rule-category]", "writing");
        await page.press("[data-field=rule-pattern]", "Enter");
        assert.equal(await setCalls(page), 0, "Enter adds nothing");
        await page.click("[data-action=add-rule]");
        await waitForSaves(page, 1);
        const saved = await stored(page);
        assert.deepEqual(saved.site_rules, [
            { pattern: "news.example", category: "deep-work" },
            { pattern: "Figma.com", category: "writing" },
            { pattern: "classified.example", category: "reading" },
        ]);
        assert.deepEqual(saved.goal, { enabled: true, focus_target_secs: 3600, distracting_categories: [] });
        assert.deepEqual(saved.browsers, ["com.google.chrome"]);
        // The classified rule shows from the next redraw on.
        await page.click("[data-rules-list=app]");
        await page.click("[data-rules-list=site]");
        assert.equal(await page.locator(".rules-subtoggle [data-rules-list=site] .count").textContent(), "3");

        // Deleting the classified rule in the tab: the next save does not bring it back.
        await page.locator(".rule-row", { hasText: "classified.example" }).locator(".rule-del").click();
        await waitForSaves(page, 2);
        assert.deepEqual(
            (await stored(page)).site_rules.map((r) => r.pattern),
            ["news.example", "Figma.com"],
        );
        await page.context().close();
    });

    await t.test("a rule's category list saves in place; labels from the configuration stay text", async () => {
        const page = await rulesTab();
        const row = page.locator(".rule-row", { hasText: "org.gnome.Terminal" });
        await row.locator("select.rule-cat").selectOption("deep-work");
        await waitForSaves(page, 1);
        assert.equal((await stored(page)).app_rules[1].category, "deep-work");
        // The custom label with angle brackets is shown as typed, never as markup.
        assert.equal(await page.locator(".custom-cat-row .rule-name").textContent(), "Deep <Work>");
        assert.equal(await page.locator(".settings-content Work").count(), 0);
        // The JetBrains rule is shown by its display name with the raw pattern beneath.
        const jet = page.locator(".rule-row", { hasText: "com.jetbrains.intellij" });
        assert.equal(await jet.locator(".rule-name").textContent(), "JetBrains IDE");
        await page.context().close();
    });

    await t.test("the app field asks for an App ID and offers the applications seen lately", async () => {
        const recent = [
            { bundle_id: "org.xfce.mousepad", name: "Mousepad" },
            { bundle_id: "org.example.Planner", name: "Example Planner" },
            { bundle_id: 'odd"<id>', name: null },
        ];
        const config = { ...BASE_CONFIG, app_rules: [{ pattern: "org.example.Planner", category: "writing" }] };
        const page = await openPrefsTab(rig, "rules", config, { answers: { llm_is_available: false, get_recent_apps: recent } });
        await page.waitForSelector(".prefs-content .settings-content");
        const field = page.locator("[data-field=rule-pattern]");
        assert.match(await field.getAttribute("placeholder"), /^App ID \(e\.g\. org\.gnome\.TextEditor\)$/);
        const offered = await page.evaluate(() => {
            const list = document.getElementById(document.querySelector("[data-field=rule-pattern]").getAttribute("list"));
            return [...list.options].map((o) => [o.value, o.getAttribute("label")]);
        });
        assert.deepEqual(offered, [
            ["org.xfce.mousepad", "Mousepad"],
            ["org.example.Planner", "Example Planner"],
            ['odd"<id>', null],
        ]);
        // A rule on an identifier no table knows shows the desktop's name, the identifier beneath.
        const row = page.locator(".rule-row", { hasText: "org.example.Planner" });
        assert.equal(await row.locator(".rule-name").textContent(), "Example Planner");
        await field.fill("org.xfce.mousepad");
        await page.click("[data-action=add-rule]");
        await waitForSaves(page, 1);
        assert.deepEqual((await stored(page)).app_rules.at(-1), { pattern: "org.xfce.mousepad", category: "coding" });
        assert.equal(await page.locator(".rule-row .rule-name").last().textContent(), "Mousepad");

        // The site field offers none of them.
        await page.click("[data-rules-list=site]");
        assert.equal(await page.locator("[data-field=rule-pattern]").getAttribute("list"), null);
        await page.context().close();
    });

    await t.test("choosing a work profile saves its lists and announces them", async () => {
        const page = await rulesTab();
        await page.click(".mode-card:has(input[value=planner])");
        await waitForSaves(page, 1);
        const saved = await stored(page);
        assert.equal(saved.work_profile, "planner");
        assert.deepEqual(saved.tired_categories, ["browsing", "social", "entertainment"]);
        const emitted = await page.evaluate(() => __fakePlatform.emitted.map((e) => [e.event, e.payload]));
        assert.deepEqual(emitted, [
            [
                "work-profile-changed",
                { flow_categories: ["writing", "reading", "coding"], tired_categories: ["browsing", "social", "entertainment"] },
            ],
        ]);
        assert.equal(await page.locator(".mode-card.active input").getAttribute("value"), "planner");
        await page.context().close();
    });
});

test("rules tab: destructive steps ask first", async (t) => {
    await t.test("deleting a used custom category names the count; the rules keep its id", async () => {
        const page = await rulesTab();
        await page.evaluate(() => (__fakePlatform.dialogAnswer = "Cancel"));
        await page.click(".custom-cat-row .rule-del");
        await page.waitForFunction(() => __fakePlatform.dialogs.length === 1);
        const dialog = await page.evaluate(() => __fakePlatform.dialogs[0]);
        assert.equal(dialog.title, "Delete custom category?");
        assert.equal(dialog.okLabel, "Delete");
        assert.equal(
            dialog.message,
            '2 rules reference "Deep <Work>". They\'ll fall back to idle until you reassign them. Delete anyway?',
        );
        assert.equal(await setCalls(page), 0, "cancelled: nothing saved");

        await page.evaluate(() => (__fakePlatform.dialogAnswer = "Delete"));
        await page.click(".custom-cat-row .rule-del");
        await waitForSaves(page, 1);
        const saved = await stored(page);
        assert.deepEqual(saved.custom_categories, []);
        assert.equal(saved.app_rules[0].category, "deep-work");
        assert.equal(await page.locator(".settings-empty", { hasText: "No customs yet" }).count(), 1);
        await page.context().close();
    });

    await t.test("the Stats tab's privacy link opens at the privacy section; deleting the day log asks first", async () => {
        const page = await rulesTab(BASE_CONFIG, async (p) => {
            await rig.exposeModules(p);
            await p.evaluate(() => __pages.requestPrivacySection());
        });
        assert.equal(await page.locator(".rules-panel").getAttribute("data-panel"), "behavior");
        await page.waitForFunction(() => {
            const box = document.querySelector("#privacy-section").getBoundingClientRect();
            return box.top >= 0 && box.top < window.innerHeight;
        });
        await page.evaluate(() => {
            __fakePlatform.answer("clear_session_logs", 3);
            __fakePlatform.dialogAnswer = "Cancel";
        });
        await page.click("[data-action=clear-logs]");
        await page.waitForFunction(() => __fakePlatform.dialogs.length === 1);
        const dialog = await page.evaluate(() => __fakePlatform.dialogs[0]);
        assert.equal(dialog.title, "Delete all activity history?");
        assert.equal(dialog.okLabel, "Delete");
        assert.equal(dialog.kind, "warning");
        assert.equal(await page.evaluate(() => __fakePlatform.argsOf("clear_session_logs").length), 0);

        await page.evaluate(() => (__fakePlatform.dialogAnswer = "Delete"));
        await page.click("[data-action=clear-logs]");
        await page.waitForSelector("#privacy-section .settings-pending-badge");
        assert.equal(
            await page.locator("#privacy-section .settings-pending-badge").textContent(),
            "Deleted 3 days of history",
        );
        await page.context().close();
    });

    await t.test("reset takes the answered configuration without sending an event", async () => {
        const page = await rulesTab();
        await page.evaluate(() =>
            __fakePlatform.answer("reset_activities_to_defaults", () => {
                const fake = __fakePlatform;
                fake.stored = { ...fake.stored, app_rules: [], site_rules: [], custom_categories: [], work_profile: "builder" };
                return fake.stored;
            }),
        );
        await page.click("[data-action=reset]");
        await page.waitForSelector(".settings-empty:has-text('No custom app rules yet.')");
        const dialog = await page.evaluate(() => __fakePlatform.dialogs[0]);
        assert.equal(dialog.title, "Reset activities to defaults?");
        assert.equal(dialog.okLabel, "Reset");
        assert.deepEqual(await page.evaluate(() => __fakePlatform.emitted), []);
        await page.context().close();
    });
});

test("rules tab: behavior", async (t) => {
    await t.test("use less, awareness limit and the model switch", async () => {
        const page = await rulesTab({
            ...BASE_CONFIG,
            awareness_targets: [1, 2, 3, 4].map((n) => ({ pattern: `site${n}.example`, threshold_secs: 2700 })),
        });
        await page.click("[data-rules-tab=behavior]");

        await page.fill("[data-field=overuse]", " x.com ");
        await page.click("[data-action=track-overuse]");
        await waitForSaves(page, 1);
        assert.equal((await stored(page)).overuse_target, "x.com");
        await page.click("[data-action=remove-overuse]");
        await waitForSaves(page, 2);
        assert.equal("overuse_target" in (await stored(page)), false, "the key is left out");

        assert.equal(await page.locator(".rule-threshold").first().textContent(), "⌛ 45m");
        await page.fill("[data-field=awareness]", "com.tinyspeck.slackmacgap");
        await page.click("[data-action=add-awareness]");
        await waitForSaves(page, 3);
        assert.deepEqual((await stored(page)).awareness_targets[4], {
            pattern: "com.tinyspeck.slackmacgap",
            threshold_secs: 600,
            label: "Slack",
        });
        assert.equal(await page.locator("[data-field=awareness]").count(), 0, "no add row at five targets");

        // No model here: the stored choice stays on, but the box shows that nothing runs.
        assert.match(
            await page.locator(".settings-hint", { hasText: "Not available" }).textContent(),
            /this computer — it has no on-device model/,
        );
        const box = page.locator(".ai-toggle");
        assert.equal(await box.isChecked(), false);
        assert.equal(await box.isDisabled(), true);
        const events = await page.evaluate(() => __fakePlatform.emitted.map((e) => e.event));
        assert.deepEqual(events, ["overuse-config-changed", "overuse-config-changed"]);
        await page.context().close();
    });

    await t.test("with a model the switch is saved and the restart stays offered", async () => {
        const page = await rulesTab(BASE_CONFIG, undefined, true);
        await page.click("[data-rules-tab=behavior]");
        assert.equal(await page.locator(".settings-hint", { hasText: "Not available" }).count(), 0);
        assert.equal(await page.locator(".ai-toggle").isChecked(), true);
        // Off and on again: the restart stays offered.
        await page.click(".ai-toggle");
        await page.click(".ai-toggle");
        await waitForSaves(page, 2);
        assert.equal((await stored(page)).llm_enabled, true);
        assert.equal(await page.locator(".settings-pending-badge", { hasText: "Restart to apply" }).count(), 1);
        await page.click("[data-action=restart]");
        await page.waitForFunction(() => __fakePlatform.relaunches === 1);
        await page.context().close();
    });

    await t.test("a model that comes and goes while the tab is open is shown at once, typed text kept", async () => {
        const page = await rulesTab();
        await page.click("[data-rules-tab=behavior]");
        await page.fill("[data-field=overuse]", "half typed");
        await page.waitForFunction(() => __fakePlatform.listening.has("llm-availability"));
        await page.evaluate(() => __fakePlatform.emit("llm-availability", true));
        await page.waitForFunction(() => !document.querySelector(".ai-toggle").disabled);
        assert.equal(await page.locator(".ai-toggle").isChecked(), true);
        assert.equal(await page.locator(".settings-hint", { hasText: "Not available" }).count(), 0);
        await page.evaluate(() => __fakePlatform.emit("llm-availability", false));
        await page.waitForFunction(() => document.querySelector(".ai-toggle").disabled);
        assert.equal(await page.locator("[data-field=overuse]").inputValue(), "half typed");
        await page.context().close();
    });

    await t.test("a failed save is logged and the next save writes the change", async () => {
        const page = await rulesTab();
        await page.evaluate(() => __fakePlatform.reject("set_config", "disk full"));
        await page.click("[data-rules-tab=behavior]");
        await page.click(".mode-card:has(input[value=monk])");
        await page.waitForFunction(() => __fakePlatform.argsOf("set_config").length === 1);
        await page.evaluate(() =>
            __fakePlatform.answer("set_config", ({ newConfig }) => {
                __fakePlatform.stored = newConfig;
                return null;
            }),
        );
        await page.fill("[data-field=overuse]", "x.com");
        await page.click("[data-action=track-overuse]");
        await waitForSaves(page, 2);
        const saved = await stored(page);
        assert.equal(saved.focus_mode, "monk");
        assert.equal(saved.overuse_target, "x.com");
        assert.ok(page.consoleLines.some((l) => l.startsWith("set_config failed: disk full")));
        await page.context().close();
    });
});

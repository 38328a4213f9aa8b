// The first-run wizard, walked screen by screen against the fake program.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startRig, consoleLine, problemLines } from "../../support/browser.mjs";

let rig;
before(async () => {
    rig = await startRig();
});
after(() => rig?.close());

const IMAGES = "asset://localhost/fake/resources/images/";

// Opens the wizard with a stored configuration that set_config replaces, so that each screen
// reads what the one before saved.
async function openWizard({ config = {}, status = { accessibility: false, automation: false }, suggestion = null, storage, clock } = {}) {
    const page = await rig.open("?view=onboarding", { label: "ui-onboarding", windows: ["main", "ui-onboarding"], storage, clock });
    await page.waitForSelector(".ob-shell");
    await page.evaluate(
        ({ config, status, suggestion }) => {
            const fake = __fakePlatform;
            globalThis.__config = config;
            fake.answer("get_config", () => globalThis.__config);
            fake.answer("set_config", ({ newConfig }) => {
                globalThis.__config = newConfig;
                return null;
            });
            fake.answer("get_permission_status", status);
            fake.answer("trigger_permission_prompt", null);
            fake.answer("open_system_settings", null);
            fake.answer("suggest_goal_targets", suggestion);
            fake.answer("enable_permission_prompts", null);
        },
        { config, status, suggestion },
    );
    return page;
}

const forward = (page) => page.click(".ob-footer .ob-btn-primary");
const stepOf = (page) =>
    page.$$eval(".ob-dot", (dots) => dots.map((d) => (d.classList.contains("active") ? "A" : d.classList.contains("past") ? "p" : ".")).join(""));
const heading = (page) => page.$$eval(".ob-heading > *", (parts) => parts.map((p) => p.textContent));
const events = (page) => page.evaluate(() => __fakePlatform.emitted.map((e) => [e.event, e.payload]));
const selectedId = (page) => page.getAttribute(".selected", "data-id");
const storedConfig = (page) => page.evaluate(() => globalThis.__config);

test("the whole way: each screen saves its choice, and the end sets the flag and closes", async () => {
    const old = { focus_mode: "monk", work_profile: "planner", goal: { enabled: false, distracting_categories: ["email"] }, llm_enabled: true };
    const page = await openWizard({
        config: old,
        status: { accessibility: true, automation: true },
        suggestion: { focus_target_secs: 5400, max_switches_per_hr: 20, max_distracting_secs: 900, days_sampled: 10 },
    });

    // 1: welcome, always the alligator.
    assert.equal(await stepOf(page), "A......");
    // The window manager's title bar is the only title: no title row or window buttons drawn.
    assert.equal(await page.locator(".ob-header, .ob-traffic, .ob-header-title").count(), 0);
    assert.equal(await page.locator(".ob-shell > :first-child").getAttribute("class"), "ob-stepper");
    assert.equal(await page.getAttribute(".ob-welcome-pet", "src"), IMAGES + "pondrik.png");
    assert.equal(await page.textContent(".ob-footer-meta"), "~2 min · 6 steps");
    assert.equal(await page.textContent(".ob-footer .ob-btn-primary"), "Let's go →");
    await forward(page);

    // 2: the animal, stored on a click of an available card only.
    assert.equal(await stepOf(page), "pA.....");
    assert.deepEqual(await heading(page), ["Step 2 of 6", "Pick your roommate", "You can change this later from the Pet tab."]);
    const cards = await page.$$eval(".ob-pet-card", (cs) => cs.map((c) => [c.dataset.pet, c.className, c.disabled, c.querySelector(".ob-pet-soon")?.textContent ?? null]));
    assert.deepEqual(cards, [
        ["alligator", "ob-pet-card selected", false, null],
        ["capybara", "ob-pet-card coming-soon", true, "Soon"],
        ["honey-badger", "ob-pet-card coming-soon", true, "Soon"],
        ["lobster", "ob-pet-card coming-soon", true, "Soon"],
    ]);
    await page.click('[data-pet="capybara"]', { force: true });
    assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-animal")), null);
    await page.click('[data-pet="alligator"]');
    assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-animal")), "alligator");
    assert.deepEqual(await events(page), []);
    await forward(page);

    // 3: the name; too short is refused, the rest is stored trimmed.
    assert.equal(await stepOf(page), "ppA....");
    await page.waitForFunction(() => document.activeElement?.id === "ob-name-input");
    assert.equal(await page.inputValue("#ob-name-input"), "Snappy");
    // Picture, field and hint share one centre line, and nothing runs past the window's edge.
    const layout = await page.evaluate(() => {
        const centre = (s) => {
            const r = document.querySelector(s).getBoundingClientRect();
            return Math.round(r.left + r.width / 2);
        };
        const root = document.scrollingElement;
        return {
            centres: [centre(".ob-name-image"), centre("#ob-name-input"), centre(".ob-hint")],
            bubbleInside: document.querySelector(".ob-bubble").getBoundingClientRect().right <= window.innerWidth,
            overflow: root.scrollWidth > root.clientWidth,
        };
    });
    assert.ok(Math.max(...layout.centres) - Math.min(...layout.centres) <= 1, `centres ${layout.centres}`);
    assert.deepEqual([layout.bubbleInside, layout.overflow], [true, false]);
    await page.fill("#ob-name-input", " a ");
    await forward(page);
    assert.equal(await page.locator("#ob-name-input.ob-name-error").count(), 1);
    await page.press("#ob-name-input", "End");
    await page.type("#ob-name-input", "b");
    assert.equal(await page.locator(".ob-name-error").count(), 0);
    await page.fill("#ob-name-input", "  Mo  ");
    await page.press("#ob-name-input", "Enter");
    assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-pet-name")), "Mo");
    assert.deepEqual(await events(page), [["character-changed", {}]]);

    // 4: both granted: Continue, with Skip hidden in its place.
    await page.waitForSelector('.ob-perm-row[data-status="granted"]');
    assert.equal(await stepOf(page), "pppA...");
    assert.deepEqual(await page.$$eval(".ob-perm-pill", (ps) => ps.map((p) => p.textContent)), ["● Granted", "● Granted"]);
    assert.equal(await page.textContent(".ob-footer .ob-btn-primary"), "Continue →");
    assert.equal(await page.$eval(".ob-footer .ob-btn-secondary", (b) => getComputedStyle(b).visibility), "hidden");
    await forward(page);

    // 5: the stored profile is selected; another is chosen and saved with its lists.
    await page.waitForFunction(() => document.querySelector(".ob-profile-row.selected")?.dataset.id === "planner");
    await page.click('.ob-profile-row[data-id="communicator"]');
    await forward(page);

    // 6: the stored mode is selected; the tip names the pet.
    await page.waitForFunction(() => document.querySelector(".ob-focus-card.selected")?.dataset.id === "monk");
    assert.equal(await stepOf(page), "pppppA.");
    assert.equal(await page.textContent(".ob-focus-tip"), "Mo will live in the bottom-right corner of your screen by default. Drag them anywhere.");
    assert.deepEqual(
        await page.$$eval(".ob-focus-card", (cs) => cs.map((c) => c.querySelectorAll(".ob-meter-bar.filled").length)),
        [1, 2, 3, 4],
    );
    await page.click('.ob-focus-card[data-id="focused"]');
    await forward(page);

    // 7: the goal, on by default, from the suggestion.
    await page.waitForSelector('.ob-focus-card[data-id="on"].selected');
    assert.equal(await stepOf(page), "ppppppA");
    await forward(page);

    // 8: the drop-in; Got it finishes.
    await page.waitForSelector(".ob-dropin");
    assert.equal(await page.locator(".ob-stepper").count(), 0);
    assert.equal(await page.textContent(".ob-dropin-card .ob-title"), "Drag Mo anywhere");
    assert.equal(await page.getAttribute(".ob-dropin-image", "alt"), "Mo");
    // A plain desktop panel: the tray's icons and no clock of another system.
    assert.deepEqual(await page.$$eval(".ob-dropin-panel > span", (s) => s.map((e) => e.textContent)), ["▦", "", "◐", "📶", "🔋"]);
    assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-onboarding-completed")), null);
    assert.deepEqual(await events(page), [
        ["character-changed", {}],
        ["work-profile-changed", { flow_categories: ["work-chat", "writing", "email"], tired_categories: ["browsing", "social", "entertainment"] }],
        ["focus-mode-changed", { mode: "focused" }],
        ["goal-config-changed", {}],
    ]);
    await page.evaluate(() => __fakePlatform.clear());
    await page.click('[data-action="done"]');
    await page.waitForFunction(() => !__fakePlatform.windows.includes("ui-onboarding"));

    assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-onboarding-completed")), "true");
    const finish = await page.evaluate(() =>
        __fakePlatform.calls.filter((c) => !c.cmd.startsWith("plugin:event")).map((c) => c.cmd),
    );
    assert.deepEqual(finish, ["enable_permission_prompts", "get_config", "set_config", "plugin:window|destroy"]);
    const expected = {
        focus_mode: "focused",
        work_profile: "communicator",
        goal: {
            enabled: true,
            focus_target_secs: 5400,
            max_switches_per_hr: 20,
            max_distracting_secs: 900,
            distracting_categories: ["social", "entertainment"],
        },
        llm_enabled: true,
        flow_categories: ["work-chat", "writing", "email"],
        tired_categories: ["browsing", "social", "entertainment"],
    };
    assert.deepEqual(await storedConfig(page), expected);
    // The last write is the configuration as it stood.
    assert.deepEqual(await page.evaluate(() => __fakePlatform.argsOf("set_config")), [{ newConfig: expected }]);
    assert.deepEqual(problemLines(page), []);
    await page.context().close();
});

test("permissions: rows follow the status, a click asks for a pane, and polling stops when the screen goes", async () => {
    const page = await openWizard({ clock: true, storage: { "pondrik-pet-name": "Mo" } });
    await forward(page);
    await forward(page);
    await forward(page);
    await page.waitForSelector(".ob-perm-row");
    assert.deepEqual(
        await page.$$eval(".ob-perm-row", (rs) => rs.map((r) => [r.dataset.pane, r.dataset.status, r.className, r.querySelector(".ob-perm-pill").textContent])),
        [
            ["accessibility", "needed", "ob-perm-row ob-perm-needed", "Grant"],
            ["automation", "needed", "ob-perm-row ob-perm-needed", "Grant"],
        ],
    );
    assert.equal(await page.textContent(".ob-footer .ob-btn-primary"), "Set Up Access →");
    assert.equal(await page.$eval(".ob-footer .ob-btn-secondary", (b) => getComputedStyle(b).visibility), "visible");

    const asked = () =>
        page.evaluate(() =>
            __fakePlatform.calls.filter((c) => /permission_prompt|system_settings/.test(c.cmd)).map((c) => `${c.cmd} ${c.args.pane}`),
        );
    // The forward button asks for the first pane not granted; a failed prompt still opens the settings.
    await page.evaluate(() => __fakePlatform.reject("trigger_permission_prompt", "no prompt"));
    await forward(page);
    await page.waitForFunction(() => __fakePlatform.argsOf("open_system_settings").length === 1);
    await consoleLine(page, "trigger_permission_prompt failed: no prompt");
    // A row asks for its own pane.
    await page.click('.ob-perm-row[data-pane="automation"]');
    await page.waitForFunction(() => __fakePlatform.argsOf("open_system_settings").length === 2);
    assert.deepEqual(await asked(page), [
        "trigger_permission_prompt accessibility",
        "open_system_settings accessibility",
        "trigger_permission_prompt automation",
        "open_system_settings automation",
    ]);

    // Coming back to the window reads the status at once.
    await page.evaluate(() => __fakePlatform.answer("get_permission_status", { accessibility: true, automation: false }));
    assert.ok(await page.evaluate(() => __fakePlatform.emit("window-focus-changed:ui-onboarding", true)));
    await page.waitForSelector('.ob-perm-row[data-pane="accessibility"][data-status="granted"]');
    await page.evaluate(() => __fakePlatform.clear());
    await forward(page);
    await page.waitForFunction(() => __fakePlatform.argsOf("open_system_settings").length === 1);
    assert.deepEqual(await asked(page), ["trigger_permission_prompt automation", "open_system_settings automation"]);

    // The two-second look turns the rest granted.
    await page.evaluate(() => __fakePlatform.answer("get_permission_status", { accessibility: true, automation: true }));
    await page.clock.runFor(2000);
    await page.waitForSelector('.ob-perm-row[data-pane="automation"][data-status="granted"]');
    assert.equal(await page.textContent(".ob-footer .ob-btn-primary"), "Continue →");

    // A failed read counts as nothing granted.
    await page.evaluate(() => __fakePlatform.reject("get_permission_status", "denied"));
    await page.clock.runFor(2000);
    await page.waitForSelector('.ob-perm-row[data-pane="accessibility"][data-status="needed"]');

    await page.click(".ob-footer .ob-btn-secondary");
    await page.waitForSelector(".ob-profile-row");
    const reads = await page.evaluate(() => __fakePlatform.argsOf("get_permission_status").length);
    await page.clock.runFor(6000);
    assert.equal(await page.evaluate(() => __fakePlatform.argsOf("get_permission_status").length), reads);
    assert.equal(await page.evaluate(() => __fakePlatform.listening.has("window-focus-changed:ui-onboarding")), false);
    await page.context().close();
});

test("failures and refusals: a failed save goes on without its event; Not now keeps the goal; no name", async () => {
    const goal = { enabled: false, focus_target_secs: 60, distracting_categories: ["email"] };
    const page = await openWizard({ config: { focus_mode: "turbo", work_profile: "gentle", goal } });
    await forward(page); // 1
    assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-animal")), null);
    await forward(page); // 2, the alligator on display and never clicked is stored
    assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-animal")), "alligator");
    await forward(page); // 3, "Snappy" untouched
    assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-pet-name")), "Snappy");
    await page.click(".ob-footer .ob-btn-secondary"); // 4: Skip for now

    // 5: an unknown stored profile leaves builder; saving fails.
    await page.waitForSelector(".ob-profile-row");
    await page.waitForFunction(() => __fakePlatform.argsOf("get_config").length === 1);
    assert.equal(await selectedId(page), "builder");
    await page.evaluate(() => __fakePlatform.reject("set_config", "disk full"));
    await forward(page);
    await consoleLine(page, "save work profile failed: disk full");

    // 6: an unknown stored mode leaves normal; with no name the tip says Your pet.
    await page.waitForSelector(".ob-focus-grid");
    assert.equal(await selectedId(page), "normal");
    await page.evaluate(() => localStorage.removeItem("pondrik-pet-name"));
    await page.click(".ob-footer .ob-btn-secondary"); // back to 5
    await page.evaluate(() => __fakePlatform.answer("set_config", ({ newConfig }) => ((globalThis.__config = newConfig), null)));
    await forward(page);
    await page.waitForSelector(".ob-focus-grid");
    assert.match(await page.textContent(".ob-focus-tip"), /^Your pet will live/);
    await forward(page);

    // 7: Not now stores nothing.
    await page.waitForSelector('.ob-focus-card[data-id="off"]');
    await page.click('.ob-focus-card[data-id="off"]');
    const writes = await page.evaluate(() => __fakePlatform.argsOf("set_config").length);
    await forward(page);
    await page.waitForSelector(".ob-dropin");
    assert.equal(await page.evaluate(() => __fakePlatform.argsOf("set_config").length), writes);
    assert.deepEqual((await storedConfig(page)).goal, goal);
    assert.deepEqual(await page.evaluate(() => __fakePlatform.argsOf("suggest_goal_targets")), []);
    assert.deepEqual(
        (await events(page)).map(([e]) => e),
        ["character-changed", "work-profile-changed", "focus-mode-changed"],
    );

    // 8: "me" without a name; Move later also finishes, even when everything fails.
    assert.equal(await page.textContent(".ob-dropin-card .ob-title"), "Drag me anywhere");
    assert.equal(await page.getAttribute(".ob-dropin-image", "alt"), "your pet");
    await page.evaluate(() => {
        __fakePlatform.reject("enable_permission_prompts", "x");
        __fakePlatform.reject("get_config", "y");
    });
    await page.click('[data-action="later"]');
    await page.waitForFunction(() => !__fakePlatform.windows.includes("ui-onboarding"));
    assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-onboarding-completed")), "true");
    await page.context().close();
});

test("the goal: a missing suggestion writes the fallback targets", async () => {
    const page = await openWizard({ config: { goal: null } });
    for (let i = 0; i < 3; i += 1) await forward(page);
    await page.click(".ob-footer .ob-btn-secondary");
    for (const selector of [".ob-profile-row", ".ob-focus-grid", '.ob-focus-card[data-id="on"]']) {
        await page.waitForSelector(selector);
        await forward(page);
    }
    await page.waitForSelector(".ob-dropin");
    assert.deepEqual((await storedConfig(page)).goal, {
        enabled: true,
        focus_target_secs: 7200,
        max_switches_per_hr: 30,
        max_distracting_secs: 1800,
        distracting_categories: ["social", "entertainment"],
    });
    assert.deepEqual((await events(page)).at(-1), ["goal-config-changed", {}]);
    await page.context().close();
});

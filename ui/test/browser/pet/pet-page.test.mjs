// The pet page against the fake program: start-up, the events it relays to the
// controller, the reflection card, the goal check, dragging and clicking the pet,
// click-through and the update bar.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startRig, consoleLine, problemLines } from "../../support/browser.mjs";

const PET_EVENTS = [
    "window-shape-wanted",
    "window-renew-wanted",
    "animation-state-changed",
    "character-changed",
    "tracking-paused",
    "tracking-resumed",
    "focus-mode-changed",
    "work-profile-changed",
    "intent-saved",
    "intent-closed",
    "awareness-nudge",
    "overuse-target-active",
    "overuse-config-changed",
    "goal-config-changed",
    "classify-site",
    "open-preferences",
    "update-progress",
    "update-progress-done",
    "toggle-click-through",
];
const ONBOARDED = { "pondrik-animal": "alligator", "pondrik-onboarding-completed": "true" };

let rig;
before(async () => {
    rig = await startRig();
});
after(() => rig?.close());

// Opens the pet page with the backend's answers in place before the page asks.
async function openPet({ storage = ONBOARDED, answers = {}, clock = false } = {}) {
    const context = await rig.browser.newContext();
    await answerOnInstall(context, answers);
    const page = await rig.open("", { storage, clock, context });
    await page.waitForFunction(() => __fakePlatform.listening.has("toggle-click-through"));
    await rig.exposeModules(page);
    return page;
}

// The rig installs the fake program by a page script that runs after the context's:
// the answers go in the moment the fake appears.
function answerOnInstall(context, answers) {
    return context.addInitScript((entries) => {
        let fake;
        Object.defineProperty(globalThis, "__fakePlatform", {
            configurable: true,
            get: () => fake,
            set: (value) => {
                fake = value;
                for (const [cmd, answer] of Object.entries(entries)) fake.answer(cmd, answer);
            },
        });
    }, answers);
}

const calls = (page, cmd) => page.evaluate((c) => __fakePlatform.argsOf(c), cmd);
const emit = (page, event, payload = null) =>
    page.evaluate(([e, p]) => __fakePlatform.emit(e, p), [event, payload]);
const controllerField = (page, name) => page.evaluate((n) => __pages.petPage().controller[n], name);

test("start-up", async (t) => {
    await t.test("a returning user: the intro of the current state, the stored pause and configuration", async () => {
        const until = Math.floor(new Date(2026, 11, 17, 14, 30).getTime() / 1000);
        const page = await openPet({
            answers: {
                get_current_state: "writing",
                get_pause_state: { paused: true, until_secs: until },
                get_config: {
                    focus_mode: "monk",
                    flow_categories: ["writing"],
                    tired_categories: ["browsing"],
                    overuse_target: "youtube",
                },
            },
        });
        await page.waitForFunction(() => __pages.petPage().controller.currentState === "sleeping");
        const listened = (await calls(page, "plugin:event|listen")).map((a) => a.event);
        assert.deepEqual(listened, PET_EVENTS);
        const seen = await page.evaluate(() => {
            const c = __pages.petPage().controller;
            return {
                state: c.currentState,
                paused: c.pauseActive,
                pauseText: c.pauseBubbleText,
                mode: c.focusConfig.mode,
                flow: c.flowCategories,
                tired: c.tiredCategories,
                // Asked for: the fake program serves no clips, so it ends up failed.
                overusePreloaded: c.video.cache.has("overuse") || c.video.failed.has("overuse"),
                running: c.isRunning(),
                cursor: document.getElementById("pet-canvas").style.cursor,
            };
        });
        const time = await page.evaluate(
            (u) => new Date(u * 1000).toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" }),
            until,
        );
        assert.deepEqual(seen, {
            state: "sleeping",
            paused: true,
            pauseText: `Sleeping 💤 back at ${time}`,
            mode: "monk",
            flow: ["writing"],
            tired: ["browsing"],
            overusePreloaded: true,
            running: true,
            cursor: "grab",
        });
        assert.equal((await calls(page, "enable_permission_prompts")).length, 1);
        assert.deepEqual(problemLines(page), []);
        await page.context().close();
    });

    await t.test("a first run hatches and opens onboarding, which enables the prompts itself", async () => {
        const page = await openPet({ storage: {} });
        await page.waitForFunction(() => __fakePlatform.windows.includes("ui-onboarding"));
        assert.equal((await calls(page, "enable_permission_prompts")).length, 0);
        assert.equal((await calls(page, "get_current_state")).length, 0);
        await page.context().close();
    });

    await t.test("onboarding closed after the animal was chosen comes back at the next start, after the hello", async () => {
        const page = await openPet({ storage: { "pondrik-animal": "alligator" } });
        await page.waitForFunction(() => __fakePlatform.windows.includes("ui-onboarding"));
        assert.equal((await calls(page, "get_current_state")).length, 1, "the hello of a pet that hatched already");
        assert.equal((await calls(page, "enable_permission_prompts")).length, 0, "onboarding enables them when it ends");
        await page.context().close();
    });

    await t.test("a lost animal after onboarding hatches and opens Preferences at the pet tab", async () => {
        const page = await openPet({ storage: { "pondrik-onboarding-completed": "true" } });
        await page.waitForFunction(() => __fakePlatform.windows.includes("ui-preferences"));
        const url = await page.evaluate(() => __fakePlatform.windowOptions["ui-preferences"].url);
        assert.equal(url, "/?view=preferences&tab=pet");
        assert.equal((await calls(page, "enable_permission_prompts")).length, 1);
        await page.context().close();
    });
});

test("events reach the controller", async () => {
    const page = await openPet({
        answers: { get_current_state: "coding", get_pause_state: { paused: false, until_secs: null }, get_config: {} },
    });

    await emit(page, "animation-state-changed", { state: "browsing" });
    await page.waitForFunction(() => __pages.petPage().controller.currentState === "browsing");

    // Resuming while not paused asks nothing.
    await emit(page, "tracking-resumed");
    await emit(page, "tracking-paused", { until_secs: null });
    assert.equal(await controllerField(page, "pauseBubbleText"), "Sleeping… 💤");
    assert.equal((await calls(page, "get_current_state")).length, 1);
    await page.waitForFunction(() => __pages.petPage().controller.currentState === "sleeping");
    await emit(page, "animation-state-changed", { state: "writing" });
    assert.equal(await controllerField(page, "currentState"), "sleeping", "ignored while paused");
    await emit(page, "tracking-resumed");
    await page.waitForFunction(() => __pages.petPage().controller.currentState === "coding");
    assert.equal(await controllerField(page, "pauseActive"), false);

    await emit(page, "focus-mode-changed", { mode: "chill" });
    await emit(page, "work-profile-changed", { flow_categories: ["design"], tired_categories: [] });
    await emit(page, "intent-saved", { text: "   ", kind: "focus" });
    assert.equal(await controllerField(page, "committedIntentText"), null);
    await emit(page, "intent-saved", { text: "  fix the build  ", kind: "distracted" });
    await emit(page, "overuse-target-active", { active: true });
    await page.evaluate(() => __pages.petPage().controller.freezeTimers());
    await emit(page, "intent-closed");
    const seen = await page.evaluate(() => {
        const c = __pages.petPage().controller;
        return {
            mode: c.focusConfig.mode,
            flow: c.flowCategories,
            tired: c.tiredCategories,
            intent: c.committedIntentText,
            recovery: c.recoveryMode,
            overuse: c.overuseActive,
            frozen: c.timersFrozen,
        };
    });
    assert.deepEqual(seen, {
        mode: "chill",
        flow: ["design"],
        tired: [],
        intent: "fix the build",
        recovery: "answered",
        overuse: true,
        frozen: false,
    });

    await page.evaluate(() => __fakePlatform.answer("get_config", { overuse_target: "reddit" }));
    await emit(page, "overuse-config-changed");
    await page.waitForFunction(() => __fakePlatform.argsOf("get_config").length === 2);
    assert.equal(await controllerField(page, "overuseActive"), false, "overuse starts over");

    await emit(page, "classify-site", { domain: "news.example" });
    await page.waitForFunction(() => __fakePlatform.windows.includes("ui-classify"));
    await emit(page, "open-preferences", { tab: "goals" });
    await consoleLine(page, '[main] open-preferences event, payload = {"tab":"goals"}');
    await page.waitForFunction(() => __fakePlatform.windows.includes("ui-preferences"));
    assert.equal(
        await page.evaluate(() => __fakePlatform.windowOptions["ui-preferences"].url),
        "/?view=preferences&tab=goals",
    );

    // A new animal: fresh asset paths, the current state forced.
    await page.evaluate(() => localStorage.setItem("pondrik-animal", "capybara"));
    await page.evaluate(() => __fakePlatform.answer("get_current_state", "reading"));
    await emit(page, "character-changed");
    await page.waitForFunction(() => __pages.petPage().controller.currentState === "reading");
    assert.equal(await page.evaluate(() => __pages.videosBase()), "asset://localhost/fake/resources/videos/capybara");
    // A new name in the same state: the clocks run on.
    const clocks = () => page.evaluate(() => {
        const c = __pages.petPage().controller;
        return [c.stateStartTime, c.sessionStartTime, c.sessionActive];
    });
    const before = await clocks();
    const asked = await page.evaluate(() => __fakePlatform.argsOf("get_current_state").length);
    await page.evaluate(() => localStorage.setItem("pondrik-pet-name", "Mo"));
    await emit(page, "character-changed");
    await page.waitForFunction((n) => __fakePlatform.argsOf("get_current_state").length > n, asked);
    assert.deepEqual(await clocks(), before);
    assert.deepEqual(problemLines(page), []);
    await page.context().close();
});

test("update bar and click-through", async () => {
    const page = await openPet();
    await emit(page, "update-progress", 37);
    await page.waitForSelector("#update-progress");
    const bar = await page.evaluate(() => ({
        label: document.querySelector("#update-progress .update-label").textContent,
        width: document.querySelector(".update-bar-track .update-bar-fill").style.width,
        percent: document.querySelector("#update-progress .update-percent").textContent,
    }));
    assert.deepEqual(bar, { label: "Updating...", width: "37%", percent: "37%" });
    await emit(page, "update-progress", 80);
    assert.equal(await page.locator("#update-progress").count(), 1);
    assert.equal(await page.textContent(".update-percent"), "80%");
    await emit(page, "update-progress-done");
    await page.waitForFunction(() => !document.getElementById("update-progress"));

    const flips = [];
    for (let i = 0; i < 2; i += 1) {
        await emit(page, "toggle-click-through");
        await page.waitForFunction((n) => __fakePlatform.argsOf("plugin:window|set_ignore_cursor_events").length === n, i + 1);
        flips.push(await page.evaluate(() => [document.body.dataset.clickThrough, __fakePlatform.ignoreCursor.main]));
    }
    assert.deepEqual(flips, [
        ["true", true],
        ["false", false],
    ]);
    await page.context().close();
});

test("awareness nudges and the reflection card", async () => {
    const page = await openPet({ clock: true, answers: { get_current_state: "browsing" } });
    await page.evaluate(() => __fakePlatform.reject("record_reflection", "disk full"));
    const nudge = { label: "<b>news</b>", duration_mins: 25, pattern: "news.example" };

    await emit(page, "awareness-nudge", nudge);
    assert.equal(await controllerField(page, "speechBubbleText"), "25m on <b>news</b> — still on track?");
    assert.equal(await page.locator("#reflection-prompt").count(), 0);
    await page.clock.fastForward(12_000);
    await page.waitForSelector("#reflection-prompt");
    const card = await page.evaluate(() => ({
        prompt: document.querySelector("#reflection-prompt .classify-prompt").textContent,
        question: document.querySelector("#reflection-prompt .classify-domain").textContent,
        buttons: [...document.querySelectorAll("#reflection-prompt button")].map((b) => [b.className, b.textContent]),
        bold: document.querySelectorAll("#reflection-prompt b").length,
    }));
    assert.deepEqual(card, {
        prompt: "You've been on <b>news</b> for 25 minutes",
        question: "Was this time productive?",
        buttons: [
            ["classify-btn reflection-btn", "Productive"],
            ["classify-btn reflection-btn", "Not really"],
            ["classify-skip", "Dismiss"],
        ],
        bold: 0,
    });
    await page.click("text=Not really");
    await consoleLine(page, "Failed to record reflection: disk full");
    assert.equal(await page.locator("#reflection-prompt").count(), 0, "the card closes despite the failure");
    assert.deepEqual(await calls(page, "record_reflection"), [
        { pattern: "news.example", category: "news.example", durationSecs: 1500, rating: "not-really" },
    ]);

    // Three cards a day: the second and third come, the fourth nudge only speaks.
    for (let i = 0; i < 3; i += 1) {
        await emit(page, "awareness-nudge", { ...nudge, duration_mins: 30 + i });
        await page.clock.fastForward(12_000);
        if (i < 2) {
            await page.waitForSelector("#reflection-prompt");
            await page.click("#reflection-prompt .classify-skip");
        }
    }
    await page.waitForFunction(() => __pages.petPage().controller.speechBubbleText === "32m on <b>news</b> — still on track?");
    assert.equal(await page.locator("#reflection-prompt").count(), 0);
    assert.deepEqual((await calls(page, "record_reflection")).map((a) => a.rating), ["not-really", "dismissed", "dismissed"]);
    await page.context().close();
});

test("goal check: the morning word at the first check, then the spacing", async () => {
    const context = await rig.browser.newContext();
    await context.clock.install({ time: new Date(2026, 11, 17, 7, 0, 0) });
    await answerOnInstall(context, {
        get_current_state: "coding",
        get_goal_moment_state: {
            last_morning_date: "2026-12-16",
            last_evening_date: null,
            last_nudge_at: 0,
            nudge_day: "2026-12-17",
            fired_kinds: ["distract-near"],
        },
        get_goal_snapshot: {
            is_today: true,
            goal: { focus_target_secs: 14400, distracting_categories: [] },
            current: { focus_secs: 0, switches: 0, distracting_secs: 0 },
            yesterday: { focus_secs: 3000 },
            yesterday_full: { focus_secs: 7500 },
            last_week: null,
        },
    });
    const pet = await rig.open("", { storage: ONBOARDED, context });
    await pet.waitForFunction(() => __fakePlatform.listening.has("toggle-click-through"));
    await rig.exposeModules(pet);
    await pet.clock.fastForward(30_000);
    await pet.waitForFunction(() => __fakePlatform.argsOf("set_goal_nudge_state").length === 1);
    assert.equal(
        await controllerField(pet, "speechBubbleText"),
        "Morning! ☀️ Yesterday: 2h 5m focus. Let's aim for 4h today 🐊",
    );
    assert.deepEqual(await calls(pet, "mark_goal_moment"), [{ kind: "morning", date: "2026-12-17" }]);
    const [saved] = await calls(pet, "set_goal_nudge_state");
    assert.equal(saved.args.day, "2026-12-17");
    assert.deepEqual(saved.args.firedKinds, ["distract-near"], "today's stored kinds are kept");
    assert.ok(saved.args.lastNudgeAt > 0);
    assert.deepEqual(await calls(pet, "get_goal_snapshot"), [{ date: "2026-12-17" }]);

    // The focus goal is passed now, but a nudge came less than 45 minutes ago.
    await pet.evaluate(() =>
        __fakePlatform.answer("get_goal_snapshot", {
            is_today: true,
            goal: { focus_target_secs: 3600, distracting_categories: [] },
            current: { focus_secs: 4000, switches: 0, distracting_secs: 0 },
            yesterday: null,
            yesterday_full: null,
            last_week: null,
        }),
    );
    await emit(pet, "goal-config-changed");
    await pet.clock.fastForward(1_500);
    await pet.waitForFunction(() => __fakePlatform.argsOf("get_goal_snapshot").length === 2);
    assert.equal((await calls(pet, "set_goal_nudge_state")).length, 1);
    // 45 minutes later the regular check says it.
    await pet.clock.fastForward(45 * 60 * 1000);
    await pet.waitForFunction(() => __fakePlatform.argsOf("set_goal_nudge_state").length === 2);
    assert.equal(await controllerField(pet, "speechBubbleText"), "1h 7m focus — you passed today's goal! 🐊");
    const [, second] = await calls(pet, "set_goal_nudge_state");
    assert.deepEqual(second.args.firedKinds, ["distract-near", "focus-passed"]);
    await context.close();
});

test("dragging moves the window; a click answers the intent prompt", async () => {
    const page = await openPet({ answers: { get_current_state: "coding" } });
    await page.evaluate(() => {
        __fakePlatform.positions.main = { x: 1000, y: 700 };
    });
    const box = await page.locator("#pet-canvas").boundingBox();
    const at = { x: box.x + 150, y: box.y + 150 };

    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.waitForFunction(() => __pages.petPage().drag?.origin);
    assert.equal(await controllerField(page, "isDragging"), true);
    assert.equal(await page.evaluate(() => document.getElementById("pet-canvas").style.cursor), "grabbing");
    await page.mouse.move(at.x + 3, at.y + 3);
    assert.equal((await calls(page, "plugin:window|set_position")).length, 0, "within the threshold");
    await page.mouse.move(at.x + 30, at.y - 10);
    await page.waitForFunction(() => __fakePlatform.argsOf("plugin:window|set_position").length === 1);
    assert.deepEqual(await page.evaluate(() => __fakePlatform.positions.main), { x: 1030, y: 690 });
    await page.mouse.up();
    assert.equal(await controllerField(page, "isDragging"), false);
    assert.equal(await page.evaluate(() => document.getElementById("pet-canvas").style.cursor), "grab");

    // A click without an intent bubble opens nothing.
    await page.mouse.down();
    await page.mouse.up();
    // The controller's intent prompt fires (after the intro, whose end starts a new
    // session): the bubble shows and the page keeps the prompt.
    await page.waitForFunction(() => !__pages.petPage().controller.introActive);
    await page.evaluate(() => {
        const c = __pages.petPage().controller;
        c.intentBubbleText = "What's the goal? 🎯";
        c.onIntentPrompt(3, 301, "coding", "focus");
    });
    await page.mouse.move(at.x + 2, at.y + 2);
    await page.mouse.down();
    await page.mouse.move(at.x + 4, at.y);
    await page.mouse.up();
    await page.waitForFunction(() => __fakePlatform.windows.includes("ui-intent"));
    const seen = await page.evaluate(() => ({
        url: __fakePlatform.windowOptions["ui-intent"].url,
        frozen: __pages.petPage().controller.timersFrozen,
        bubble: __pages.petPage().controller.intentBubbleText,
        windows: __fakePlatform.windows,
    }));
    assert.deepEqual(seen, {
        url: `/?view=intent&payload=${encodeURIComponent("3:301:coding:focus")}`,
        frozen: true,
        bubble: null,
        windows: ["main", "ui-intent"],
    });
    await page.context().close();
});

// The pet's identity in local storage, the dialogs, and the character picker (Preferences' Pet tab).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startRig } from "../../support/browser.mjs";

let rig;
before(async () => {
    rig = await startRig();
});
after(() => rig?.close());

async function picker(options = {}) {
    const page = await rig.open("?view=preferences&tab=pet", { label: "ui-preferences", ...options });
    await page.waitForSelector(".picker-content");
    return page;
}

const storage = (page) => page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));

test("identity: legacy id, first run, name and asset addresses", async (t) => {
    await t.test("a stored gator reads back as alligator", async () => {
        const page = await rig.open("", { storage: { "pondrik-animal": "gator" } });
        await rig.exposeModules(page);
        assert.equal(await page.evaluate(() => __pages.getAnimal()), "alligator");
        assert.deepEqual(await storage(page), { "pondrik-animal": "alligator" });
        await page.context().close();
    });
    await t.test("nothing stored: the alligator, a first run, and the key stays unwritten", async () => {
        const page = await rig.open("");
        await rig.exposeModules(page);
        const seen = await page.evaluate(() => ({
            animal: __pages.getAnimal(),
            firstRun: __pages.isFirstRun(),
            name: __pages.getPetName(),
            onboarded: __pages.isOnboardingCompleted(),
        }));
        assert.deepEqual(seen, { animal: "alligator", firstRun: true, name: "", onboarded: false });
        assert.deepEqual(await storage(page), {});
        await page.context().close();
    });
    await t.test("asset addresses of the current animal; an unknown animal shows the alligator's picture", async () => {
        const page = await rig.open("", { storage: { "pondrik-animal": "dragon" } });
        await rig.exposeModules(page);
        await page.waitForFunction(() => __fakePlatform.argsOf("plugin:path|resolve_directory").length === 2);
        const seen = await page.evaluate(() => ({
            videos: __pages.videosBase(),
            images: __pages.imagesBase(),
            picture: __pages.animalImageUrl(),
        }));
        assert.deepEqual(seen, {
            videos: "asset://localhost/fake/resources/videos/dragon",
            images: "asset://localhost/fake/resources/images",
            picture: "asset://localhost/fake/resources/images/pondrik.png",
        });
        await page.context().close();
    });
    await t.test("before the asset paths are resolved, asking for them fails", async () => {
        const page = await rig.open("?view=classify", { label: "ui-classify" });
        await rig.exposeModules(page);
        const errors = await page.evaluate(() =>
            [() => __pages.videosBase(), () => __pages.imagesBase(), () => __pages.animalImageUrl()].map((f) => {
                try {
                    f();
                    return "no error";
                } catch (e) {
                    return e.message;
                }
            }),
        );
        assert.deepEqual(errors, Array(3).fill("Asset paths not initialized"));
        await page.context().close();
    });
    await t.test("another window's animal is picked up by reloadAnimal; a removed key changes nothing", async () => {
        const page = await rig.open("", { storage: { "pondrik-animal": "alligator" } });
        await rig.exposeModules(page);
        const seen = await page.evaluate(() => {
            localStorage.setItem("pondrik-animal", "capybara");
            __pages.reloadAnimal();
            const after = __pages.getAnimal();
            localStorage.removeItem("pondrik-animal");
            __pages.reloadAnimal();
            return [after, __pages.getAnimal()];
        });
        assert.deepEqual(seen, ["capybara", "capybara"]);
        await page.context().close();
    });
});

test("dialogs", async () => {
    const page = await rig.open("");
    await rig.exposeModules(page);
    const answers = await page.evaluate(async () => {
        const out = [];
        out.push(await __pages.confirmDialog("Delete?", { title: "Sure?", okLabel: "Delete" }));
        __fakePlatform.dialogAnswer = "Cancel";
        out.push(await __pages.confirmDialog("Delete?", { title: "Sure?" }));
        await __pages.messageDialog("Saved.");
        await __pages.messageDialog("Careful.", { title: "Heads up", kind: "warning" });
        await __pages.messageDialog("Plain.", { title: "Note" });
        return out;
    });
    assert.deepEqual(answers, [true, false]);
    assert.deepEqual(await page.evaluate(() => __fakePlatform.dialogs), [
        { message: "Delete?", title: "Sure?", kind: "warning", okLabel: "Delete", cancelLabel: "Cancel" },
        { message: "Delete?", title: "Sure?", kind: "warning", okLabel: "OK", cancelLabel: "Cancel" },
        { message: "Saved.", title: "Pondrik", kind: "info", okLabel: null, cancelLabel: null },
        { message: "Careful.", title: "Heads up", kind: "warning", okLabel: null, cancelLabel: null },
        { message: "Plain.", title: "Note", kind: "info", okLabel: null, cancelLabel: null },
    ]);
    await page.context().close();
});

test("goal snapshot: the answer, or none when the goal is off or the call fails", async () => {
    const page = await rig.open("");
    await rig.exposeModules(page);
    const seen = await page.evaluate(async () => {
        const out = [];
        __fakePlatform.answer("get_goal_snapshot", (args) => ({ is_today: true, date: args.date }));
        out.push(await __pages.fetchGoalSnapshot("2026-12-15"));
        __fakePlatform.answer("get_goal_snapshot", null);
        out.push(await __pages.fetchGoalSnapshot("2026-12-15"));
        __fakePlatform.reject("get_goal_snapshot", "boom");
        out.push(await __pages.fetchGoalSnapshot("2026-12-15"));
        return out;
    });
    assert.deepEqual(seen, [{ is_today: true, date: "2026-12-15" }, null, null]);
    await page.context().close();
});

test("the picker lists the animals with the current one selected and the others coming soon", async () => {
    const page = await picker({ storage: { "pondrik-animal": "alligator", "pondrik-pet-name": 'Sn"a<b>' } });
    const cards = await page.$$eval(".picker-option", (els) =>
        els.map((e) => ({
            animal: e.dataset.animal,
            classes: e.className,
            disabled: e.disabled,
            name: e.querySelector(".picker-name").textContent,
            badge: e.querySelector(".picker-badge")?.textContent ?? null,
            src: e.querySelector(".picker-image").getAttribute("src"),
            alt: e.querySelector(".picker-image").alt,
        })),
    );
    const base = "asset://localhost/fake/resources/images/";
    assert.deepEqual(cards, [
        { animal: "alligator", classes: "picker-option selected", disabled: false, name: "Alligator", badge: null, src: base + "pondrik.png", alt: "Alligator" },
        { animal: "honey-badger", classes: "picker-option coming-soon", disabled: true, name: "Honey Badger", badge: "Coming Soon", src: base + "honeybadger.png", alt: "Honey Badger" },
        { animal: "capybara", classes: "picker-option coming-soon", disabled: true, name: "Capybara", badge: "Coming Soon", src: base + "capybara.png", alt: "Capybara" },
        { animal: "lobster", classes: "picker-option coming-soon", disabled: true, name: "Lobster", badge: "Coming Soon", src: base + "lobster.png", alt: "Lobster" },
    ]);
    // The stored name, quote and angle brackets included, is the field's text as stored.
    assert.equal(await page.inputValue("#pet-name-input"), 'Sn"a<b>');
    assert.equal(await page.getAttribute("#pet-name-input", "placeholder"), "e.g. Snappy");
    assert.equal(await page.textContent(".picker-name-label"), "Name your pet");
    assert.equal(await page.textContent("#picker-reset-btn"), "Start over");
    await page.context().close();
});

test("coming-soon animals cannot be chosen; an available one is stored at once without an event", async () => {
    const page = await picker({ storage: { "pondrik-animal": "dragon" } });
    assert.equal(await page.locator(".picker-option.selected").count(), 0);
    for (const id of ["honey-badger", "capybara", "lobster"]) {
        await page.click(`[data-animal="${id}"]`, { force: true });
    }
    assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-animal")), "dragon");
    assert.equal(await page.locator(".picker-option.selected").count(), 0);
    await page.click('[data-animal="alligator"] .picker-name');
    assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-animal")), "alligator");
    assert.equal(await page.getAttribute(".picker-option.selected", "data-animal"), "alligator");
    assert.deepEqual(await page.evaluate(() => __fakePlatform.emitted), []);
    await page.context().close();
});

test("saving a name stores it trimmed with the animal and sends character-changed", async () => {
    const page = await picker({ clock: true });
    // Time stands still between the steps, however slowly the machine runs them.
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-animal")), null);
    await page.fill("#pet-name-input", "  Snappy  ");
    await page.click("#picker-save-btn");
    assert.deepEqual(await storage(page), { "pondrik-pet-name": "Snappy", "pondrik-animal": "alligator" });
    assert.deepEqual(await page.evaluate(() => __fakePlatform.emitted), [{ event: "character-changed", payload: {}, target: null }]);
    assert.equal(await page.textContent("#picker-save-btn"), "Saved ✓");
    assert.equal(await page.getAttribute("#picker-save-btn", "class"), "picker-save saved");

    // A second save 1 s later keeps the mark until 1.6 s after it.
    await page.clock.runFor(1000);
    await page.press("#pet-name-input", "Enter");
    await page.clock.runFor(1000);
    assert.equal(await page.textContent("#picker-save-btn"), "Saved ✓");
    await page.clock.runFor(700);
    assert.equal(await page.textContent("#picker-save-btn"), "Save");
    assert.equal(await page.getAttribute("#picker-save-btn", "class"), "picker-save");
    assert.equal(await page.evaluate(() => __fakePlatform.argsOf("plugin:event|emit").length), 2);
    await page.context().close();
});

test("a name under two characters is refused with the error mark, by button or Enter", async (t) => {
    for (const [name, how] of [["a", "button"], ["   ", "button"], [" b ", "Enter"]]) {
        await t.test(`${JSON.stringify(name)} by ${how}`, async () => {
            const page = await picker({ storage: { "pondrik-pet-name": "Old" } });
            await page.fill("#pet-name-input", name);
            if (how === "button") await page.click("#picker-save-btn");
            else await page.press("#pet-name-input", "Enter");
            assert.ok(await page.locator("#pet-name-input.picker-name-error").count());
            assert.ok(await page.evaluate(() => document.activeElement.id === "pet-name-input"));
            assert.deepEqual(await storage(page), { "pondrik-pet-name": "Old" });
            assert.deepEqual(await page.evaluate(() => __fakePlatform.emitted), []);
            assert.equal(await page.textContent("#picker-save-btn"), "Save");
            // The next keystroke takes the mark away.
            await page.press("#pet-name-input", "x");
            assert.equal(await page.locator(".picker-name-error").count(), 0);
            await page.context().close();
        });
    }
});

test("Start over: confirmed, it forgets the pet and relaunches; cancelled, nothing changes", async () => {
    const stored = {
        "pondrik-animal": "alligator",
        "pondrik-pet-name": "Snappy",
        "pondrik-onboarding-completed": "true",
        "pondrik-session-snapshot": "{}",
        "pondrik-prefs-tab": "pet",
    };
    const page = await picker({ storage: stored });
    // The Preferences route took the pending tab when it started.
    const { "pondrik-prefs-tab": _taken, ...remaining } = stored;

    await page.evaluate(() => (__fakePlatform.dialogAnswer = "Cancel"));
    await page.click("#picker-reset-btn");
    await page.waitForFunction(() => __fakePlatform.dialogs.length === 1);
    assert.deepEqual(await storage(page), remaining);
    assert.equal(await page.evaluate(() => __fakePlatform.relaunches), 0);

    await page.evaluate(() => {
        __fakePlatform.dialogAnswer = (d) => d.okLabel;
        localStorage.setItem("pondrik-prefs-tab", "goals");
    });
    await page.click("#picker-reset-btn");
    await page.waitForFunction(() => __fakePlatform.relaunches === 1);
    assert.deepEqual(await storage(page), { "pondrik-session-snapshot": "{}", "pondrik-prefs-tab": "goals" });
    assert.deepEqual(await page.evaluate(() => __fakePlatform.dialogs[1]), {
        message: "This will re-hatch your pet, clear its name, and replay the intro. Your apps, sites, and categories will be kept.",
        title: "Start over?",
        kind: "warning",
        okLabel: "Start over",
        cancelLabel: "Cancel",
    });
    await page.context().close();
});

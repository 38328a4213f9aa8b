// The intent window: what it shows for each payload, what it records and sends, and that it closes.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startRig, consoleLine } from "../../support/browser.mjs";

let rig;
before(async () => {
    rig = await startRig();
});
after(() => rig?.close());

// A page on which prompts are built one after the other by `prompt`, each with its own answers.
async function promptPage() {
    const page = await rig.open("?view=intent", { label: "ui-intent", windows: ["main", "ui-intent"] });
    await page.waitForSelector("#intent-prompt");
    await rig.exposeModules(page);
    return page;
}

// Builds a prompt in place of the one shown. `suggest` answers suggest_intent (a text or null;
// {reject} makes it fail); the close callback counts in __closes.
async function prompt(page, payload, { suggest = null, name = null, rejectRecord = null } = {}) {
    await page.evaluate(
        async ({ payload, suggest, name, rejectRecord }) => {
            document.getElementById("intent-prompt")?.remove();
            const fake = __fakePlatform;
            fake.clear();
            if (suggest?.reject) fake.reject("suggest_intent", suggest.reject);
            else fake.answer("suggest_intent", suggest);
            if (rejectRecord) fake.reject("record_intent", rejectRecord);
            else fake.answer("record_intent", null);
            if (name === null) localStorage.removeItem("pondrik-pet-name");
            else localStorage.setItem("pondrik-pet-name", name);
            globalThis.__closes = 0;
            const [n, secs, state, kind] = payload;
            await __pages.buildIntentPrompt(n, secs, state, kind, () => globalThis.__closes++);
        },
        { payload, suggest, name, rejectRecord },
    );
}

const outcome = (page) =>
    page.evaluate(() => ({
        records: __fakePlatform.argsOf("record_intent"),
        events: __fakePlatform.emitted.map((e) => [e.event, e.payload]),
        closes: __closes,
    }));

test("through its route: the pet's suggestion fills the text, Save records it, tells the pet page and closes", async () => {
    const page = await rig.open(`?view=intent&payload=${encodeURIComponent("2:1500:coding-music:focus")}`, {
        label: "ui-intent",
        windows: ["main", "ui-intent"],
        storage: { "pondrik-pet-name": " Snappy " },
    });
    // The suggestion must be answered before the page asks for it.
    await page.addInitScript(() => {
        __fakePlatform.answer("suggest_intent", "  draft the launch email  ");
        __fakePlatform.answer("record_intent", null);
    });
    await page.reload();
    await page.waitForSelector("#intent-prompt");
    assert.equal(await page.textContent(".intent-eyebrow"), "25 min into a coding block");
    assert.equal(await page.textContent(".intent-title"), "What are you working on?");
    assert.equal(await page.textContent(".intent-suggestion-label"), "Snappy's suggestion");
    await page.waitForSelector(".intent-suggestion-chip:not([disabled])");
    assert.equal(await page.locator(".intent-suggestion-loading, .intent-suggestion-shimmer, [aria-busy]").count(), 0);
    assert.deepEqual(await page.evaluate(() => __fakePlatform.argsOf("suggest_intent")), [{ minutesBack: 25 }]);
    // The text area took the focus by itself.
    await page.waitForFunction(() => document.activeElement?.id === "intent-text");

    await page.click(".intent-suggestion-chip");
    assert.deepEqual(
        await page.evaluate(() => {
            const t = document.getElementById("intent-text");
            return [t.value, document.activeElement === t, t.selectionStart];
        }),
        ["draft the launch email", true, 22],
    );
    await page.click("#intent-save");
    await page.waitForFunction(() => !__fakePlatform.windows.includes("ui-intent"));
    assert.deepEqual(await page.evaluate(() => __fakePlatform.argsOf("record_intent")), [
        { pomodoroNumber: 2, elapsedSecs: 1500, text: "draft the launch email", primaryState: "coding-music", kind: "typed" },
    ]);
    assert.deepEqual(await page.evaluate(() => __fakePlatform.emitted.map((e) => [e.event, e.payload])), [
        ["intent-saved", { text: "draft the launch email" }],
        ["intent-closed", null],
    ]);
    await page.context().close();
});

test("focus kind: keys, empty saves and the ways out", async (t) => {
    const page = await promptPage();

    await t.test("Enter starts a new line; Ctrl+Enter saves the trimmed text, once", async () => {
        await prompt(page, [0, 0, "idle", "focus"]);
        assert.equal(await page.textContent(".intent-eyebrow"), "1 min into a idle block");
        assert.deepEqual(await page.evaluate(() => __fakePlatform.argsOf("suggest_intent")), [{ minutesBack: 1 }]);
        await page.fill("#intent-text", "  fix the flaky test");
        await page.press("#intent-text", "Enter");
        assert.equal(await page.inputValue("#intent-text"), "  fix the flaky test\n");
        assert.deepEqual((await outcome(page)).records, []);
        await page.press("#intent-text", "Control+Enter");
        await page.click("#intent-save");
        assert.deepEqual(await outcome(page), {
            records: [{ pomodoroNumber: 0, elapsedSecs: 0, text: "fix the flaky test", primaryState: "idle", kind: "typed" }],
            events: [["intent-saved", { text: "fix the flaky test" }]],
            closes: 1,
        });
    });

    const ways = {
        "Save with spaces only": async () => {
            await page.fill("#intent-text", "   ");
            await page.click("#intent-save");
        },
        "Escape in the text": async () => {
            await page.fill("#intent-text", "half a thought");
            await page.press("#intent-text", "Escape");
        },
        "Not now": () => page.click("#intent-skip"),
    };
    for (const [name, leave] of Object.entries(ways)) {
        await t.test(`${name} records nothing and closes`, async () => {
            await prompt(page, [1, 60, "writing", "focus"]);
            await leave();
            assert.deepEqual(await outcome(page), { records: [], events: [], closes: 1 });
        });
    }

    await t.test("a failed record is logged; the pet page still hears and the window closes", async () => {
        await prompt(page, [1, 60, "bogus", "focus"], { rejectRecord: "unknown state: bogus" });
        await page.fill("#intent-text", "x");
        await page.click("#intent-save");
        await consoleLine(page, "[intent-prompt] record_intent failed: unknown state: bogus");
        assert.deepEqual(await outcome(page), {
            records: [{ pomodoroNumber: 1, elapsedSecs: 60, text: "x", primaryState: "bogus", kind: "typed" }],
            events: [["intent-saved", { text: "x" }]],
            closes: 1,
        });
    });
    await page.context().close();
});

test("focus kind: no suggestion when the model gives nothing; its text is only text", async (t) => {
    const page = await promptPage();
    for (const [name, suggest] of [["null", null], ["blank", "  \n "], ["failure", { reject: "no model" }]]) {
        await t.test(name, async () => {
            await prompt(page, [1, 3600, "writing", "focus"], { suggest, name: "   " });
            assert.equal(await page.textContent(".intent-suggestion-label"), "Pet's suggestion");
            assert.deepEqual(await page.evaluate(() => __fakePlatform.argsOf("suggest_intent")), [{ minutesBack: 30 }]);
            await page.waitForSelector(".intent-suggestion", { state: "hidden" });
            assert.equal(await page.locator(".intent-suggestion-loading").count(), 0);
            if (suggest?.reject) await consoleLine(page, "[intent-prompt] suggest_intent failed: no model");
        });
    }
    await t.test("markup in the answer", async () => {
        await prompt(page, [1, 60, "writing", "focus"], { suggest: '<img src=x onerror="alert(1)"> & more' });
        await page.waitForSelector(".intent-suggestion-chip:not([disabled])");
        assert.equal(await page.textContent(".intent-suggestion-chip"), '<img src=x onerror="alert(1)"> & more');
        assert.equal(await page.locator("#intent-prompt img").count(), 0);
    });
    await page.context().close();
});

test("distract kind: an answer records its text and kind once and tells the pet page; Escape leaves", async (t) => {
    const page = await promptPage();
    const cases = [
        { answer: "break", text: "Intentional break on social", kind: "break" },
        { answer: "distracted", text: "Got pulled into social", kind: "distracted" },
    ];
    for (const c of cases) {
        await t.test(c.answer, async () => {
            await prompt(page, [3, 300, "social-music", "distract"]);
            assert.equal(await page.textContent(".intent-eyebrow"), "5 min on social");
            assert.equal(await page.textContent(".intent-title"), "Quick break, or got pulled in?");
            assert.equal(await page.locator("#intent-text").count(), 0);
            await page.dblclick(`[data-answer="${c.answer}"]`);
            assert.deepEqual(await outcome(page), {
                records: [{ pomodoroNumber: 3, elapsedSecs: 300, text: c.text, primaryState: "social-music", kind: c.kind }],
                events: [["intent-saved", { text: c.text, kind: c.kind }]],
                closes: 1,
            });
            assert.deepEqual(await page.evaluate(() => __fakePlatform.argsOf("suggest_intent")), []);
        });
    }
    await t.test("Escape", async () => {
        await prompt(page, [3, 300, "social", "distract"]);
        await page.focus('[data-answer="break"]');
        await page.keyboard.press("Escape");
        assert.deepEqual(await outcome(page), { records: [], events: [], closes: 1 });
    });
    await page.context().close();
});

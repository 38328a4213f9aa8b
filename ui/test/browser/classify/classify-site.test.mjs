// The classify-site window: the categories offered, the model's suggestion, a new custom
// category, and the site rule saved into the configuration.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startRig, consoleLine } from "../../support/browser.mjs";

let rig;
before(async () => {
    rig = await startRig();
});
after(() => rig?.close());

const CATALOGUE = ["coding", "writing", "reading", "work-chat", "personal-chat", "browsing", "social", "entertainment", "email", "ignore"];

const STORED = {
    focus_mode: "focused",
    site_rules: [
        { pattern: "news.example.com", category: "reading" },
        { pattern: "example.com", category: "browsing" },
        { pattern: "news.example.com", category: "email" },
    ],
    custom_categories: [{ id: "side-gig", label: "<b>Side</b> & gig", base: "writing" }],
};

// A page on which prompts are built one after the other by `classify`.
async function classifyPage() {
    const page = await rig.open("?view=classify&domain=a.example", { label: "ui-classify", windows: ["main", "ui-classify"] });
    await page.waitForSelector("#classify-site");
    await rig.exposeModules(page);
    return page;
}

// Builds the prompt for `domain` in place of the one shown. `config` answers get_config (an object
// or {reject}); `suggest` answers classify_site_with_llm (an id, null, or {pending} to hold it until
// __answerSuggestion(id)). The close callback counts in __closes.
async function classify(page, domain, { config = STORED, suggest = null, rejectSave = null } = {}) {
    await page.evaluate(
        async ({ domain, config, suggest, rejectSave }) => {
            document.getElementById("classify-site")?.remove();
            const fake = __fakePlatform;
            fake.clear();
            if (config?.reject) fake.reject("get_config", config.reject);
            else fake.answer("get_config", config);
            if (suggest?.pending) {
                fake.answer("classify_site_with_llm", () => new Promise((r) => (globalThis.__answerSuggestion = r)));
            } else fake.answer("classify_site_with_llm", suggest);
            if (rejectSave) fake.reject("set_config", rejectSave);
            else fake.answer("set_config", null);
            globalThis.__closes = 0;
            await __pages.buildClassifySite(domain, () => globalThis.__closes++);
        },
        { domain, config, suggest, rejectSave },
    );
}

const offered = (page) => page.$$eval(".classify-grid .classify-btn", (bs) => bs.map((b) => b.dataset.category ?? b.dataset.action));
const saved = (page) => page.evaluate(() => ({ configs: __fakePlatform.argsOf("set_config").map((a) => a.newConfig), closes: __closes }));
const badges = (page) =>
    page.$$eval(".classify-btn-suggested", (bs) => bs.map((b) => [b.dataset.category, b.querySelector(".classify-suggested-badge")?.textContent]));

test("through its route: the model's suggestion is marked, and choosing it saves the site rule and closes", async () => {
    const page = await rig.open("?view=classify&domain=news.example.com", { label: "ui-classify", windows: ["main", "ui-classify"] });
    await page.addInitScript((stored) => {
        __fakePlatform.answer("get_config", stored);
        __fakePlatform.answer("classify_site_with_llm", "social");
        __fakePlatform.answer("set_config", null);
    }, STORED);
    await page.reload();
    await page.waitForSelector(".classify-btn-suggested");
    assert.equal(await page.textContent(".classify-domain"), "news.example.com");
    assert.equal(await page.textContent(".classify-prompt"), "What are you doing on this site?");
    assert.deepEqual(await offered(page), [...CATALOGUE, "side-gig", "new"]);
    // A label from the configuration is text, not markup.
    assert.equal(await page.textContent('[data-category="side-gig"]'), "<b>Side</b> & gig");
    assert.equal(await page.textContent(".classify-btn-new"), "+ New");
    assert.deepEqual(await badges(page), [["social", "Suggested"]]);
    assert.deepEqual(await page.evaluate(() => __fakePlatform.argsOf("classify_site_with_llm")), [{ domain: "news.example.com" }]);

    await page.click('[data-category="social"]');
    await page.waitForFunction(() => !__fakePlatform.windows.includes("ui-classify"));
    assert.deepEqual(await page.evaluate(() => __fakePlatform.argsOf("set_config")), [
        {
            newConfig: {
                ...STORED,
                site_rules: [
                    { pattern: "example.com", category: "browsing" },
                    { pattern: "news.example.com", category: "social" },
                ],
            },
        },
    ]);
    await page.context().close();
});

test("a new custom category: its id made unique, saved with the rule against the configuration as stored now", async (t) => {
    const page = await classifyPage();

    await t.test("the label Coding becomes coding-2 with the chosen base, by the button", async () => {
        await classify(page, "notes.example");
        await page.click(".classify-btn-new");
        assert.equal(await page.evaluate(() => document.activeElement.id), "new-cat-label");
        assert.equal(await page.inputValue("#new-cat-base"), "coding");
        assert.deepEqual(await page.$$eval("#new-cat-base option", (os) => os.map((o) => o.value)), CATALOGUE.slice(0, 9));
        await page.fill("#new-cat-label", "  Coding ");
        await page.selectOption("#new-cat-base", "writing");
        // Another window changed the configuration meanwhile: saving keeps that change.
        await page.evaluate(() => __fakePlatform.answer("get_config", { focus_mode: "chill", site_rules: [] }));
        await page.click('[data-action="create"]');
        await page.click('[data-action="create"]', { force: true }).catch(() => {});
        assert.deepEqual(await saved(page), {
            configs: [
                {
                    focus_mode: "chill",
                    site_rules: [{ pattern: "notes.example", category: "coding-2" }],
                    custom_categories: [{ id: "coding-2", label: "Coding", base: "writing" }],
                },
            ],
            closes: 1,
        });
    });

    await t.test("by Enter, a label of words", async () => {
        await classify(page, "notes.example");
        await page.click(".classify-btn-new");
        await page.fill("#new-cat-label", "Side Gig!!");
        await page.press("#new-cat-label", "Enter");
        const { configs } = await saved(page);
        assert.deepEqual(configs[0].custom_categories, [...STORED.custom_categories, { id: "side-gig-2", label: "Side Gig!!", base: "coding" }]);
        assert.deepEqual(configs[0].site_rules.at(-1), { pattern: "notes.example", category: "side-gig-2" });
    });

    await t.test("an empty label or one without letters or digits saves nothing and stays", async () => {
        await classify(page, "notes.example");
        await page.click(".classify-btn-new");
        for (const label of ["", "   ", "!!!"]) {
            await page.fill("#new-cat-label", label);
            await page.click('[data-action="create"]');
            assert.equal(await page.evaluate(() => document.activeElement.id), "new-cat-label");
        }
        await page.press("#new-cat-label", "Enter");
        assert.equal(await page.locator("#new-cat-label").count(), 1);
        assert.deepEqual(await saved(page), { configs: [], closes: 0 });
    });
    await page.context().close();
});

test("the suggestion: marked when it arrives, again after the create view, never for an unknown id", async (t) => {
    const page = await classifyPage();

    await t.test("late answer, create view and back by button and by Escape", async () => {
        await classify(page, "docs.example", { suggest: { pending: true } });
        assert.deepEqual(await badges(page), []);
        await page.evaluate(() => __answerSuggestion("side-gig"));
        await page.waitForSelector(".classify-btn-suggested");
        await page.click(".classify-btn-new");
        assert.equal(await page.locator(".classify-suggested-badge").count(), 0);
        await page.click('[data-action="cancel"]');
        assert.deepEqual(await badges(page), [["side-gig", "Suggested"]]);
        await page.click(".classify-btn-new");
        await page.press("#new-cat-label", "Escape");
        assert.deepEqual(await badges(page), [["side-gig", "Suggested"]]);
    });

    for (const suggest of [null, "", "video-conference", { pending: true }]) {
        await t.test(`no badge for ${JSON.stringify(suggest)}`, async () => {
            await classify(page, "docs.example", { suggest });
            await page.evaluate(() => globalThis.__answerSuggestion?.("<img src=x>"));
            await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
            assert.deepEqual(await badges(page), []);
        });
    }
    await page.context().close();
});

test("Skip, two quick choices, and failures", async (t) => {
    const page = await classifyPage();

    await t.test("Skip stores nothing", async () => {
        await classify(page, "docs.example");
        await page.click(".classify-skip");
        assert.deepEqual(await saved(page), { configs: [], closes: 1 });
        assert.deepEqual(await page.evaluate(() => __fakePlatform.argsOf("get_config").length), 1);
    });

    await t.test("two quick clicks save only the first", async () => {
        await classify(page, "docs.example", { config: {} });
        await page.evaluate(() => {
            document.querySelector('[data-category="reading"]').click();
            document.querySelector('[data-category="email"]').click();
            document.querySelector(".classify-skip").click();
        });
        await page.waitForFunction(() => __closes === 1);
        assert.deepEqual(await saved(page), { configs: [{ site_rules: [{ pattern: "docs.example", category: "reading" }] }], closes: 1 });
    });

    await t.test("no configuration at the start: the catalogue only", async () => {
        await classify(page, "docs.example", { config: { reject: "config unreadable" } });
        await consoleLine(page, "Failed to load config for classify-site: config unreadable");
        assert.deepEqual(await offered(page), [...CATALOGUE, "new"]);
    });

    await t.test("a failed save says why and keeps the window, so the answer can be given again", async () => {
        await classify(page, "docs.example", { config: {}, rejectSave: "disk full" });
        await page.click('[data-category="coding"]');
        await page.waitForSelector(".classify-error");
        await consoleLine(page, "Failed to save site rule: disk full");
        assert.equal(await page.textContent('.classify-error[role="alert"]'), "Couldn't save your answer: disk full. Try again.");
        assert.equal(await page.evaluate(() => __closes), 0);

        // From the create view too: the view and what was typed stay.
        await page.click('[data-action="new"]');
        await page.fill("#new-cat-label", "Deep Work");
        await page.click('[data-action="create"]');
        await page.waitForSelector(".classify-error");
        assert.equal(await page.inputValue("#new-cat-label"), "Deep Work");
        assert.equal(await page.evaluate(() => __closes), 0);

        await page.evaluate(() => __fakePlatform.answer("set_config", null));
        await page.click('[data-action="create"]');
        await page.waitForFunction(() => __closes === 1);
        assert.equal(await page.locator(".classify-error").count(), 0, "the old reason goes with the new try");
        const configs = (await saved(page)).configs;
        assert.equal(configs.length, 3);
        assert.deepEqual(configs[2].site_rules, [{ pattern: "docs.example", category: "deep-work" }]);
    });

    await t.test("Manage rules opens Preferences at the Rules tab and stays open", async () => {
        await classify(page, "docs.example");
        await page.click(".classify-link");
        await page.waitForFunction(() => __fakePlatform.windows.includes("ui-preferences"));
        assert.equal(await page.evaluate(() => localStorage.getItem("pondrik-prefs-tab")), "rules");
        assert.deepEqual(await saved(page), { configs: [], closes: 0 });
    });
    await page.context().close();
});

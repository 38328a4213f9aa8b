// The Stats tab's sentences in a day view's places: takeaway, insights with their narration,
// distraction patterns. Outside texts must arrive as text, and stale renders must show nothing.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startRig } from "../../../support/browser.mjs";

let rig;
let page;
before(async () => {
    rig = await startRig();
    page = await rig.open("?view=classify", { label: "ui-classify" });
    await page.waitForSelector("#classify-site");
    await rig.exposeModules(page);
});
after(() => rig?.close());

// A fresh view body and a fresh set of texts whose newest render is __generation.
async function freshTab() {
    await page.evaluate(() => {
        document.getElementById("view")?.remove();
        const view = document.createElement("div");
        view.id = "view";
        view.innerHTML =
            '<div class="pk-takeaway" hidden></div><div class="pk-insights-slot"></div>' +
            '<section class="pk-distractions" hidden><div class="pk-section-body"></div></section>';
        document.body.append(view);
        __fakePlatform.clear();
        globalThis.__generation = 1;
        globalThis.__texts = __pages.createStatsTexts({ isCurrent: (g) => g === globalThis.__generation });
    });
}

const view = () =>
    page.evaluate(() => {
        const q = (s) => document.querySelector(`#view ${s}`);
        return {
            takeaway: q(".pk-takeaway").hidden ? null : q(".pk-takeaway").textContent,
            insights: q(".pk-insights-slot").textContent,
            distractions: q(".pk-distractions").hidden ? null : q(".pk-distractions .pk-section-body").textContent,
            markup: document.querySelectorAll("#view b, #view img").length,
        };
    });
const callsOf = (cmd) => page.evaluate((c) => __fakePlatform.argsOf(c), cmd);

const DELTA = { focusSecsDelta: 1200, switchesDelta: 10, currentFocusSecs: 4800, priorFocusSecs: 3600, currentSwitches: 30, priorSwitches: 20, label: "vs yesterday" };
const SNAPSHOT = {
    goal: { enabled: true, focus_target_secs: 7200, max_switches_per_hr: null, max_distracting_secs: null, distracting_categories: [] },
    current: { focus_secs: 4800, switches: 30, distracting_secs: 0 },
    is_today: true,
};

test("takeaway: asked once per arguments, shown as text for the newest render only", async () => {
    await freshTab();
    await page.evaluate(() => __fakePlatform.answer("summarize_takeaway", "  <b>20m more</b> focus & fewer switches  "));
    await page.evaluate(([d, s]) => __texts.requestTakeaway(1, "day", "2026-12-15", d, s), [DELTA, SNAPSHOT]);
    assert.deepEqual(await view(), { takeaway: "🐊<b>20m more</b> focus & fewer switches", insights: "", distractions: null, markup: 0 });
    assert.deepEqual(await callsOf("summarize_takeaway"), [
        {
            args: {
                period: "day",
                date: "2026-12-15",
                focusDeltaSecs: 1200,
                switchesDelta: 10,
                currentFocusSecs: 4800,
                priorFocusSecs: 3600,
                currentSwitches: 30,
                priorSwitches: 20,
                goal: { focus: { current: 4800, target: 7200, met: false } },
            },
        },
    ]);

    // The same arguments again come from the cache; a week goes without a goal.
    await page.evaluate(([d, s]) => __texts.requestTakeaway(1, "day", "2026-12-15", d, s), [DELTA, SNAPSHOT]);
    const week = { ...DELTA, focusSecsDelta: 0, switchesDelta: -45 };
    await page.evaluate(([d, s]) => __texts.requestTakeaway(1, "week", null, d, s), [week, SNAPSHOT]);
    const calls = await callsOf("summarize_takeaway");
    assert.equal(calls.length, 2);
    assert.deepEqual([calls[1].args.period, calls[1].args.date, calls[1].args.goal], ["week", null, null]);

    // Not worth a sentence: nothing asked.
    await page.evaluate((d) => __texts.requestTakeaway(1, "day", "2026-12-14", d, null), { ...DELTA, focusSecsDelta: 800 });
    await page.evaluate(() => __texts.requestTakeaway(1, "day", "2026-12-14", null, null));
    assert.equal((await callsOf("summarize_takeaway")).length, 2);
});

test("takeaway: a blank, null or failed answer, or a stale render, shows nothing", async (t) => {
    const answers = [["blank", "   "], ["null", null], ["failure", { reject: "no model" }], ["stale", "Nice day."]];
    for (const [name, answer] of answers) {
        await t.test(name, async () => {
            await freshTab();
            await page.evaluate(([a, stale]) => {
                if (a?.reject) __fakePlatform.reject("summarize_takeaway", a.reject);
                else __fakePlatform.answer("summarize_takeaway", () => {
                    // A newer render starts while the model thinks.
                    if (stale) globalThis.__generation += 1;
                    return a;
                });
            }, [answer, name === "stale"]);
            await page.evaluate((d) => __texts.requestTakeaway(1, "day", "2026-12-15", d, null), DELTA);
            assert.equal((await view()).takeaway, null);
        });
    }
});

test("insights: the sentences, then the narration, which a return to the day takes from the cache", async () => {
    await freshTab();
    const insights = {
        longest_deep_session: null,
        most_fragmented_hour: { hour: 13, switch_count: 9 },
        rabbit_holes: { total_secs: 600, episode_count: 1 },
    };
    await page.evaluate((i) => {
        __fakePlatform.answer("get_insights_for_date", i);
        __fakePlatform.answer("narrate_insights_for_date", () => new Promise((r) => (globalThis.__narrate = r)));
    }, insights);
    await page.evaluate(() => __texts.showInsights(1, { dateStr: "2026-12-15" }));
    assert.equal((await view()).insights, "What we noticedMost scattered hour: 1:00 PM (9 app switches).Browser drift: 10m across 1 episode.");

    // While that narration is out, another day's render keeps its sentences and asks nothing.
    await page.evaluate((i) => __fakePlatform.answer("get_insights_for_date", { ...i, most_fragmented_hour: null }), insights);
    await page.evaluate(() => {
        globalThis.__generation = 2;
        return __texts.showInsights(2, { dateStr: "2026-12-14" });
    });
    assert.equal((await view()).insights, "What we noticedBrowser drift: 10m across 1 episode.");
    assert.deepEqual(await callsOf("narrate_insights_for_date"), [{ date: "2026-12-15" }]);

    // Back to today: its narration arrives for the newest render.
    await page.evaluate((i) => __fakePlatform.answer("get_insights_for_date", i), insights);
    await page.evaluate(() => {
        globalThis.__generation = 3;
        return __texts.showInsights(3, { dateStr: "2026-12-15" });
    });
    await page.evaluate(() => __narrate("  You <b>wandered</b> after lunch & came back.  "));
    await page.waitForFunction(() => document.querySelector("#view .pk-insights-slot").textContent.includes("lunch"));
    assert.deepEqual(await view(), {
        takeaway: null,
        insights: "What we noticedYou <b>wandered</b> after lunch & came back.",
        distractions: null,
        markup: 0,
    });

    // And once more: at once from the cache, without a second model call.
    await page.evaluate(() => {
        globalThis.__generation = 4;
        return __texts.showInsights(4, { dateStr: "2026-12-15" });
    });
    await page.waitForFunction(() => document.querySelector("#view .pk-insights-slot").textContent.includes("lunch"));
    assert.equal((await callsOf("narrate_insights_for_date")).length, 1);
});

test("insights: a failed request leaves the slot empty; a stale answer is dropped", async () => {
    await freshTab();
    await page.evaluate(() => __fakePlatform.reject("get_insights_for_date", "boom"));
    await page.evaluate(() => __texts.showInsights(1, { dateStr: "2026-12-15" }));
    await page.evaluate(() => {
        __fakePlatform.answer("get_insights_for_date", () => {
            globalThis.__generation += 1;
            return { most_fragmented_hour: { hour: 9, switch_count: 3 } };
        });
        return __texts.showInsights(1, { dateStr: "2026-12-15" });
    });
    assert.equal((await view()).insights, "");
    assert.deepEqual(await callsOf("narrate_insights_for_date"), []);
});

test("distraction patterns: the section shows the week's pulls as text, and stays hidden without them", async () => {
    await freshTab();
    const summary = {
        weekly: { total_secs: 5000, days_covered: 7, top_sources: [{ name: "<img src=x>.example", secs: 3600, sessions: 4, peak_hour: 21, days_present: 5 }] },
        narration: "Evenings <b>pull</b> hardest.",
        generated_at: null,
        today: { total_secs: 0, days_covered: 1, top_sources: [] },
    };
    await page.evaluate((s) => __fakePlatform.answer("get_distraction_summary", s), summary);
    await page.evaluate(() => __texts.showDistractionPatterns(1));
    assert.deepEqual(await view(), {
        takeaway: null,
        insights: "",
        distractions: "🐊 Evenings <b>pull</b> hardest.<img src=x>.example 5/7d · 9 PM1h 0mToday: nothing pulling at you yet 🎉",
        markup: 0,
    });
    assert.equal(await page.$eval("#view .pk-topapps-fill", (f) => f.style.width), "100%");

    await page.evaluate((s) => __fakePlatform.answer("get_distraction_summary", { ...s, weekly: null }), summary);
    await page.evaluate(() => __texts.showDistractionPatterns(1));
    assert.equal((await view()).distractions, null);
});

test("in the Stats tab's day view of today: the narration and the week's pulls find their places", async () => {
    const tab = await rig.open("?view=preferences&tab=pet", { label: "ui-preferences", windows: ["main", "ui-preferences"] });
    await tab.waitForSelector(".picker-content");
    await tab.evaluate(() => {
        const fake = __fakePlatform;
        fake.answer("get_sessions_for_date", []);
        fake.answer("get_goal_snapshot", null);
        fake.answer("summarize_takeaway", null);
        fake.answer("get_insights_for_date", { longest_deep_session: null, most_fragmented_hour: { hour: 15, switch_count: 7 }, rabbit_holes: null });
        fake.answer("narrate_insights_for_date", "Your <i>afternoon</i> wobbled.");
        fake.answer("get_distraction_summary", {
            weekly: { total_secs: 900, days_covered: 7, top_sources: [{ name: "<i>feed</i>.example", secs: 900, sessions: 2, peak_hour: 15, days_present: 2 }] },
            narration: null,
            generated_at: null,
            today: { total_secs: 0, days_covered: 1, top_sources: [] },
        });
    });
    await tab.click('.prefs-tab[data-tab="stats"]');
    await tab.waitForFunction(() => document.querySelector(".pk-insights-slot")?.textContent.includes("wobbled"));
    await tab.waitForSelector(".pk-distractions:not([hidden]) .pk-topapps-row");
    const seen = await tab.evaluate(() => ({
        insights: document.querySelector(".pk-insights-slot").textContent,
        pulls: document.querySelector(".pk-distractions .pk-topapps-name").textContent,
        markup: document.querySelectorAll(".stats-content i").length,
    }));
    assert.deepEqual(seen, { insights: "What we noticedYour <i>afternoon</i> wobbled.", pulls: "<i>feed</i>.example 2/7d · 3 PM", markup: 0 });
    await tab.context().close();
});

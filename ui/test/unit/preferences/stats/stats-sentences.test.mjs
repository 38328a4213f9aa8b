import { test, before } from "node:test";
import assert from "node:assert/strict";
import { PromiseCache, distractionsHtml, insightSentences, insightsHtml, isTakeawayWorthy, takeawayArgs } from "../../../../src/preferences/stats/stats-sentences.js";

before(() => {
    process.env.TZ = "Europe/Berlin";
});

test("PromiseCache: one request per key while pending, failures not kept, the least recently used dropped", async () => {
    const cache = new PromiseCache(2);
    let asked = 0;
    const request = (value) => () => {
        asked += 1;
        return Promise.resolve(value);
    };
    const [a1, a2] = [cache.get("a", request("A")), cache.get("a", request("other"))];
    assert.equal(cache.has("a"), true);
    assert.deepEqual(await Promise.all([a1, a2]), ["A", "A"]);
    assert.equal(asked, 1);

    await assert.rejects(cache.get("bad", () => Promise.reject("boom")), /boom/);
    await assert.rejects(cache.get("throws", () => {
        throw new Error("sync");
    }), /sync/);
    await new Promise((r) => setTimeout(r, 0));
    assert.equal(cache.has("bad"), false);
    assert.equal(await cache.get("bad", request("B")), "B");
    assert.equal(asked, 2);

    // "a" is used again, so adding "c" drops "bad", the least recently used.
    assert.equal(await cache.get("a", request("x")), "A");
    assert.equal(await cache.get("c", request("C")), "C");
    assert.deepEqual([cache.has("a"), cache.has("bad"), cache.has("c")], [true, false, true]);
    // A null answer is an answer.
    assert.equal(await cache.get("n", request(null)), null);
    assert.equal(await cache.get("n", request("late")), null);
});

test("a takeaway is worth asking for from 900 s of focus or 40 switches apart", () => {
    const cases = [
        [1200, 0, true],
        [-900, 0, true],
        [800, 10, false],
        [899, -39, false],
        [0, -45, true],
        [0, 40, true],
    ];
    for (const [focus, switches, worthy] of cases) {
        assert.equal(isTakeawayWorthy({ focusSecsDelta: focus, switchesDelta: switches }), worthy, `${focus} ${switches}`);
    }
});

test("takeaway arguments are whole numbers in their fixed order", () => {
    const delta = { focusSecsDelta: -60.4, switchesDelta: -45, currentFocusSecs: 3600, priorFocusSecs: 3660.4, currentSwitches: 10, priorSwitches: 55, label: "vs last week" };
    assert.equal(
        JSON.stringify(takeawayArgs("week", null, delta, null)),
        '{"period":"week","date":null,"focusDeltaSecs":-60,"switchesDelta":-45,"currentFocusSecs":3600,"priorFocusSecs":3660,"currentSwitches":10,"priorSwitches":55,"goal":null}',
    );
});

test("insight sentences", async (t) => {
    const cases = [
        ["a scattered hour after noon", { most_fragmented_hour: { hour: 13, switch_count: 9 } }, ["Most scattered hour: 1:00 PM (9 app switches)."]],
        [
            "a deep session from 00:40 local time",
            { longest_deep_session: { category: "coding", duration_secs: 5400, start_ts: "2026-12-15T00:40:00+01:00" } },
            ["Deepest focus: 1h 30m coding around 12:00 AM."],
        ],
        ["one rabbit hole", { rabbit_holes: { total_secs: 1500, episode_count: 1 } }, ["Browser drift: 25m across 1 episode."]],
        [
            "all three, in order",
            {
                rabbit_holes: { total_secs: 600, episode_count: 3 },
                most_fragmented_hour: { hour: 0, switch_count: 12 },
                longest_deep_session: { category: "<b>x</b>", duration_secs: 60, start_ts: "2026-12-15T12:05:00+01:00" },
            },
            ["Deepest focus: 1m &lt;b&gt;x&lt;/b&gt; around 12:00 PM.", "Most scattered hour: 12:00 AM (12 app switches).", "Browser drift: 10m across 3 episodes."],
        ],
        ["nothing", { longest_deep_session: null, most_fragmented_hour: null, rabbit_holes: null }, []],
    ];
    for (const [name, insights, sentences] of cases) {
        await t.test(name, () => assert.deepEqual(insightSentences(insights), sentences));
    }
    assert.equal(insightsHtml({ longest_deep_session: null }), "");
    assert.equal(insightsHtml(null), "");
    assert.match(insightsHtml({ rabbit_holes: { total_secs: 60, episode_count: 2 } }), /^<div class="stats-insights"><div class="stats-insights-title">What we noticed<\/div><div class="stats-insight-line">Browser drift: 1m across 2 episodes.<\/div><\/div>$/);
});

test("distraction patterns", async (t) => {
    const source = (name, secs, extra = {}) => ({ name, secs, sessions: 2, peak_hour: 14, days_present: 3, ...extra });
    const week = (sources) => ({ total_secs: 9999, days_covered: 7, top_sources: sources });
    const today = (total, sources = []) => ({ total_secs: total, days_covered: 1, top_sources: sources });

    await t.test("no weekly part, or no weekly source: nothing, even with sources today", () => {
        assert.equal(distractionsHtml({ weekly: null, narration: "x", generated_at: null, today: today(600, [source("a", 600)]) }), "");
        assert.equal(distractionsHtml({ weekly: week([]), narration: null, generated_at: null, today: today(0) }), "");
        assert.equal(distractionsHtml(null), "");
    });

    await t.test("rows, bars and today's line", () => {
        const sources = [source("Video <site>", 3600), source("b", 1, { peak_hour: 0, days_present: 1 }), source("c", 1800), source("d", 900), source("e", 450), source("f", 100)];
        const html = distractionsHtml({
            weekly: week(sources),
            narration: "  You drift <after> lunch.  ",
            generated_at: "2026-12-15T09:05:00Z",
            today: today(1500, [source("News & co", 1500)]),
        }, "en-US");
        assert.ok(html.startsWith('<div class="stats-insights"><div class="stats-insight-line"><span class="pk-takeaway-pet">🐊</span> You drift &lt;after&gt; lunch.</div></div>'));
        assert.equal((html.match(/pk-topapps-row/g) ?? []).length, 5);
        assert.ok(html.includes('<div class="pk-topapps-name" title="Video &lt;site&gt;"><span class="pk-topapps-label">Video &lt;site&gt;</span> <span style="opacity:0.55;flex:none">3/7d · 2 PM</span>'));
        assert.ok(html.includes('<span class="pk-topapps-label">b</span> <span style="opacity:0.55;flex:none">1/7d · 12 AM</span>'));
        assert.deepEqual([...html.matchAll(/width:(\d+)%/g)].map((m) => Number(m[1])), [100, 3, 50, 25, 13]);
        assert.ok(html.includes('<div class="pk-topapps-time">1h 0m</div>'));
        assert.ok(html.includes('<div class="stats-insight-line pk-distract-today">Today: 25m so far — mostly News &amp; co.</div>'));
        assert.ok(html.includes('<div class="pk-section-sub" style="margin-top:8px">Updated Dec 15, 10:05 AM</div>'));
        assert.equal(html.includes("<site>") || html.includes("<after>"), false);
    });

    await t.test("a first source of 0 s, no narration, nothing today, no build time", () => {
        const html = distractionsHtml({ weekly: week([source("a", 0), source("b", 0)]), narration: "  ", generated_at: null, today: today(0, [source("x", 0)]) });
        assert.equal(html.includes("stats-insight-line\"><span"), false);
        assert.deepEqual([...html.matchAll(/width:(\d+)%/g)].map((m) => Number(m[1])), [3, 3]);
        assert.ok(html.includes("Today: nothing pulling at you yet 🎉"));
        assert.equal(html.includes("Updated"), false);
    });
});

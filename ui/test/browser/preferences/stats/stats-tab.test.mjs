// The Stats tab on the fake program: navigation, and the day view's charts for a fixture day
// whose app names and intent would be markup if they were not kept as text.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startRig, problemLines } from "../../../support/browser.mjs";

let rig;
before(async () => {
    rig = await startRig();
});
after(() => rig?.close());

const EVIL_APP = "org.evil.<img src=x onerror=__pwned=1>";
const EVIL_INTENT = '<b id="intent-markup">ship</b> it & "more"';

// Yesterday (in the page's time zone) holds the fixture; every other day is empty.
function answerFixture({ evilApp, evilIntent }) {
    const pad = (n) => String(n).padStart(2, "0");
    const d = new Date();
    d.setDate(d.getDate() - 1);
    const key = `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
    const offset = -d.getTimezoneOffset();
    const zone = `${offset >= 0 ? "+" : "-"}${pad(Math.floor(Math.abs(offset) / 60))}:${pad(Math.abs(offset) % 60)}`;
    const at = (hhmm) => `${key}T${hhmm}:00${zone}`;
    const act = (hhmm, bundle_id, state, browser_url = null) => ({ type: "activity", ts: at(hhmm), state, bundle_id, window_title: null, browser_url, music: false });
    const records = [
        act("09:00", "com.microsoft.VSCode", "coding"),
        act("09:04", "com.microsoft.VSCode", "coding"),
        act("09:08", "com.google.Chrome", "coding", "https://github.com/pondrik"),
        act("09:12", evilApp, "social"),
        act("09:16", "com.microsoft.VSCode", "coding"),
        act("09:20", "com.microsoft.VSCode", "coding"),
        act("09:24", evilApp, "social"),
        act("09:28", null, "idle"),
        { type: "pomodoro", ts: at("09:25"), start_ts: new Date(at("09:00")).toISOString(), duration_secs: 1500, primary_state: "coding", pomodoro_number: 1, focus_mode: "focused" },
        { type: "intent", ts: at("09:01"), pomodoro_number: 1, elapsed_secs: 30, text: evilIntent, primary_state: "coding", kind: "typed" },
        { type: "pause-start", ts: at("12:00") },
        { type: "pause-end", ts: at("12:30") },
    ];
    __fakePlatform.answer("get_sessions_for_date", ({ date }) => (date === key ? records : []));
    __fakePlatform.answer("get_goal_snapshot", null);
    __fakePlatform.answer("get_insights_for_date", null);
    __fakePlatform.answer("get_distraction_summary", null);
    __fakePlatform.answer("summarize_takeaway", null);
    __fakePlatform.answer("narrate_insights_for_date", null);
    return key;
}

async function statsTab(options = {}) {
    const page = await rig.open("?view=preferences&tab=pet", { label: "ui-preferences", windows: ["main", "ui-preferences"], ...options });
    await page.waitForSelector(".picker-content");
    await page.evaluate(answerFixture, { evilApp: EVIL_APP, evilIntent: EVIL_INTENT });
    await page.click('.prefs-tab[data-tab="stats"]');
    await page.waitForSelector(".stats-content .pk-stat-strip");
    return page;
}

const header = (page) =>
    page.evaluate(() => ({
        label: document.querySelector(".pk-header-label").textContent,
        date: document.querySelector(".pk-header-date").textContent,
        nextDisabled: document.querySelector('.pk-nav-btn[aria-label="Next"]').disabled,
    }));

test("the tab opens at today and walks back to the fixture day, whose charts all draw", async () => {
    const page = await statsTab();
    const today = await header(page);
    assert.equal(today.label, "Today");
    assert.equal(today.nextDisabled, true);
    assert.equal(today.date, await page.evaluate(() => new Date().toLocaleDateString(undefined, { month: "long", day: "numeric", year: "numeric" })));
    assert.equal(await page.evaluate(() => __fakePlatform.argsOf("get_sessions_for_date").length), 14, "the 14 recent days, which hold yesterday too");

    await page.click('.pk-nav-btn[aria-label="Previous"]');
    await page.waitForFunction(() => document.querySelector(".pk-header-label").textContent === "Yesterday");
    await page.waitForSelector(".pk-chart-timeline svg .pk-run-focus");
    await page.waitForSelector(".pk-sunburst-host .pk-sun-arc");
    await page.waitForSelector(".pk-pomo-dial svg");

    const seen = await page.evaluate(() => ({
        stats: [...document.querySelectorAll(".pk-stat-value")].map((e) => e.textContent),
        subs: [...document.querySelectorAll(".pk-stat-sub")].map((e) => e.textContent),
        paused: document.querySelectorAll(".pk-chart-timeline .pk-run-paused").length,
        pomodoroOutlines: document.querySelectorAll(".pk-timeline-pomo rect").length,
        switchTicks: document.querySelectorAll(".pk-switch-tick").length,
        tape: document.querySelectorAll(".pk-chart-tape rect").length,
        densityPeak: document.querySelector(".pk-density-peak")?.textContent,
        roseWedges: document.querySelectorAll(".pk-chart-square path").length,
        roseWebsite: document.querySelectorAll(".pk-chart-square .pk-rose-website").length,
        sunLevels: [...document.querySelectorAll(".pk-sun-label")].filter((t) => t.getAttribute("fill-opacity") === "1").map((t) => t.textContent),
        topApps: [...document.querySelectorAll(".pk-topapps-row .pk-topapps-name")].map((e) => e.textContent),
        intent: document.querySelector(".pk-pomo-intent")?.textContent,
        sections: [...document.querySelectorAll(".pk-section:not([hidden]) .pk-section-title")].map((e) => e.textContent),
    }));
    assert.deepEqual(seen.stats, ["20m", "80", "4"]);
    assert.deepEqual(seen.subs, ["1 pomodoro", "at 9:00 AM", "4/hr"]);
    assert.equal(seen.paused, 1);
    assert.equal(seen.pomodoroOutlines, 1);
    assert.equal(seen.switchTicks, 4);
    assert.equal(seen.tape, 7);
    assert.equal(seen.densityPeak, "1 switches @ 9:05 AM");
    assert.ok(seen.roseWedges >= 1);
    assert.equal(seen.roseWebsite, 0, "no website is set, so the rose names none");
    assert.deepEqual(seen.sunLevels.slice(0, 2).sort(), ["DRIFT", "FOCUS"]);
    assert.deepEqual(seen.topApps, ["VS Code", "<img src=x onerror=__pwned=1>", "GitHub"]);
    assert.equal(seen.intent, `✶${EVIL_INTENT}`);
    assert.deepEqual(seen.sections, ["DAY TIMELINE", "DISTRACTION DENSITY", "SUNBURST", "NIGHTINGALE ROSE", "POMODOROS", "TOP APPS"]);

    // Hovering the app's stretch of the tape shows its name as text in the tooltip.
    const evilRect = page.locator(".pk-chart-tape rect").nth(3);
    await evilRect.hover();
    await page.waitForFunction(() => document.querySelector(".pk-tooltip")?.style.opacity === "1");
    const tooltip = await page.evaluate(() => document.querySelector(".pk-tooltip").textContent);
    assert.match(tooltip, /<img src=x onerror=__pwned=1>/);

    const injected = await page.evaluate(() => ({
        images: document.querySelectorAll('img[src="x"], #intent-markup').length,
        pwned: globalThis.__pwned ?? null,
    }));
    assert.deepEqual(injected, { images: 0, pwned: null });
    assert.deepEqual(problemLines(page), []);
    await page.context().close();
});

test("Linux applications show under their own names, unknown ones under their desktop entry's", async () => {
    const page = await rig.open("?view=preferences&tab=pet", { label: "ui-preferences", windows: ["main", "ui-preferences"] });
    await page.waitForSelector(".picker-content");
    await page.evaluate(answerFixture, { evilApp: EVIL_APP, evilIntent: EVIL_INTENT });
    await page.evaluate(() => {
        const pad = (n) => String(n).padStart(2, "0");
        const d = new Date();
        d.setDate(d.getDate() - 1);
        const key = `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
        const at = (hhmm) => new Date(`${key}T${hhmm}:00`).toISOString();
        const act = (hhmm, bundle_id, state) => ({ type: "activity", ts: at(hhmm), state, bundle_id, window_title: null, browser_url: null, music: false });
        const records = [
            act("09:00", "debian-xterm", "coding"),
            act("09:05", "org.xfce.mousepad", "writing"),
            act("09:09", "chromium", "browsing"),
            act("09:12", "org.example.Planner", "idle"),
            act("09:14", "gimp", "idle"),
            act("09:15", null, "idle"),
        ];
        __fakePlatform.answer("get_sessions_for_date", ({ date }) => (date === key ? records : []));
        __fakePlatform.answer("get_app_names", ({ bundleIds }) =>
            bundleIds.map((id) => ({ bundle_id: id, name: id === "org.example.Planner" ? "Example Planner" : null })),
        );
    });
    await page.click('.prefs-tab[data-tab="stats"]');
    await page.waitForSelector(".stats-content .pk-stat-strip");
    await page.click('.pk-nav-btn[aria-label="Previous"]');
    await page.waitForFunction(() => document.querySelector(".pk-header-label").textContent === "Yesterday");
    await page.waitForSelector(".pk-topapps-row");
    const topApps = await page.evaluate(() => [...document.querySelectorAll(".pk-topapps-row .pk-topapps-name")].map((e) => e.textContent));
    assert.deepEqual(topApps, ["XTerm", "Mousepad", "Chromium", "Example Planner", "Gimp"]);
    // Only identifiers that no table names are asked about, each once.
    const asked = await page.evaluate(() => __fakePlatform.argsOf("get_app_names").flatMap((a) => a.bundleIds));
    assert.deepEqual(asked.sort(), ["gimp", "org.example.Planner"]);
    await page.context().close();
});

test("the sunburst zooms into a wedge and back out through the centre and the breadcrumbs", async () => {
    const page = await statsTab();
    await page.click('.pk-nav-btn[aria-label="Previous"]');
    await page.waitForSelector('.pk-sun-arc[data-name="focus"]');
    const crumbs = () => page.evaluate(() => [...document.querySelectorAll(".pk-sun-crumb")].map((c) => c.textContent).join(" › "));
    const caption = () => page.evaluate(() => document.querySelector(".pk-sun-caption").textContent);
    assert.equal(await crumbs(), "All");
    assert.equal(await caption(), "all activity");

    // Dispatched: the middle of a ring wedge's box can lie over the centre.
    await page.locator('.pk-sun-arc[data-name="focus"]').dispatchEvent("click");
    await page.waitForFunction(() => document.querySelectorAll(".pk-sun-crumb").length === 2);
    assert.equal(await crumbs(), "All › focus");
    assert.equal(await caption(), "focus");
    // Once the zoom has finished the focus wedge's states fill the inner ring.
    await page.waitForFunction(() => document.querySelector('.pk-sun-arc[data-name="focus"]').getAttribute("fill-opacity") === "0");
    assert.equal(await page.locator('.pk-sun-arc[data-name="coding"]').getAttribute("pointer-events"), "auto");

    await page.locator(".pk-sun-centre").click({ force: true });
    await page.waitForFunction(() => document.querySelectorAll(".pk-sun-crumb").length === 1);
    assert.equal(await caption(), "all activity");
    await page.context().close();
});

test("Day and Week switch the header; next is disabled at the newest", async () => {
    const page = await statsTab();
    await page.click('.pk-view-tab[data-view="week"]');
    await page.waitForFunction(() => document.querySelector(".pk-header-label").textContent === "This week");
    assert.equal((await header(page)).nextDisabled, true);
    await page.click('.pk-nav-btn[aria-label="Previous"]');
    await page.waitForFunction(() => document.querySelector(".pk-header-label").textContent === "Last week");
    assert.equal((await header(page)).nextDisabled, false);
    await page.click('.pk-view-tab[data-view="day"]');
    await page.waitForFunction(() => document.querySelector(".pk-header-label").textContent === "Today");
    assert.deepEqual(
        await page.evaluate(() => [...document.querySelectorAll(".pk-view-tab.on")].map((b) => b.textContent)),
        ["Day"],
    );

    // The privacy footer leads to the Rules tab.
    assert.equal(await page.locator(".stats-privacy-footer").textContent(), "All activity data stays on this computer. Manage privacy");
    await page.click(".stats-privacy-link");
    await page.waitForFunction(() => document.querySelector(".prefs-tab.active")?.dataset.tab === "rules");
    await page.context().close();
});

test("a tab build that finishes after the user moved on is dropped", async () => {
    const page = await rig.open("?view=preferences&tab=pet", { label: "ui-preferences", windows: ["main", "ui-preferences"] });
    await page.waitForSelector(".picker-content");
    await page.evaluate(() => {
        globalThis.releaseDays = null;
        const held = new Promise((resolve) => (globalThis.releaseDays = resolve));
        __fakePlatform.answer("get_sessions_for_date", () => held.then(() => []));
    });
    await page.click('.prefs-tab[data-tab="stats"]');
    await page.waitForSelector(".prefs-content .prefs-loading");
    await page.click('.prefs-tab[data-tab="pet"]');
    await page.waitForSelector(".picker-content");
    await page.evaluate(() => globalThis.releaseDays());
    await page.waitForFunction(() => __fakePlatform.argsOf("get_sessions_for_date").length >= 14);
    await new Promise((r) => setTimeout(r, 100));
    assert.equal(await page.locator(".stats-content").count(), 0);
    assert.equal(await page.locator(".picker-content").count(), 1);
    assert.equal(await page.getAttribute(".prefs-tab.active", "data-tab"), "pet");
    await page.context().close();
});

test("the goal card: titled by the day, and a late answer of an older render never shows", async () => {
    const page = await statsTab();
    await page.evaluate(() => {
        const metrics = (focus_secs) => ({ focus_secs, switches: 0, distracting_secs: 0, active_secs: 0 });
        const goal = { enabled: true, focus_target_secs: 7200, distracting_categories: [] };
        const snapshot = (is_today) => ({ goal, current: metrics(3600), yesterday: metrics(1800), yesterday_full: null, last_week: null, end_min: 600, is_today });
        let release;
        const held = new Promise((resolve) => (release = resolve));
        globalThis.releaseToday = () => release(snapshot(true));
        const pad = (n) => String(n).padStart(2, "0");
        const d = new Date();
        const todayKey = `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
        __fakePlatform.answer("get_goal_snapshot", ({ date }) => (date === todayKey ? held : snapshot(false)));
    });
    // Today's render again (Week and back), now waiting for its snapshot; then yesterday's.
    await page.click('.pk-view-tab[data-view="week"]');
    await page.click('.pk-view-tab[data-view="day"]');
    await page.waitForFunction(() => document.querySelector(".pk-header-label").textContent === "Today");
    await page.click('.pk-nav-btn[aria-label="Previous"]');
    await page.waitForSelector(".pk-goal-card:not([hidden]) .goals-preview .goals-prev-row");
    const title = () => page.evaluate(() => document.querySelector(".pk-goal-card .pk-section-title").textContent);
    assert.equal(await title(), "Goal progress");
    await page.evaluate(() => globalThis.releaseToday());
    await new Promise((r) => setTimeout(r, 200));
    assert.equal(await title(), "Goal progress");
    assert.equal(await page.locator(".pk-goal-card").count(), 1);

    await page.click('.pk-nav-btn[aria-label="Next"]');
    await page.waitForFunction(() => document.querySelector(".pk-goal-card .pk-section-title")?.textContent === "Today's goal");
    await page.context().close();
});

test("pressing previous quickly past the loaded days shows each day once, in order", async () => {
    const page = await statsTab();
    // Days beyond the first fourteen now take a while, so the renders of the presses overlap.
    await page.evaluate(() => {
        __fakePlatform.answer("get_sessions_for_date", () => new Promise((resolve) => setTimeout(() => resolve([]), 40)));
        const previous = document.querySelector('.pk-nav-btn[aria-label="Previous"]');
        for (let i = 0; i < 17; i += 1) previous.click();
    });
    const longDate = (daysAgo) =>
        page.evaluate((n) => {
            const d = new Date();
            d.setDate(d.getDate() - n);
            return d.toLocaleDateString(undefined, { month: "long", day: "numeric", year: "numeric" });
        }, daysAgo);
    await page.waitForFunction(() => !document.querySelector(".pk-loading") && __fakePlatform.argsOf("get_sessions_for_date").length >= 18);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal((await header(page)).date, await longDate(17));
    const dates = await page.evaluate(() => __fakePlatform.argsOf("get_sessions_for_date").map((a) => a.date));
    assert.equal(new Set(dates.slice(14)).size, dates.length - 14, `each day beyond the first fourteen is asked once: ${dates.slice(14)}`);
    await page.click('.pk-nav-btn[aria-label="Next"]');
    await page.waitForFunction((want) => document.querySelector(".pk-header-date").textContent === want, await longDate(16));
    await page.context().close();
});

// A day whose apps have long names and whose busiest five minutes lie at one edge of the chart.
function answerLongNames({ peakAt }) {
    const pad = (n) => String(n).padStart(2, "0");
    const d = new Date();
    d.setDate(d.getDate() - 1);
    const key = `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
    const at = (hhmm, sec = 0) => new Date(`${key}T${hhmm}:${pad(sec)}`).toISOString();
    const act = (ts, bundle_id, state) => ({ type: "activity", ts, state, bundle_id, window_title: null, browser_url: null, music: false });
    const long = "org.example.lemonade-recipes.notebook-for-the-whole-family";
    const records = [act(at("12:00"), long, "writing"), act(at("13:30"), "org.example.Planner", "coding"), act(at("14:00"), null, "idle")];
    // Eleven switches inside one minute make that five-minute bin the peak.
    for (let s = 0; s < 12; s += 1) records.push(act(at(peakAt, s * 4), s % 2 ? long : "org.example.Planner", s % 2 ? "writing" : "coding"));
    records.push(act(at(peakAt, 50), null, "idle"));
    records.sort((a, b) => a.ts.localeCompare(b.ts));
    __fakePlatform.answer("get_sessions_for_date", ({ date }) => (date === key ? records : []));
    __fakePlatform.answer("get_app_names", ({ bundleIds }) =>
        bundleIds.map((id) => ({ bundle_id: id, name: id === long ? "lemonade-recipes.notebook-for-the-whole-family" : null })),
    );
}

test("long app names end in an ellipsis with the whole name as tooltip; the peak label stays in its card", async () => {
    const cases = [
        { viewport: { width: 760, height: 620 }, peakAt: "22:56" },
        { viewport: { width: 620, height: 480 }, peakAt: "22:56" },
        { viewport: { width: 620, height: 480 }, peakAt: "06:01" },
    ];
    for (const { viewport, peakAt } of cases) {
        const what = `${viewport.width}×${viewport.height}, peak at ${peakAt}`;
        const context = await rig.browser.newContext({ viewport });
        const page = await rig.open("?view=preferences&tab=pet", { label: "ui-preferences", windows: ["main", "ui-preferences"], context });
        await page.waitForSelector(".picker-content");
        await page.evaluate(answerLongNames, { peakAt });
        await page.click('.prefs-tab[data-tab="stats"]');
        await page.waitForSelector(".stats-content .pk-stat-strip");
        await page.click('.pk-nav-btn[aria-label="Previous"]');
        await page.waitForSelector(".pk-topapps-row .pk-topapps-label");
        await page.waitForSelector(".pk-density-peak");
        const seen = await page.evaluate(() => {
            const label = [...document.querySelectorAll(".pk-topapps-row .pk-topapps-label")].find((e) => e.textContent.startsWith("lemonade"));
            const peak = document.querySelector(".pk-density-peak").getBoundingClientRect();
            const card = document.querySelector(".pk-chart-density").closest(".pk-section").getBoundingClientRect();
            const style = getComputedStyle(label);
            return {
                cut: label.scrollWidth > label.clientWidth,
                ellipsis: style.textOverflow,
                title: label.title,
                peak: [peak.left, peak.right],
                card: [card.left, card.right],
                text: document.querySelector(".pk-density-peak").textContent,
            };
        });
        assert.equal(seen.cut, true, what);
        assert.equal(seen.ellipsis, "ellipsis", what);
        assert.equal(seen.title, "lemonade-recipes.notebook-for-the-whole-family", what);
        assert.match(seen.text, /^\d+ switches @ /, what);
        assert.ok(seen.peak[0] >= seen.card[0] && seen.peak[1] <= seen.card[1], `${what}: label ${seen.peak} inside card ${seen.card}`);
        await context.close();
    }
});

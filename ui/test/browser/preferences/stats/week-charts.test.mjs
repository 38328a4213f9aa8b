// The week view drawn in the Preferences window's content area from made-up days.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startRig } from "../../../support/browser.mjs";
import { statsDay } from "../../../support/week-days.mjs";

let rig;
before(async () => {
    rig = await startRig();
});
after(() => rig?.close());

// Renders the week (days newest first) and records the day-click callback's dates in `clicked`.
async function weekView(days, delta = null) {
    const page = await rig.open("?view=preferences&tab=pet", { label: "ui-preferences" });
    await page.waitForSelector(".picker-content");
    await rig.exposeModules(page);
    await page.evaluate(
        ({ days, delta }) => {
            const withDates = days.map((d) => {
                const [y, m, day] = d.dateStr.split("-").map(Number);
                return { ...d, date: new Date(y, m - 1, day) };
            });
            globalThis.clicked = [];
            const body = document.createElement("div");
            body.className = "pk-view-body";
            document.querySelector(".prefs-content").replaceChildren(body);
            __pages.renderWeekView(body, withDates, (day) => clicked.push(day.dateStr), delta);
        },
        { days, delta },
    );
    await page.waitForSelector(".pk-streak-row");
    return page;
}

const texts = (page, selector) => page.locator(selector).allTextContents();

test("week view", async (t) => {
    await t.test("a Wednesday: three rows, the busiest hour's cell and spike, long streak rows, clicks", async () => {
        const wednesday = statsDay("2026-12-16", {
            focus: { 9: 45 },
            drift: { 9: 15 },
            pomodoros: Array.from({ length: 12 }, () => ({ hour: 9, primaryState: "writing", focusPercent: 50 })),
            switches: { 9: 6, 14: 3 },
        });
        const page = await weekView([wednesday, statsDay("2026-12-15"), statsDay("2026-12-14", { focus: { 10: 30 } })]);

        assert.equal(await page.locator(".pk-heat-cell").count(), 3 * 18);
        const heat = await page.$$eval(".pk-chart-heatmap rect", (rects) =>
            rects.map((r) => [r.getAttribute("fill"), r.getAttribute("opacity"), r.getAttribute("height")]),
        );
        assert.ok(heat.some(([fill, opacity]) => fill === "#5b6bd4" && Number(opacity) === 0.7875), "45 focus minutes");
        assert.ok(heat.some(([fill, , height]) => fill === "#e8a87c" && Number(height) === 2.75), "15 drift minutes");
        assert.equal(await page.locator(".pk-chart-heatmap circle").count(), 12, "a pip per pomodoro start");

        assert.equal(await page.locator(".pk-daily-bar").count(), 3);
        assert.deepEqual(await texts(page, ".pk-polar-clock .pk-polar-count"), ["0", "0", "12"]);
        assert.equal(await page.locator(".pk-switch-bar").count(), 2);

        assert.equal(await page.locator(".pk-streak-row").count(), 3);
        for (let i = 0; i < 3; i += 1) {
            assert.equal(await page.locator(".pk-streak-row").nth(i).locator(".pk-streak-dot").count(), 12);
        }
        const wed = page.locator(".pk-streak-row").nth(2);
        assert.equal(await wed.getAttribute("title"), "2026-12-16 — 12 pomodoros");
        assert.deepEqual(await texts(page, ".pk-streak-day"), ["M", "T", "W"]);
        assert.equal(await wed.locator(".pk-streak-dot.on").first().evaluate((d) => d.style.opacity), "0.7");

        assert.deepEqual(await texts(page, ".pk-stat-value"), ["1h 15m", "9A", "7/hr"]);
        assert.deepEqual(await texts(page, ".pk-stat-sub"), ["12 pomodoros", "45 min total", "9 total · 3/day"]);

        await page.locator(".pk-heat-cell").nth(2 * 18 + 3).click();
        await page.locator(".pk-daily-bar").first().click();
        await page.locator(".pk-polar-clock").nth(2).click({ force: true });
        await page.locator(".pk-switch-bar").first().click({ force: true });
        assert.deepEqual(await page.evaluate(() => clicked), ["2026-12-16", "2026-12-14"]);
        await page.context().close();
    });

    await t.test("a week without records, compared with the week before", async () => {
        const delta = {
            focusSecsDelta: -5400,
            switchesDelta: -10,
            currentFocusSecs: 0,
            currentSwitches: 0,
            priorFocusSecs: 5400,
            priorSwitches: 10,
            label: "vs last week",
        };
        const page = await weekView([statsDay("2026-12-15"), statsDay("2026-12-14")], delta);
        assert.deepEqual(await texts(page, ".pk-stat-value"), ["0m", "12A", "0"]);
        assert.deepEqual(await texts(page, ".pk-stat-sub"), ["0 pomodoros", "0 min total", "0 total · 0/day"]);
        assert.deepEqual(await texts(page, ".pk-stat-delta"), ["−1h 30m vs last week", "−7/hr vs last week"]);
        assert.deepEqual(
            await page.$$eval(".pk-stat-delta", (ds) => ds.map((d) => d.className)),
            ["pk-stat-delta bad", "pk-stat-delta good"],
        );
        assert.equal(await page.locator(".pk-streak-dot.off").count(), 2 * 8);
        assert.ok((await texts(page, ".pk-chart-daily text")).includes("avg 0m"));
        assert.equal(await page.locator(".pk-switch-bar").count(), 0);
        assert.equal(await page.locator(".pk-polar-clock circle").count(), 2);
        await page.context().close();
    });
});

test("in the Stats tab: the week view opens a clicked day; the rose's Share button shares it", async () => {
    const page = await rig.open("?view=preferences&tab=pet", {
        label: "ui-preferences",
        windows: ["main", "ui-preferences"],
        storage: { "pondrik-pet-name": "Snappy" },
    });
    await page.waitForSelector(".picker-content");
    await page.evaluate(() => {
        const fake = __fakePlatform;
        fake.answer("get_sessions_for_date", []);
        for (const cmd of ["get_goal_snapshot", "get_insights_for_date", "get_distraction_summary", "summarize_takeaway"]) {
            fake.answer(cmd, null);
        }
        fake.answer("narrate_insights_for_date", null);
        fake.answer("share_chart_image", null);
    });
    await page.click('.prefs-tab[data-tab="stats"]');
    await page.waitForSelector(".pk-chart-square svg");
    await page.click(".pk-share-btn");
    await page.waitForFunction(() => __fakePlatform.argsOf("share_chart_image").length === 1);
    const today = await page.evaluate(() => {
        const d = new Date();
        const pad = (n) => String(n).padStart(2, "0");
        return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
    });
    const [share] = await page.evaluate(() => __fakePlatform.argsOf("share_chart_image"));
    assert.equal(share.fileName, `snappy-${today}.png`);
    assert.ok(share.pngB64.length > 100);

    await page.click('.pk-view-tab:has-text("Week")');
    await page.waitForSelector(".pk-chart-heatmap .pk-heat-cell");
    assert.equal(await page.locator(".pk-header-label").textContent(), "This week");
    // The first row is this week's Monday (today when it is Monday).
    await page.locator(".pk-heat-cell").first().click();
    await page.waitForFunction(() => document.querySelector(".pk-header-label").textContent !== "This week");
    const label = await page.locator(".pk-header-label").textContent();
    const expected = await page.evaluate(() => {
        const back = (new Date().getDay() + 6) % 7;
        const monday = new Date();
        monday.setDate(monday.getDate() - back);
        return back === 0 ? "Today" : back === 1 ? "Yesterday" : monday.toLocaleDateString(undefined, { weekday: "long" });
    });
    assert.equal(label, expected);
    await page.context().close();
});

import { test } from "node:test";
import assert from "node:assert/strict";
import {
    absorbStored,
    addCustomCategory,
    addRule,
    applyWorkProfile,
    awarenessTarget,
    deleteCategoryMessage,
    deletedDaysBadge,
    rulesUsingCategory,
    thresholdText,
    usageBadge,
} from "../../../../src/preferences/rules/rules-edits.js";

const rule = (pattern, category) => ({ pattern, category });
const custom = (id, label = id, base = "coding") => ({ id, label, base });

test("a save keeps what another window stored and nothing the tab deleted", async (t) => {
    const cases = [
        {
            name: "a site classified elsewhere while the tab was open is kept",
            snapshot: { site_rules: [rule("a.com", "coding")] },
            working: { site_rules: [rule("a.com", "coding")] },
            stored: { site_rules: [rule("a.com", "coding"), rule("new.com", "social")] },
            sites: [rule("a.com", "coding"), rule("new.com", "social")],
        },
        {
            name: "a site rule deleted in the tab does not come back",
            snapshot: { site_rules: [rule("a.com", "coding"), rule("b.com", "social")] },
            working: { site_rules: [rule("b.com", "social")] },
            stored: { site_rules: [rule("a.com", "coding"), rule("b.com", "social")] },
            sites: [rule("b.com", "social")],
        },
        {
            name: "a pattern the tab already has keeps the tab's category",
            snapshot: { site_rules: [] },
            working: { site_rules: [rule("a.com", "reading")] },
            stored: { site_rules: [rule("a.com", "social")] },
            sites: [rule("a.com", "reading")],
        },
        {
            name: "custom categories added elsewhere are appended, creating the list",
            snapshot: { custom_categories: [custom("gone")] },
            working: {},
            stored: { custom_categories: [custom("gone"), custom("deep-work")] },
            customs: [custom("deep-work")],
        },
        {
            name: "without a snapshot only the goal is taken",
            snapshot: null,
            working: { site_rules: [] },
            stored: { site_rules: [rule("x.com", "social")], goal: { enabled: true } },
            sites: [],
            goal: { enabled: true },
        },
    ];
    for (const c of cases) {
        await t.test(c.name, () => {
            const working = structuredClone(c.working);
            absorbStored(working, c.stored, c.snapshot);
            if (c.sites) assert.deepEqual(working.site_rules, c.sites);
            if (c.customs) assert.deepEqual(working.custom_categories, c.customs);
            assert.deepEqual(working.goal, c.goal ?? null);
        });
    }
    await t.test("the stored goal always replaces the tab's", () => {
        const working = { goal: { enabled: false }, app_rules: [rule("x", "coding")] };
        absorbStored(working, { goal: { enabled: true, focus_target_secs: 3600 }, app_rules: [] }, {});
        assert.deepEqual(working.goal, { enabled: true, focus_target_secs: 3600 });
        assert.deepEqual(working.app_rules, [rule("x", "coding")], "app rules are the tab's own");
    });
});

test("custom categories: ids from labels, usage and deletion texts", async (t) => {
    const cases = [
        ["Deep Work", [], "deep-work"],
        ["  Side Project!! ", [], "side-project"],
        ["Coding", [], "coding-2"],
        ["Coding", [custom("coding-2")], "coding-3"],
    ];
    for (const [label, customs, id] of cases) {
        await t.test(`${JSON.stringify(label)} gets ${id}`, () => {
            const config = { custom_categories: structuredClone(customs) };
            assert.equal(addCustomCategory(config, label, "reading"), "added");
            assert.deepEqual(config.custom_categories.at(-1), { id, label: label.trim(), base: "reading" });
        });
    }
    await t.test("an empty label adds nothing; punctuation only cannot make an id", () => {
        const config = {};
        assert.equal(addCustomCategory(config, "   ", "coding"), "empty");
        assert.equal(addCustomCategory(config, "!!!", "coding"), "no-id");
        assert.equal(config.custom_categories, undefined);
    });
    await t.test("usage counts app and site rules", () => {
        const config = { app_rules: [rule("a", "dw"), rule("b", "coding")], site_rules: [rule("c", "dw")] };
        assert.equal(rulesUsingCategory(config, "dw"), 2);
        assert.equal(rulesUsingCategory({}, "dw"), 0);
    });
    await t.test("badges and messages", () => {
        assert.deepEqual(usageBadge(0), { text: "unused", dim: true });
        assert.deepEqual(usageBadge(1), { text: "1 rule", dim: false });
        assert.deepEqual(usageBadge(2), { text: "2 rules", dim: false });
        assert.equal(
            deleteCategoryMessage(2, "Deep Work"),
            '2 rules reference "Deep Work". They\'ll fall back to idle until you reassign them. Delete anyway?',
        );
        assert.match(deleteCategoryMessage(1, "X"), /^1 rule reference "X"\./);
        assert.equal(deletedDaysBadge(3), "Deleted 3 days of history");
        assert.equal(deletedDaysBadge(1), "Deleted 1 day of history");
    });
});

test("rules, profiles and awareness targets", async (t) => {
    await t.test("rules are added as typed, trimmed only, duplicates allowed", () => {
        const config = { app_rules: [rule("Com.X", "coding")] };
        assert.equal(addRule(config, "app", "  Com.X ", "social"), true);
        assert.equal(addRule(config, "site", "", "social"), false);
        assert.equal(addRule(config, "site", "News.com", "social"), true);
        assert.deepEqual(config, {
            app_rules: [rule("Com.X", "coding"), rule("Com.X", "social")],
            site_rules: [rule("News.com", "social")],
        });
    });
    await t.test("a work profile sets copies of its lists", () => {
        const config = {};
        assert.equal(applyWorkProfile(config, "communicator"), true);
        assert.deepEqual(config, {
            work_profile: "communicator",
            flow_categories: ["work-chat", "writing", "email"],
            tired_categories: ["browsing", "social", "entertainment"],
        });
        config.flow_categories.push("x");
        applyWorkProfile(config, "communicator");
        assert.equal(config.flow_categories.length, 3, "the table itself was not changed");
        assert.equal(applyWorkProfile(config, "bogus"), false);
    });
    await t.test("an awareness target keeps a label only when the display name differs", () => {
        assert.deepEqual(awarenessTarget(" com.tinyspeck.slackmacgap ", 600), {
            pattern: "com.tinyspeck.slackmacgap",
            threshold_secs: 600,
            label: "Slack",
        });
        const plain = awarenessTarget("unknown.example", 300);
        assert.deepEqual(plain, { pattern: "unknown.example", threshold_secs: 300 });
        assert.equal("label" in plain, false);
        assert.equal(awarenessTarget("  ", 300), null);
    });
    await t.test("thresholds: a known one by its label, any other in minutes", () => {
        assert.equal(thresholdText(600), "⌛ 10 min");
        assert.equal(thresholdText(3600), "⌛ 1 hour");
        assert.equal(thresholdText(2700), "⌛ 45m");
        assert.equal(thresholdText(100), "⌛ 2m");
    });
});

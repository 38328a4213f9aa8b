import { test } from "node:test";
import assert from "node:assert/strict";
import { withSiteRule } from "../../../src/shared/site-rule.js";

test("the domain's rules give way to one at the end; look-alike patterns stay", () => {
    const config = {
        focus_mode: "monk",
        site_rules: [
            { pattern: "news.example.com", category: "reading" },
            { pattern: "News.Example.com", category: "reading" },
            { pattern: "example.com", category: "browsing" },
            { pattern: "news.example.com", category: "entertainment" },
        ],
    };
    const next = withSiteRule(config, "news.example.com", "social");
    assert.deepEqual(next, {
        focus_mode: "monk",
        site_rules: [
            { pattern: "News.Example.com", category: "reading" },
            { pattern: "example.com", category: "browsing" },
            { pattern: "news.example.com", category: "social" },
        ],
    });
    assert.equal(config.site_rules.length, 4, "the configuration read is left as it was");
    assert.equal("custom_categories" in next, false);
});

test("a new custom category is appended, once", async (t) => {
    const cat = { id: "deep-work", label: "Deep Work", base: "writing" };
    const cases = [
        ["no list yet", {}, [cat]],
        ["a list", { custom_categories: [{ id: "a", label: "A", base: "coding" }] }, [{ id: "a", label: "A", base: "coding" }, cat]],
        ["the id is there already", { custom_categories: [{ id: "deep-work", label: "Old", base: "reading" }] }, [{ id: "deep-work", label: "Old", base: "reading" }]],
    ];
    for (const [name, config, expected] of cases) {
        await t.test(name, () => {
            const next = withSiteRule(config, "x.dev", "deep-work", cat);
            assert.deepEqual(next.custom_categories, expected);
            assert.deepEqual(next.site_rules, [{ pattern: "x.dev", category: "deep-work" }]);
        });
    }
});

test("no configuration to save into is an error", () => {
    for (const config of [null, undefined, "text", []]) {
        assert.throws(() => withSiteRule(config, "x.dev", "social"), /configuration/);
    }
});

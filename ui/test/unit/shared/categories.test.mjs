import { test } from "node:test";
import assert from "node:assert/strict";
import {
    CATEGORY_CATALOGUE,
    APP_DISPLAY_NAMES,
    SITE_DISPLAY_NAMES,
    categoriesWithCustom,
    slugifyLabel,
    uniqueCategoryId,
    appDisplayName,
    siteDisplayName,
    ruleDisplayName,
} from "../../../src/shared/categories.js";
import { LINUX_APP_NAMES } from "../../../src/shared/linux-app-names.js";

test("the tables hold every row once", () => {
    assert.equal(CATEGORY_CATALOGUE.length, 10);
    // 44 rows, then the Linux identifiers' rows.
    assert.equal(APP_DISPLAY_NAMES.length, 44 + LINUX_APP_NAMES.length);
    assert.deepEqual(APP_DISPLAY_NAMES[43], ["com.loom.desktop", "Loom"]);
    assert.equal(SITE_DISPLAY_NAMES.length, 63);
    for (const table of [APP_DISPLAY_NAMES, SITE_DISPLAY_NAMES]) {
        assert.equal(new Set(table.map(([key]) => key)).size, table.length);
        for (const [key] of table) assert.equal(key, key.toLowerCase());
    }
});

// First match wins: a row whose key holds an earlier row's key would never name anything.
test("no app row is hidden behind an earlier, shorter one", () => {
    for (const [j, [later]] of APP_DISPLAY_NAMES.entries()) {
        const hiding = APP_DISPLAY_NAMES.slice(0, j).find(([earlier]) => later.includes(earlier));
        assert.equal(hiding, undefined, `${later} stands after ${hiding?.[0]}`);
    }
});

test("categoriesWithCustom", async (t) => {
    const catalogueIds = CATEGORY_CATALOGUE.map((c) => c.id);
    const cases = [
        ["no configuration", undefined, []],
        ["no list", {}, []],
        ["a list that is not one", { custom_categories: "deep" }, []],
        [
            "custom ones after the catalogue, in stored order, without their base",
            {
                custom_categories: [
                    { id: "zzz", label: "Zzz", base: "coding" },
                    { id: "deep-work", label: "Deep Work", base: "writing" },
                ],
            },
            [
                { id: "zzz", label: "Zzz" },
                { id: "deep-work", label: "Deep Work" },
            ],
        ],
    ];
    for (const [name, config, custom] of cases) {
        await t.test(name, () => {
            const rows = categoriesWithCustom(config);
            assert.deepEqual(rows.slice(0, 10).map((r) => r.id), catalogueIds);
            assert.deepEqual(rows.slice(10), custom);
        });
    }
    await t.test("the catalogue itself is not handed out", () => {
        categoriesWithCustom()[0].label = "changed";
        assert.equal(CATEGORY_CATALOGUE[0].label, "Coding");
    });
});

test("slugifyLabel", async (t) => {
    const cases = [
        ["Deep Work", "deep-work"],
        ["  Side Project!! ", "side-project"],
        ["!!!", ""],
        ["", ""],
        ["Café Time", "caf-time"],
        ["a  --  b", "a-b"],
        ["Q4 Planning 2027", "q4-planning-2027"],
        ["--x--", "x"],
    ];
    for (const [label, slug] of cases) {
        await t.test(JSON.stringify(label), () => assert.equal(slugifyLabel(label), slug));
    }
});

test("uniqueCategoryId", async (t) => {
    const custom = (...ids) => ({ custom_categories: ids.map((id) => ({ id, label: id, base: "coding" })) });
    const manyTaken = custom("deep", ...Array.from({ length: 998 }, (_, i) => `deep-${i + 2}`));
    const cases = [
        ["", custom(), null],
        ["deep-work", undefined, "deep-work"],
        ["coding", undefined, "coding-2"],
        ["coding", custom("coding-2"), "coding-3"],
        ["ignore", {}, "ignore-2"],
        ["deep", custom("deep", "deep-3"), "deep-2"],
        ["deep", manyTaken, null],
        ["deep", custom("deep", ...Array.from({ length: 997 }, (_, i) => `deep-${i + 2}`)), "deep-999"],
    ];
    for (const [candidate, config, expected] of cases) {
        await t.test(`${candidate || "(empty)"} → ${expected}`, () => assert.equal(uniqueCategoryId(candidate, config), expected));
    }
});

test("display names of rule patterns", async (t) => {
    const cases = [
        // pattern, app name, site name, rule name
        ["com.jetbrains.intellij", "JetBrains IDE", "com.jetbrains.intellij", "JetBrains IDE"],
        ["org.example.unknown", "org.example.unknown", "org.example.unknown", "org.example.unknown"],
        ["Com.Microsoft.VSCode", "VS Code", "Com.Microsoft.VSCode", "VS Code"],
        // The first row in table order wins: "cursor" comes before any later key.
        ["com.todesktop.cursor", "Cursor", "com.todesktop.cursor", "Cursor"],
        ["github.com", "github.com", "GitHub", "GitHub"],
        ["gist.github.com/me", "gist.github.com/me", "GitHub", "GitHub"],
        // A site name wins over an app name for the same pattern.
        ["web.telegram.org", "Telegram", "Telegram (web)", "Telegram (web)"],
        ["docs.new", "docs.new", "Google Docs", "Google Docs"],
        ["monday.com", "monday.com", "monday.com", "monday.com"],
        // A domain matches whole host labels only.
        ["x.com", "x.com", "X (Twitter)", "X (Twitter)"],
        ["mobile.x.com/home", "mobile.x.com/home", "X (Twitter)", "X (Twitter)"],
        ["netflix.com", "netflix.com", "netflix.com", "netflix.com"],
        ["box.com", "box.com", "box.com", "box.com"],
        ["twitter.com", "Twitter/X", "twitter.com", "Twitter/X"],
        ["paper.dropbox.com", "paper.dropbox.com", "Dropbox Paper", "Dropbox Paper"],
        // Linux identifiers; a specific terminal before the generic row.
        ["org.xfce.mousepad", "Mousepad", "org.xfce.mousepad", "Mousepad"],
        ["debian-xterm", "XTerm", "debian-xterm", "XTerm"],
        ["org.gnome.Terminal", "GNOME Terminal", "org.gnome.Terminal", "GNOME Terminal"],
        ["lxterminal", "LXTerminal", "lxterminal", "LXTerminal"],
        ["qterminal", "Terminal", "qterminal", "Terminal"],
        ["jetbrains-studio", "Android Studio", "jetbrains-studio", "Android Studio"],
        ["chromium", "Chromium", "chromium", "Chromium"],
        ["code", "code", "code", "code"],
    ];
    for (const [pattern, app, site, rule] of cases) {
        await t.test(pattern, () => {
            assert.equal(appDisplayName(pattern), app);
            assert.equal(siteDisplayName(pattern), site);
            assert.equal(ruleDisplayName(pattern), rule);
        });
    }
});

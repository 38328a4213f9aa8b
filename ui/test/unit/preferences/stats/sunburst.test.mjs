import { test } from "node:test";
import assert from "node:assert/strict";
process.env.TZ = "Europe/Berlin";

import { installFakePlatform } from "../../../support/fake-platform.js";
installFakePlatform({ label: "ui-preferences" });
const { buildDayStats } = await import("../../../../src/shared/stats-day-data.js");
const { buildSunburstTree, collapseSmallApps, layoutSunburst, nodeColor, arcVisible, labelVisible, labelTransform, zoomTarget, clickTarget } =
    await import("../../../../src/preferences/stats/sunburst.js");

const DAY = new Date(2026, 11, 15);
const NOW = new Date(2026, 11, 17);
const at = (hhmm) => `2026-12-15T${hhmm}:00+01:00`;
const act = (hhmm, bundle_id, state) => ({ type: "activity", ts: at(hhmm), state, bundle_id });
const tree = (records) => buildSunburstTree(buildDayStats(records, DAY, NOW));

test("the tree: focus/drift, state without -music, app", async (t) => {
    await t.test("idle, sleeping and app-less records give no tree", () => {
        assert.equal(tree([act("09:00", "a.A", "idle"), act("09:05", "a.A", "sleeping"), act("09:10", null, "coding"), act("09:12", "a.A", "music")]), null);
        assert.equal(tree([]), null);
    });
    await t.test("seconds: capped at 300, the last activity counts 60", () => {
        const got = tree([
            act("09:00", "com.microsoft.VSCode", "coding"),
            act("09:20", "com.microsoft.VSCode", "coding-music"),
            act("09:21", "com.hnc.Discord", "social"),
            act("09:22", "a.A", "idle"),
            act("09:30", "com.hnc.Discord", "social"),
        ]);
        assert.deepEqual(got, {
            name: "day",
            children: [
                { name: "focus", children: [{ name: "coding", children: [{ name: "VS Code", value: 360 }] }] },
                { name: "drift", children: [{ name: "social", children: [{ name: "Discord", value: 120 }] }] },
            ],
        });
    });
});

test("small apps of a state are grouped", async (t) => {
    const state = (...values) => ({ name: "coding", children: values.map((value, i) => ({ name: `app${i + 1}`, value })) });
    const names = (node) => node.children.map((c) => (c.children ? `${c.name}[${c.children.map((x) => x.name).join(",")}]` : c.name));
    const cases = [
        ["six apps stay as they are", state(1, 2, 3, 4, 5, 6), ["app1", "app2", "app3", "app4", "app5", "app6"]],
        // Of 100: the 6th and 7th hold 7 % each, the 8th 2 %: one left over is never grouped.
        ["one left over stays, sorted", state(2, 20, 20, 20, 12, 12, 7, 7), ["app2", "app3", "app4", "app5", "app6", "app7", "app8", "app1"]],
        ["two left over become Other", state(20, 20, 20, 12, 11, 7, 7, 2, 1), ["app1", "app2", "app3", "app4", "app5", "app6", "app7", "Other · 2 apps[app8,app9]"]],
        ["a state of no time keeps only five", state(0, 0, 0, 0, 0, 0, 0), ["app1", "app2", "app3", "app4", "app5", "Other · 2 apps[app6,app7]"]],
    ];
    for (const [name, node, want] of cases) {
        await t.test(name, () => assert.deepEqual(names(collapseSmallApps(node)), want));
    }
    await t.test("grouping reaches the states under the root and marks the group", () => {
        const root = { name: "day", children: [{ name: "focus", children: [state(9, 9, 9, 9, 9, 1, 1, 1)] }] };
        const other = collapseSmallApps(root).children[0].children[0].children.at(-1);
        assert.equal(other._other, true);
        assert.equal(other.name, "Other · 3 apps");
        assert.equal(root.children[0].children[0].children.length, 8, "the input is left as it was");
    });
});

test("layout, colours and visibility", () => {
    const root = layoutSunburst({
        name: "day",
        children: [
            { name: "drift", children: [{ name: "social", children: [{ name: "X", value: 100 }] }] },
            {
                name: "focus",
                children: [
                    { name: "coding", children: [{ name: "A", value: 200 }, { name: "B", value: 50 }, { name: "C", value: 50 }] },
                ],
            },
        ],
    });
    assert.equal(root.value, 400);
    const [focus, drift] = root.children;
    assert.equal(focus.data.name, "focus", "largest first");
    assert.deepEqual([focus.y0, focus.y1], [1, 2]);
    assert.ok(Math.abs(focus.x1 - focus.x0 - 1.5 * Math.PI) < 1e-9);
    const [coding] = focus.children;
    const [a, b, c] = coding.children;
    assert.deepEqual([nodeColor(root), nodeColor(focus), nodeColor(drift)], ["transparent", "#5b6bd4", "#e8a87c"]);
    assert.equal(nodeColor(coding), "#6779f0");
    // Index 0 of 3 brightens by 0.15, index 2 by 1.3; an only child by 0.15 + 0.575.
    assert.deepEqual([nodeColor(a), nodeColor(c)], ["#6071e0", "#91aaff"]);
    assert.equal(nodeColor(drift.children[0].children[0]), "#ffdaa1");
    assert.equal(nodeColor({ depth: 3, data: { _other: true } }), "#4a4d63");

    assert.ok(arcVisible(focus) && arcVisible(coding) && !arcVisible(a) && !arcVisible(root));
    // Zoomed into focus: its states fill the inner ring and its apps the outer one.
    const t = (n) => zoomTarget(n, focus);
    assert.deepEqual(t(coding), { x0: 0, x1: 2 * Math.PI, y0: 1, y1: 2 });
    assert.deepEqual(t(drift).x0, t(drift).x1);
    assert.ok(arcVisible(t(a)) && arcVisible(t(b)) && !arcVisible(t(drift)) && !arcVisible(t(focus)));

    assert.equal(labelVisible({ x0: 0, x1: 0.044, y0: 1, y1: 2 }), false);
    assert.equal(labelVisible({ x0: 0, x1: 0.046, y0: 1, y1: 2 }), true);
    assert.equal(labelVisible({ x0: 0, x1: 1, y0: 3, y1: 4 }), false);
    assert.equal(labelTransform({ x0: 0, x1: Math.PI / 2, y0: 1, y1: 2 }), "rotate(-45) translate(150,0) rotate(0)");
    assert.equal(labelTransform({ x0: Math.PI, x1: 1.5 * Math.PI, y0: 2, y1: 3 }), "rotate(135) translate(250,0) rotate(180)");

    // Clicks: into an inner node; a leaf or the focus itself leads back out.
    assert.equal(clickTarget(focus, root), focus);
    assert.equal(clickTarget(a, focus), root);
    assert.equal(clickTarget(focus, focus), root);
    assert.equal(clickTarget(coding, coding), focus);
    assert.equal(clickTarget(root, root), root);
});

// The folders' order that the page build enforces: each case adds one file to a small tree that
// keeps the order and names the faults the check must find in it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, mkdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { folderFaults } from "../../folders.mjs";

const USES = {
    bridge: [],
    shared: ["bridge"],
    pet: ["shared"],
    intent: ["shared"],
    "preferences/stats": ["shared"],
    "preferences/goals": ["preferences/stats"],
    preferences: ["preferences/goals"],
};

// A tree that keeps the order: a use through a folder below (pet reaches bridge through shared),
// a multi-line import, a re-export, a module loaded on demand, a package and a file outside src.
const TREE = {
    "main.js": 'import { a } from "./pet/pet.js";\nconst later = () => import("./preferences/prefs.js");\n',
    "view-params.js": "export const v = 1;\n",
    "bridge/platform.js": "export const p = 1;\n",
    "shared/dom.js": 'import { p } from "../bridge/platform.js";\nimport table from "../../data/table.json" with { type: "json" };\n',
    "pet/pet.js": 'import {\n    p,\n} from "../bridge/platform.js";\nimport "./side.js";\nexport { d } from "../shared/dom.js";\n',
    "pet/side.js": "",
    "intent/prompt.js": 'import { d } from "../shared/dom.js";\n',
    "preferences/prefs.js": 'const tab = () => import("./stats/tab.js");\nimport { g } from "./goals/goals.js";\n',
    "preferences/stats/tab.js": 'import { select } from "d3";\nimport { d } from "../../shared/dom.js";\n',
    "preferences/goals/goals.js": 'import { card } from "../stats/tab.js";\n',
};

async function faultsWith(extra, uses = USES) {
    const dir = await mkdtemp(path.join(tmpdir(), "pondrik-folders-"));
    try {
        for (const [file, text] of Object.entries({ ...TREE, ...extra })) {
            await mkdir(path.dirname(path.join(dir, file)), { recursive: true });
            await writeFile(path.join(dir, file), text);
        }
        return await folderFaults(dir, uses);
    } finally {
        await rm(dir, { recursive: true, force: true });
    }
}

test("the folders' order", async (t) => {
    const cases = [
        ["a tree that keeps the order", {}, USES, []],
        ["an upward import", { "shared/up.js": 'import { a } from "../pet/pet.js";\n' }, USES,
            ['src/shared/up.js imports "../pet/pet.js": shared does not use pet']],
        ["a sideways import", { "pet/over.js": 'export { x } from "../intent/prompt.js";\n' }, USES,
            ['src/pet/over.js imports "../intent/prompt.js": pet does not use intent']],
        ["an upward import loaded on demand", { "bridge/late.js": 'const m = () => import("../shared/dom.js");\n' }, USES,
            ['src/bridge/late.js imports "../shared/dom.js": bridge does not use shared']],
        ["a tab below importing the one above it", { "preferences/stats/up.js": 'import { g } from "../goals/goals.js";\n' }, USES,
            ['src/preferences/stats/up.js imports "../goals/goals.js": preferences/stats does not use preferences/goals']],
        ["a tab importing its window", { "preferences/goals/up.js": 'import "../prefs.js";\n' }, USES,
            ['src/preferences/goals/up.js imports "../prefs.js": preferences/goals does not use preferences']],
        ["a folder importing the root", { "pet/root.js": 'import { v } from "../view-params.js";\n' }, USES,
            ['src/pet/root.js imports "../view-params.js": pet does not use the root']],
        ["module names built from strings",
            { "pet/built.js": "const a = (n) => import(`./${n}.js`);\nconst b = (n) => import(\"./tab-\" + n);\n" }, USES,
            ["src/pet/built.js: import(`./${n}.js`) builds a module name; name the module",
                'src/pet/built.js: import("./tab-" + n) builds a module name; name the module']],
        ["a file at the root", { "helpers.js": "" }, USES, ["src/helpers.js: only main.js and view-params.js live at the root"]],
        ["a folder without a rule", { "extra/x.js": "" }, USES, ["src/extra/x.js: its folder has no rule in ui/folders.mjs"]],
        ["rules that lead in a circle", {}, { ...USES, shared: ["bridge", "pet"] },
            ["shared: its USES lead back to itself", "pet: its USES lead back to itself"]],
        ["a rule naming an unknown folder", {}, { ...USES, bridge: ["gone"] }, ["bridge: uses gone, which has no rule"]],
    ];
    for (const [name, extra, uses, expected] of cases) {
        await t.test(name, async () => assert.deepEqual((await faultsWith(extra, uses)).sort(), [...expected].sort()));
    }
});

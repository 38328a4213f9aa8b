// The folders of src/ and the folders each may import from. A folder may import from itself,
// from the folders it USES and from the folders below those; the root (main.js and the
// view-parameter reader) sits on top of all. build.mjs refuses to build the pages when an
// import runs against this order, so an upward or sideways import fails `npm test` and the
// program's build alike.
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";

export const USES = {
    bridge: [],
    shared: ["bridge"],
    pet: ["shared"],
    intent: ["shared"],
    classify: ["shared"],
    onboarding: ["shared"],
    "preferences/rules": ["shared"],
    "preferences/stats": ["preferences/rules", "shared"],
    "preferences/goals": ["preferences/stats", "shared"],
    preferences: ["preferences/goals", "preferences/stats", "preferences/rules", "shared"],
};
export const ROOT_FILES = ["main.js", "view-params.js"];

// Every folder a folder may import from: its USES and theirs, down to the bottom.
function reachable(uses, folder, seen = new Set()) {
    for (const used of uses[folder] ?? []) {
        if (!seen.has(used)) {
            seen.add(used);
            reachable(uses, used, seen);
        }
    }
    return seen;
}

// The module names a source imports: static imports and re-exports, side-effect imports, and
// the argument of every import() as written (a module name must be one string literal).
export function importsOf(text) {
    const names = [];
    const dynamic = [];
    const fromClause = /^\s*(?:import|export)\s+[\w$*{}\s,]*?\bfrom\s*(["'])([^"']+)\1/gm;
    const bare = /^\s*import\s*(["'])([^"']+)\1/gm;
    for (const m of text.matchAll(fromClause)) names.push(m[2]);
    for (const m of text.matchAll(bare)) names.push(m[2]);
    for (const m of text.matchAll(/\bimport\s*\(\s*([^)]*?)\s*\)/g)) {
        const literal = /^(["'])([^"'`$+]+)\1$/.exec(m[1]);
        if (literal) names.push(literal[2]);
        else dynamic.push(m[1]);
    }
    return { names, dynamic };
}

async function sourcesBelow(dir, base = dir) {
    const found = [];
    for (const entry of await readdir(dir, { withFileTypes: true })) {
        const full = path.join(dir, entry.name);
        if (entry.isDirectory()) found.push(...(await sourcesBelow(full, base)));
        else found.push(path.relative(base, full).split(path.sep).join("/"));
    }
    return found;
}

// The faults of the tree under srcDir against `uses`, one line each; none when it keeps the order.
export async function folderFaults(srcDir, uses = USES, rootFiles = ROOT_FILES) {
    const faults = [];
    for (const folder of Object.keys(uses)) {
        if (reachable(uses, folder).has(folder)) faults.push(`${folder}: its USES lead back to itself`);
        for (const used of uses[folder]) if (!(used in uses)) faults.push(`${folder}: uses ${used}, which has no rule`);
    }
    const folderOf = (file) => path.posix.dirname(file).replace(/^\.$/, "");
    for (const file of await sourcesBelow(srcDir)) {
        const folder = folderOf(file);
        if (folder === "") {
            if (!rootFiles.includes(file)) faults.push(`src/${file}: only ${rootFiles.join(" and ")} live at the root`);
        } else if (!(folder in uses)) {
            faults.push(`src/${file}: its folder has no rule in ui/folders.mjs`);
            continue;
        }
        if (!file.endsWith(".js")) continue;
        const { names, dynamic } = importsOf(await readFile(path.join(srcDir, file), "utf8"));
        for (const arg of dynamic) faults.push(`src/${file}: import(${arg}) builds a module name; name the module`);
        const allowed = reachable(uses, folder);
        for (const name of names.filter((n) => n.startsWith("."))) {
            const target = path.posix.normalize(path.posix.join(path.posix.dirname(file), name));
            if (target.startsWith("../")) continue;
            const used = folderOf(target);
            if (folder === "" || used === folder || allowed.has(used)) continue;
            faults.push(`src/${file} imports "${name}": ${folder} does not use ${used || "the root"}`);
        }
    }
    return faults;
}

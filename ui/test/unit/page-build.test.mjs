// The page build takes the program's website setting, so the statistics name the host that
// the program's menus open; a malformed address stops the build instead of reaching the pages.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const uiDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const run = promisify(execFile);

async function build(extraArgs) {
    const dir = await mkdtemp(path.join(tmpdir(), "pondrik-pages-"));
    const outdir = path.join(dir, "dist");
    try {
        await run(process.execPath, ["build.mjs", "--outdir", outdir, ...extraArgs], { cwd: uiDir });
        const assets = path.join(outdir, "assets");
        const scripts = (await readdir(assets)).filter((f) => f.endsWith(".js"));
        return { ok: true, text: (await Promise.all(scripts.map((f) => readFile(path.join(assets, f), "utf8")))).join("\n") };
    } catch (e) {
        return { ok: false, stderr: String(e.stderr ?? e) };
    } finally {
        await rm(dir, { recursive: true, force: true });
    }
}

test("the website setting reaches the built pages", async (t) => {
    const cases = [
        ["without the setting: no address at all", [], null, "pondrik.invalid"],
        ["with the setting: that address only", ["--website", "https://www.example.org/pet"], "https://www.example.org/pet", "pondrik.invalid"],
    ];
    for (const [name, args, present, absent] of cases) {
        await t.test(name, async () => {
            const result = await build(args);
            assert.equal(result.ok, true, result.stderr);
            if (present) assert.ok(result.text.includes(present));
            if (absent) assert.ok(!result.text.includes(absent));
        });
    }
    await t.test("a malformed address fails the build", async () => {
        const result = await build(["--website", "not an address"]);
        assert.equal(result.ok, false);
        assert.match(result.stderr, /--website: not an address/);
    });
});

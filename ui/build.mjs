// Builds the pages into dist/: index.html, the main module with the modules it
// loads on demand, and the style sheet, all under content-hashed names.
//   node build.mjs            one build
//   node build.mjs --watch    rebuild on change (development)
//   node build.mjs --outdir D into D instead of dist/ (the CMake build writes into its build tree)
//   node build.mjs --website U the product website's address (the build setting the program's
//                             menus open); the statistics name its host. Without it, the pages'
//                             built-in address.
//   node build.mjs --test     the same pages into dist-test/, plus test/support/page-harness.js
//                             as assets/harness-*.js, which browser tests add to a page to
//                             reach its modules (same chunks, so the same module instances)
// The program embeds dist/ compressed; tests serve dist-test/ over a local HTTP server.
// No build starts while an import of src/ runs against the folders' order (folders.mjs).
import * as esbuild from "esbuild";
import { readFile, writeFile, rm, mkdir } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { folderFaults } from "./folders.mjs";

const root = path.dirname(fileURLToPath(import.meta.url));
const testBuild = process.argv.includes("--test");
const outdirArg = process.argv.indexOf("--outdir");
const outdir =
    outdirArg > 0 ? path.resolve(process.argv[outdirArg + 1]) : path.join(root, testBuild ? "dist-test" : "dist");
const websiteArg = process.argv.indexOf("--website");
const website = websiteArg > 0 ? process.argv[websiteArg + 1] : "";
if (website && !URL.canParse(website)) throw new Error(`--website: not an address: ${website}`);

// The WebKitGTK of Debian 12 understands at least what Safari 16 does; Chromium runs the tests.
const options = {
    absWorkingDir: root,
    entryPoints: [
        { in: "src/main.js", out: "index" },
        { in: "styles.css", out: "index" },
        ...(testBuild ? [{ in: "test/support/page-harness.js", out: "harness" }] : []),
    ],
    bundle: true,
    splitting: true,
    format: "esm",
    target: ["safari16", "chrome110"],
    minify: !testBuild,
    outdir: path.join(outdir, "assets"),
    entryNames: "[name]-[hash]",
    chunkNames: "[name]-[hash]",
    publicPath: "/assets",
    metafile: true,
    logLevel: "warning",
    define: website ? { __PONDRIK_WEBSITE_URL__: JSON.stringify(website) } : {},
};

async function writeIndex(metafile) {
    const outputs = Object.entries(metafile.outputs);
    const entry = (ext) => {
        const found = outputs.find(
            ([file, info]) => info.entryPoint && path.basename(file).startsWith("index-") && file.endsWith(ext),
        );
        if (!found) throw new Error(`no ${ext} entry in the build`);
        return "/" + path.relative(outdir, path.join(root, found[0])).split(path.sep).join("/");
    };
    const template = await readFile(path.join(root, "index.html"), "utf8");
    const html = template
        .replace('src="/src/main.js"', `src="${entry(".js")}"`)
        .replace('href="/styles.css"', `href="${entry(".css")}"`);
    if (html === template) throw new Error("index.html no longer names /src/main.js and /styles.css");
    await writeFile(path.join(outdir, "index.html"), html);
}

const indexPlugin = {
    name: "index-html",
    setup(build) {
        build.onEnd(async (result) => {
            if (result.errors.length === 0) await writeIndex(result.metafile);
        });
    },
};

const faults = await folderFaults(path.join(root, "src"));
if (faults.length > 0) {
    console.error(`Imports that run against the folders' order (see ui/folders.mjs):\n  ${faults.join("\n  ")}`);
    process.exit(1);
}

// The folder is emptied first: stale hashed names must not be embedded.
if (outdir === root || path.parse(outdir).root === outdir) throw new Error(`refusing to empty ${outdir}`);
await rm(outdir, { recursive: true, force: true });
await mkdir(outdir, { recursive: true });
if (process.argv.includes("--watch")) {
    const context = await esbuild.context({ ...options, plugins: [indexPlugin] });
    await context.watch();
    console.log("watching for changes");
} else {
    await esbuild.build({ ...options, plugins: [indexPlugin] });
}

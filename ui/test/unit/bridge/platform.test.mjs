// platform.js against the fake program: the wire format both sides rely on.
import { test } from "node:test";
import assert from "node:assert/strict";
import { installFakePlatform } from "../../support/fake-platform.js";

const fake = installFakePlatform({ label: "main" });
const platform = await import("../../../src/bridge/platform.js");

test("commands resolve with JSON and reject with the error text", async () => {
    fake.answer("get_config", (args) => ({ echoed: args }));
    fake.reject("set_config", "invalid config");
    assert.deepEqual(await platform.invoke("get_config", { a: 1, skip: undefined }), { echoed: { a: 1 } });
    await assert.rejects(platform.invoke("set_config", {}), (e) => e === "invalid config");
    await assert.rejects(platform.invoke("no_such_command"), (e) => e === "unhandled command no_such_command");
    assert.deepEqual(fake.argsOf("get_config"), [{ a: 1 }]);
});

test("events reach listeners until they unlisten", async () => {
    const got = [];
    const stop = await platform.listen("animation-state-changed", (e) => got.push(e));
    assert.ok(fake.emit("animation-state-changed", { state: "coding" }));
    assert.deepEqual(got, [{ event: "animation-state-changed", payload: { state: "coding" } }]);
    stop();
    await new Promise((r) => setTimeout(r, 0));
    assert.equal(fake.emit("animation-state-changed", { state: "idle" }), false);
    assert.equal(got.length, 1);
});

test("a page's own emit comes back to it; emitTo only to its label", async () => {
    const got = [];
    await platform.listen("switch-tab", (e) => got.push(e.payload));
    await platform.emitTo("ui-preferences", "switch-tab", { tab: "stats" });
    await platform.emit("switch-tab", { tab: "pet" });
    await new Promise((r) => setTimeout(r, 5));
    assert.deepEqual(got, [{ tab: "pet" }]);
    assert.deepEqual(fake.emitted.map((e) => e.target), ["ui-preferences", null]);
});

test("windows: create, list, focus, destroy, position, click-through", async () => {
    const w = await platform.createWindow("ui-intent", { url: "/?view=intent", width: 420 });
    assert.equal(w.label, "ui-intent");
    await assert.rejects(platform.createWindow("ui-intent", {}), /already exists/);
    assert.deepEqual((await platform.getAllWindows()).map((x) => x.label), ["main", "ui-intent"]);
    await (await platform.getWindow("ui-intent")).setFocus();
    await w.destroy();
    assert.equal(await platform.getWindow("ui-intent"), null);
    const me = platform.currentWindow();
    assert.equal(me.label, "main");
    await me.setPosition({ x: 10, y: 20 });
    assert.deepEqual(await me.outerPosition(), { x: 10, y: 20 });
    await me.setIgnoreCursorEvents(true);
    assert.equal(fake.ignoreCursor.main, true);
});

test("resource paths and asset addresses", async () => {
    assert.equal(await platform.resolveResource("videos/alligator"), "/fake/resources/videos/alligator");
    assert.equal(platform.convertFileSrc("/res/videos/a b/idle.mov"), "asset://localhost/res/videos/a%20b/idle.mov");
});

test("dialogs answer the chosen label", async () => {
    fake.dialogAnswer = "Cancel";
    assert.equal(await platform.message("Sure?", { title: "T", kind: "warning", okLabel: "Delete", cancelLabel: "Cancel" }), "Cancel");
    assert.deepEqual(fake.dialogs.at(-1), { message: "Sure?", title: "T", kind: "warning", okLabel: "Delete", cancelLabel: "Cancel" });
});

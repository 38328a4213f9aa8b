import { test } from "node:test";
import assert from "node:assert/strict";
import { PictureRenewer } from "../../../src/pet/window-picture.js";

test("the renewer tells of each painting until the program needs no word, and again once asked", async () => {
    let answer = true;
    let calls = 0;
    let wanted = null;
    const renewer = new PictureRenewer({
        window: { renewPicture: async () => (calls++, answer) },
        listenTo: async (event, handler) => {
            assert.equal(event, "window-renew-wanted");
            wanted = handler;
        },
    });
    const settle = () => new Promise((r) => setImmediate(r));

    renewer.painted();
    renewer.painted();
    await settle();
    assert.equal(calls, 2, "every painting while the screen composites");

    answer = false; // the compositing manager went away
    renewer.painted();
    await settle();
    renewer.painted();
    await settle();
    assert.equal(calls, 3, "no word while not needed");

    answer = true;
    wanted();
    renewer.painted();
    await settle();
    assert.equal(calls, 4, "the program asked again");
});

test("a failed call is reported and the next painting tells again", async () => {
    let calls = 0;
    const errors = [];
    const original = console.error;
    console.error = (...args) => errors.push(args.join(" "));
    try {
        const renewer = new PictureRenewer({
            window: { renewPicture: async () => (calls++, Promise.reject("window not found: main")) },
            listenTo: async () => {},
        });
        renewer.painted();
        await new Promise((r) => setImmediate(r));
        renewer.painted();
        await new Promise((r) => setImmediate(r));
    } finally {
        console.error = original;
    }
    assert.equal(calls, 2);
    assert.match(errors[0], /renew_picture failed: window not found: main/);
});

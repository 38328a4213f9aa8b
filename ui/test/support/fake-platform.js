// A fake of the desktop program as ui/src/bridge/platform.js sees it, for tests of the pages.
//
// It stands in for the program's side of the bridge (the "pondrik" message handler and the
// `__PONDRIK__` globals), so the real platform.js and the real pages run unchanged against it.
//
// In a browser test (Playwright), install it before the page's scripts run:
//     await page.addInitScript(installFakePlatform, { label: "main" });
//     await page.goto(...);
//     await page.evaluate(() => __fakePlatform.answer("get_config", { focus_mode: "gentle" }));
//     await page.evaluate(() => __fakePlatform.emit("animation-state-changed", { state: "coding" }));
//     const calls = await page.evaluate(() => __fakePlatform.calls);
// In a node test: `const fake = installFakePlatform({ label: "main" }, globalThis);` then import
// platform.js (or the page module) and drive `fake` directly.
//
// The function is self-contained (no outer references) so that Playwright can serialise it.

/**
 * @param {{label?: string, windows?: string[], resourceDir?: string}} [options]
 *   label: the label of the window the page runs in (default "main");
 *   windows: labels of the windows that exist at start (default [label]);
 *   resourceDir: the fake resource folder's path (default "/fake/resources").
 * @param {object} [target] the global object to install into (default globalThis)
 * @returns the controller, also reachable as `target.__fakePlatform`
 */
export function installFakePlatform(options = {}, target = globalThis) {
    const label = options.label ?? "main";
    const resourceDir = options.resourceDir ?? "/fake/resources";

    const fake = {
        /** Every call in order: {cmd, args}. Framework calls are recorded too. */
        calls: [],
        /** Labels of the windows that exist, in creation order. */
        windows: [...(options.windows ?? [label])],
        /** Options each window was created with, by label. */
        windowOptions: {},
        /** Last known outer position (physical pixels) by label; default {x: 0, y: 0}. */
        positions: {},
        /** Whether each window ignores the cursor, by label. */
        ignoreCursor: {},
        /** Labels given the focus, in order. */
        focused: [],
        /** Events the page listens to (names). */
        listening: new Set(),
        /** Events the page sent: {event, payload, target} (target null for emit to all). */
        emitted: [],
        /** Dialogs shown: {message, title, kind, okLabel, cancelLabel}. */
        dialogs: [],
        /** How many relaunches were asked for. */
        relaunches: 0,
        /** How dialogs are answered: a button label, or a function of the dialog giving one. */
        dialogAnswer: (d) => d.okLabel ?? "OK",

        handlers: new Map(),

        /** Answers `cmd` with a fixed value, or with fn(args, call) (may return a Promise; a thrown
         *  or rejected value becomes the call's error text). Replaces any earlier answer. */
        answer(cmd, valueOrFn) {
            this.handlers.set(cmd, typeof valueOrFn === "function" ? valueOrFn : () => valueOrFn);
        },
        /** Makes `cmd` fail with the error text. */
        reject(cmd, text) {
            this.handlers.set(cmd, () => {
                throw String(text);
            });
        },
        /** Calls of one command, their arguments in order. */
        argsOf(cmd) {
            return this.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
        },
        /** Sends an event to this page as the program would (only if the page listens to it). */
        emit(event, payload = null) {
            if (!this.listening.has(event)) return false;
            const host = target.__PONDRIK__;
            if (host && typeof host.deliver === "function") host.deliver(event, payload);
            return true;
        },
        /** Forgets the recorded calls, emits, dialogs and opens (answers stay). */
        clear() {
            this.calls.length = 0;
            this.emitted.length = 0;
            this.dialogs.length = 0;
            this.focused.length = 0;
            this.relaunches = 0;
        },
    };

    function requireWindow(l) {
        if (!fake.windows.includes(l)) throw `window not found: ${l}`;
    }

    // The framework's services, emulated well enough for the pages.
    const builtins = {
        "plugin:event|listen": ({ event }) => {
            fake.listening.add(event);
            return null;
        },
        "plugin:event|unlisten": ({ event }) => {
            fake.listening.delete(event);
            return null;
        },
        "plugin:event|emit": ({ event, payload }) => {
            fake.emitted.push({ event, payload, target: null });
            // The program delivers an emit to every window, the sender included.
            setTimeout(() => fake.emit(event, payload), 0);
            return null;
        },
        "plugin:event|emit_to": ({ target: to, event, payload }) => {
            fake.emitted.push({ event, payload, target: to });
            if (to === label) setTimeout(() => fake.emit(event, payload), 0);
            return null;
        },
        "plugin:window|get_all_windows": () => [...fake.windows],
        "plugin:webview|create_webview_window": ({ label: l, options: o }) => {
            if (fake.windows.includes(l)) throw `a window labelled ${l} already exists`;
            fake.windows.push(l);
            fake.windowOptions[l] = o;
            return null;
        },
        "plugin:window|destroy": ({ label: l }) => {
            requireWindow(l);
            fake.windows = fake.windows.filter((w) => w !== l);
            return null;
        },
        "plugin:window|close": ({ label: l }) => builtins["plugin:window|destroy"]({ label: l }),
        "plugin:window|set_focus": ({ label: l }) => {
            requireWindow(l);
            fake.focused.push(l);
            return null;
        },
        "plugin:window|show": ({ label: l }) => (requireWindow(l), null),
        "plugin:window|hide": ({ label: l }) => (requireWindow(l), null),
        "plugin:window|outer_position": ({ label: l }) => {
            requireWindow(l);
            return fake.positions[l] ?? { x: 0, y: 0 };
        },
        "plugin:window|set_position": ({ label: l, x, y }) => {
            requireWindow(l);
            fake.positions[l] = { x, y };
            return null;
        },
        "plugin:window|scale_factor": ({ label: l }) => (requireWindow(l), 1),
        "plugin:window|set_ignore_cursor_events": ({ label: l, ignore }) => {
            requireWindow(l);
            fake.ignoreCursor[l] = ignore;
            return null;
        },
        "plugin:window|start_dragging": ({ label: l }) => (requireWindow(l), null),
        // As on a composited screen: the window keeps its whole area.
        "plugin:window|set_shape": ({ label: l }) => (requireWindow(l), false),
        "plugin:window|renew_picture": ({ label: l }) => (requireWindow(l), true),
        "plugin:path|resolve_directory": ({ path }) => {
            if (String(path).split("/").includes("..")) throw "path leaves the resource folder";
            return `${resourceDir}/${path}`.replace(/\/+$/, "");
        },
        "plugin:dialog|message": (d) => {
            fake.dialogs.push(d);
            return typeof fake.dialogAnswer === "function" ? fake.dialogAnswer(d) : fake.dialogAnswer;
        },
        "plugin:process|restart": () => {
            fake.relaunches += 1;
            return null;
        },
    };

    const handler = {
        postMessage(message) {
            const { cmd, args } = message;
            const call = { cmd, args };
            fake.calls.push(call);
            const fn = fake.handlers.get(cmd) ?? builtins[cmd];
            if (!fn) return Promise.reject(`unhandled command ${cmd}`);
            return new Promise((resolve) => resolve(fn(args, call))).then(
                (v) => (v === undefined ? null : JSON.parse(JSON.stringify(v))),
                (e) => Promise.reject(typeof e === "string" ? e : (e && e.message) || String(e)),
            );
        },
    };

    target.webkit = target.webkit ?? {};
    target.webkit.messageHandlers = target.webkit.messageHandlers ?? {};
    target.webkit.messageHandlers.pondrik = handler;
    target.__PONDRIK__ = Object.assign(target.__PONDRIK__ ?? {}, { label });
    target.__fakePlatform = fake;
    return fake;
}

// The one module through which the pages reach the desktop program. Nothing else in ui/ touches
// the webview's message handler or the globals the program installs.
//
// Wire format (the program's side lives in src/platform/bridge.*):
// - A call is `postMessage({cmd, args})` on the message handler "pondrik"; the returned Promise
//   resolves with the command's JSON result or rejects with its error text.
// - The application's own commands are plain names ("get_config"); the framework's services are
//   "plugin:<plugin>|<command>" ("plugin:window|set_focus") and are checked against the grant.
// - Before any page script runs, the program defines `__PONDRIK__.label` (the calling window's
//   label) and `__PONDRIK__.token`, in the top frame only; every call carries the token, and the
//   program answers no call without it (a subframe's, say). It delivers events by calling
//   `__PONDRIK__.deliver(name, payload)`, which this module installs.
//
// Every function that talks to the program returns a Promise; a rejection's value is always the
// error text (a string), never an Error object, so pages can log or show it as it is.

const HANDLER = "pondrik";

function host() {
    return globalThis.__PONDRIK__ || (globalThis.__PONDRIK__ = {});
}

function messageHandler() {
    const handlers = globalThis.webkit && globalThis.webkit.messageHandlers;
    return handlers ? handlers[HANDLER] : undefined;
}

function errorText(e) {
    if (typeof e === "string") return e;
    if (e && typeof e.message === "string") return e.message;
    return String(e);
}

/**
 * Calls a named command with one JSON object of arguments.
 * @param {string} cmd command name, e.g. "get_config" or "plugin:window|set_focus"
 * @param {object} [args] JSON-serialisable arguments
 * @returns {Promise<any>} the command's JSON result (null for "no result")
 */
export function invoke(cmd, args = {}) {
    const handler = messageHandler();
    if (!handler) return Promise.reject("the desktop program is not reachable from this page");
    let reply;
    try {
        // Round-trip through JSON so that what reaches the program is exactly what JSON can carry
        // (no undefined members, no functions, no cycles).
        reply = handler.postMessage({
            cmd: String(cmd),
            args: JSON.parse(JSON.stringify(args ?? {})),
            token: String(host().token ?? ""),
        });
    } catch (e) {
        return Promise.reject(errorText(e));
    }
    return Promise.resolve(reply).then(
        (value) => (value === undefined ? null : value),
        (e) => Promise.reject(errorText(e)),
    );
}

// ---- events -------------------------------------------------------------------------------

// name -> Set of handlers registered in this page
const listeners = new Map();

function deliver(name, payload) {
    const set = listeners.get(name);
    if (!set) return;
    for (const handler of [...set]) {
        try {
            handler({ event: name, payload: payload === undefined ? null : payload });
        } catch (e) {
            console.error(`[platform] listener of "${name}" failed:`, e);
        }
    }
}
host().deliver = deliver;

/**
 * Listens to an event from the program or from any page (emit or emitTo).
 * The handler gets `{event, payload}`.
 * @returns {Promise<() => void>} resolves with a function that stops listening
 */
export async function listen(event, handler) {
    await invoke("plugin:event|listen", { event });
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    // Each registration is its own entry, so that one handler registered twice is also called twice
    // and each unlisten removes exactly its own registration.
    const entry = (e) => handler(e);
    set.add(entry);
    let active = true;
    return () => {
        if (!active) return;
        active = false;
        set.delete(entry);
        if (set.size === 0) {
            listeners.delete(event);
            invoke("plugin:event|unlisten", { event }).catch(() => {});
        }
    };
}

/** Sends an event to every window (the sending one included). */
export function emit(event, payload = null) {
    return invoke("plugin:event|emit", { event, payload });
}

/** Sends an event only to the windows labelled `label`. */
export function emitTo(label, event, payload = null) {
    return invoke("plugin:event|emit_to", { target: label, event, payload });
}

// ---- windows ------------------------------------------------------------------------------

/** A window of the application, named by its label. Operations fail when it no longer exists. */
export class AppWindow {
    constructor(label) {
        this.label = label;
    }
    /** Gives the window the input focus (and raises it). */
    setFocus() {
        return invoke("plugin:window|set_focus", { label: this.label });
    }
    /** Removes the window at once, without asking its page. */
    destroy() {
        return invoke("plugin:window|destroy", { label: this.label });
    }
    /** Closes the window as the user would. */
    close() {
        return invoke("plugin:window|close", { label: this.label });
    }
    show() {
        return invoke("plugin:window|show", { label: this.label });
    }
    hide() {
        return invoke("plugin:window|hide", { label: this.label });
    }
    /** @returns {Promise<{x: number, y: number}>} the frame's top-left corner, physical pixels */
    outerPosition() {
        return invoke("plugin:window|outer_position", { label: this.label });
    }
    /** Moves the frame's top-left corner to a position in logical pixels. */
    setPosition({ x, y }) {
        return invoke("plugin:window|set_position", { label: this.label, x, y });
    }
    /** @returns {Promise<number>} physical pixels per logical pixel */
    scaleFactor() {
        return invoke("plugin:window|scale_factor", { label: this.label });
    }
    /** When on, pointer input passes through the window to what lies below it. */
    setIgnoreCursorEvents(ignore) {
        return invoke("plugin:window|set_ignore_cursor_events", { label: this.label, ignore: !!ignore });
    }
    /**
     * Cuts the window where the screen cannot draw its transparency, to `{rects}` (one flat list: x,
     * y, width and height of each rectangle in turn, in logical pixels) or to the union of
     * `{parts}`, each `{rects}`, `{id, rects}` (kept by the program under that number) or `{id}` (a
     * part given before); a call fails for a number the program does not know (any more).
     * @returns {Promise<boolean>} whether the cut is in effect
     */
    setShape(shape) {
        return invoke("plugin:window|set_shape", { label: this.label, ...shape });
    }
    /**
     * Tells that the page painted a new picture: where the screen composites, the window's whole
     * picture is drawn afresh. @returns {Promise<boolean>} whether the program needs the word
     */
    renewPicture() {
        return invoke("plugin:window|renew_picture", { label: this.label });
    }
    /** Starts moving the window with the pointer (call from a mousedown handler). */
    startDragging() {
        return invoke("plugin:window|start_dragging", { label: this.label });
    }
    /**
     * Calls handler({event, payload}) whenever this window gains (payload true) or loses (false)
     * the focus. @returns {Promise<() => void>} unlisten
     */
    onFocusChanged(handler) {
        return listen(focusEventName(this.label), handler);
    }
    /**
     * While a handler is registered, closing the window from its title bar or the window manager
     * only calls handler({event, payload}); the page then leaves by its own way, which ends with
     * close() or destroy(). @returns {Promise<() => void>} unlisten
     */
    onCloseRequested(handler) {
        return listen(closeRequestEventName(this.label), handler);
    }
}

/** Name of the event by which the program hands a window's close request to its page. */
function closeRequestEventName(label) {
    return `window-close-requested:${label}`;
}

/** Name of the event by which the program reports a window's focus changes. */
export function focusEventName(label) {
    return `window-focus-changed:${label}`;
}

/** The window this page runs in. */
export function currentWindow() {
    return new AppWindow(host().label ?? "");
}

/** @returns {Promise<AppWindow[]>} every window of the application */
export async function getAllWindows() {
    const labels = await invoke("plugin:window|get_all_windows", {});
    return labels.map((label) => new AppWindow(label));
}

/** @returns {Promise<AppWindow|null>} the window with this label, or null */
export async function getWindow(label) {
    const all = await getAllWindows();
    return all.find((w) => w.label === label) ?? null;
}

/**
 * Creates a window showing one of the application's pages.
 * Options (all optional except url): url (a path of the application's pages, e.g. "/?view=intent"),
 * title, width, height, minWidth, minHeight, x, y, center, decorations, transparent, alwaysOnTop,
 * visibleOnAllWorkspaces, skipTaskbar, resizable, focus, visible, shadow, unheardCloseEvent (an event the
 * program emits to every window when this one is closed from its title bar or by the window manager
 * while its page hears no close requests).
 * Resolves with the window once it exists; rejects with the error text (label taken, bad options,
 * label or page not allowed).
 * @returns {Promise<AppWindow>}
 */
export async function createWindow(label, options = {}) {
    await invoke("plugin:webview|create_webview_window", { label, options });
    return new AppWindow(label);
}

// ---- resources ----------------------------------------------------------------------------

/**
 * Absolute path of `relPath` inside the application's resource folder. Rejects when the path
 * would leave the folder.
 * @returns {Promise<string>}
 */
export function resolveResource(relPath) {
    return invoke("plugin:path|resolve_directory", { path: relPath, directory: "resource" });
}

/**
 * Address under which the page may load a file of the resource folder. Only files inside that
 * folder are ever served. `protocol` is accepted for the callers' sake; there is one: "asset".
 */
export function convertFileSrc(filePath, protocol = "asset") {
    const encoded = String(filePath)
        .split("/")
        .map((part) => encodeURIComponent(part))
        .join("/");
    return `${protocol}://localhost${encoded.startsWith("/") ? "" : "/"}${encoded}`;
}

// ---- dialogs, process -------------------------------------------------------------------

/**
 * Shows a native message dialog and waits for the answer.
 * @param {string} text
 * @param {{title?: string, kind?: "info"|"warning"|"error", okLabel?: string, cancelLabel?: string}} [options]
 *   without cancelLabel the dialog has one button (okLabel, default "OK")
 * @returns {Promise<string>} the label of the chosen button; closing the dialog otherwise answers
 *   the cancel label (or the OK label when there is only one button)
 */
export function message(text, options = {}) {
    const { title = "", kind = "info", okLabel = null, cancelLabel = null } = options;
    return invoke("plugin:dialog|message", { message: String(text), title, kind, okLabel, cancelLabel });
}

/** Ends the application and starts it again. */
export function relaunch() {
    return invoke("plugin:process|restart", {});
}

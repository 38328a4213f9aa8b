// The windows that pages open at run time, by view. Each gets the label
// "ui-" + view and shows index.html routed by its `view` parameter.
export const WINDOW_TABLE = {
    preferences: {
        title: "Pondrik",
        width: 760,
        height: 620,
        resizable: true,
        minWidth: 620,
        minHeight: 480,
    },
    classify: { title: "Classify Site", width: 480, height: 520, alwaysOnTop: true },
    onboarding: { title: "Welcome to Pondrik", width: 480, height: 580 },
    // The pet's clocks stand still while the prompt is open: a close before its page has taken
    // over is told by the program.
    intent: { title: "What are you working on?", width: 420, height: 400, alwaysOnTop: true, unheardCloseEvent: "intent-closed" },
};

export function windowLabel(view) {
    return `ui-${view}`;
}

// The address of a view's window. Domains and intent payloads are encoded; a tab
// id is one of a fixed set of plain words and goes as it is.
export function windowAddress(view, payload) {
    let address = `/?view=${view}`;
    if (!payload) return address;
    if (view === "classify") address += `&domain=${encodeURIComponent(payload)}`;
    else if (view === "preferences") address += `&tab=${payload}`;
    else if (view === "intent") address += `&payload=${encodeURIComponent(payload)}`;
    return address;
}

// The options of the window the opener creates for a view.
export function windowOptions(view, address) {
    const entry = WINDOW_TABLE[view] ?? {};
    const options = {
        url: address,
        title: entry.title,
        width: entry.width,
        height: entry.height,
        center: true,
        decorations: true,
        resizable: entry.resizable ?? false,
        alwaysOnTop: entry.alwaysOnTop ?? false,
    };
    if (entry.unheardCloseEvent !== undefined) options.unheardCloseEvent = entry.unheardCloseEvent;
    if (entry.minWidth !== undefined) {
        options.minWidth = entry.minWidth;
        options.minHeight = entry.minHeight;
    }
    return options;
}

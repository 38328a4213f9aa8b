// Stand-ins for the webview pieces that the pet modules use, for node tests:
// video elements whose loading and playback the test drives, and an in-memory
// local storage (pet-identity.js reads it when it is imported).

import "./fake-storage.mjs";

/**
 * A library of clips by name, each "ready", "loading" or "missing"; any other name is
 * missing. `create()` is the clip player's element factory. Elements record what is
 * done to them; `played` lists the names in the order play() was called.
 */
export class FakeClips {
    constructor(clips = {}) {
        this.clips = { ...clips };
        this.made = [];
        this.played = [];
        this.rejectPlay = new Set();
    }

    create() {
        const video = new FakeVideo(this);
        this.made.push(video);
        return video;
    }

    // The video elements of a clip, oldest first.
    elementsOf(name) {
        return this.made.filter((v) => v.name === name);
    }
}

export class FakeVideo {
    constructor(library) {
        this.library = library;
        this.src = "";
        this.readyState = 0;
        this.paused = true;
        this.currentTime = 0;
        this.loop = false;
        this.onended = null;
        this.onerror = null;
        this.loads = 0;
    }

    get name() {
        const match = /\/([^/]+)\.mov$/.exec(this.src);
        return match ? match[1] : null;
    }

    removeAttribute(attr) {
        if (attr === "src") this.src = "";
    }

    load() {
        this.loads += 1;
        const kind = this.src ? this.library.clips[this.name] ?? "missing" : "empty";
        this.readyState = kind === "ready" ? 4 : 0;
        if (kind === "missing" && this.onerror) this.onerror();
    }

    play() {
        this.library.played.push(this.name);
        if (this.library.rejectPlay.has(this.name)) return Promise.reject(new Error("NotAllowedError"));
        this.paused = false;
        return Promise.resolve();
    }

    pause() {
        this.paused = true;
    }

    // The clip reaches its end (a one-shot clip; loops never end).
    end() {
        this.paused = true;
        if (this.onended) this.onended();
    }
}

// Lets pending promise callbacks (play() results) run.
export const settle = () => new Promise((resolve) => setImmediate(resolve));

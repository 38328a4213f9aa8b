// Decides which clip of the current animal plays: state loops, the transitions
// between states, and the flow, tired, overuse, break, drag, intro and hatching
// clips. It never draws; the controller paints `activeVideo` every frame.
//
// Every clip is optional. A clip that is missing or still loading is skipped, so
// a transition falls through to the loop, and a loop that cannot play leaves the
// player idle until the controller asks again on a later frame.
import { baseState, isFlowState, isMusicVariant } from "./pet-states.js";
import { videosBase as identityVideosBase } from "../shared/pet-identity.js";
import { createFrameClip } from "./frame-clip.js";

export const STALL_RECOVERY_MS = 1500;
export const STALL_GIVEUP_MS = 3000;
export const MAX_CACHE = 64;

// Ready state 2 (HAVE_CURRENT_DATA): the current frame can be drawn.
const HAVE_CURRENT_DATA = 2;

const NEIGHBOUR_STATES = ["idle", "coding", "writing"];

const TIRED_LOOPS = Object.freeze({
    "browsing-tired": "browsing-tired",
    "chatting-tired": "browsing-tired",
    "work-chat-tired": "browsing-tired",
});

export function loopClipFor(state) {
    switch (state) {
        case "chatting":
        case "work-chat":
            return "chat";
        case "music":
            return "idle";
        default:
            return state;
    }
}

// Transitions are named by states, never by loop aliases, so that "chatting"
// and "work-chat" can have transitions of their own while sharing a loop.
export function transitionChain(from, to) {
    if (from === to) return [];
    const fromBase = baseState(from);
    const toBase = baseState(to);
    if (fromBase === toBase) return [`${from}-to-${to}`];
    const chain = [];
    if (isMusicVariant(from)) chain.push(`${from}-to-${fromBase}`);
    chain.push(`${fromBase}-to-${toBase}`);
    if (isMusicVariant(to)) chain.push(`${toBase}-to-${to}`);
    return chain;
}

export function tiredLoopFor(tiredClip) {
    return Object.hasOwn(TIRED_LOOPS, tiredClip) ? TIRED_LOOPS[tiredClip] : null;
}

function isReady(video) {
    return !!video && video.readyState >= HAVE_CURRENT_DATA;
}

// play() may throw at once or return a promise (or nothing, in old engines).
function startPlaying(video) {
    try {
        return Promise.resolve(video.play());
    } catch (e) {
        return Promise.reject(e);
    }
}

export class ClipPlayer {
    /**
     * @param {{videosBase?: () => string, createVideo?: () => HTMLVideoElement}} [options]
     *   the clip folder's address and the element factory; the defaults are the pet
     *   identity's folder and a frame clip (frame-clip.js), which plays like a muted
     *   inline <video>.
     */
    constructor(options = {}) {
        this.videosBase = options.videosBase ?? identityVideosBase;
        this.createVideo = options.createVideo ?? createFrameClip;
        this.cache = new Map();
        this.failed = new Set();
        this.phase = "idle";
        this.currentVideo = null;
        this.dragSaved = null;
        this.introPending = false;
        this.watchdogVideo = null;
        this.lastObservedTime = -1;
        this.lastAdvanceAt = 0;
        this.recoveryAttemptedAt = 0;
        // Bumped whenever playback is taken over, so that the end or the failed
        // start of an element that no longer plays (pausing rejects a pending
        // play() too) cannot move the player on.
        this.playToken = 0;
        // Called whenever another clip (or none) takes over, for the frame loop to look again.
        this.onSwitch = null;
    }

    get activeVideo() {
        return this.phase === "idle" ? null : this.currentVideo;
    }

    get isPlaying() {
        return this.phase !== "idle";
    }

    get isTransition() {
        return this.phase === "transition" || this.phase === "flow-transition";
    }

    get isFlowActive() {
        return this.phase === "flow-transition" || this.phase === "flow-loop";
    }

    get isIntroPending() {
        return this.introPending;
    }

    // ---- clips and the cache ---------------------------------------------------------

    clipPath(name) {
        return `${this.videosBase()}/${name}.mov`;
    }

    ensureLoaded(name, path = this.clipPath(name)) {
        if (this.failed.has(name)) return null;
        const cached = this.cache.get(name);
        if (cached) {
            this.cache.delete(name);
            this.cache.set(name, cached);
            return cached;
        }
        this.evictForOneMore();
        const video = this.createVideo();
        video.src = path;
        this.cache.set(name, video);
        video.onerror = () => {
            if (this.cache.get(name) === video) this.cache.delete(name);
            this.failed.add(name);
        };
        video.load();
        return video;
    }

    getReady(path, name) {
        const video = this.ensureLoaded(name, path);
        return isReady(video) ? video : null;
    }

    readyClip(name) {
        if (this.failed.has(name)) return null;
        return this.getReady(this.clipPath(name), name);
    }

    preloadClips(names) {
        for (const name of names) this.ensureLoaded(name);
    }

    evictForOneMore() {
        const protectedVideos = new Set([this.currentVideo, this.dragSaved?.video].filter(Boolean));
        // Each protected element is moved to the recent end at most once per pass.
        let skipped = 0;
        while (this.cache.size >= MAX_CACHE && skipped <= protectedVideos.size) {
            const [name, video] = this.cache.entries().next().value;
            this.cache.delete(name);
            if (protectedVideos.has(video)) {
                this.cache.set(name, video);
                skipped += 1;
                continue;
            }
            releaseVideo(video);
        }
    }

    // ---- playing -----------------------------------------------------------------------

    takeOver() {
        this.playToken += 1;
        this.onSwitch?.();
        return this.playToken;
    }

    // Plays `video` once from the start; `next` runs when it ends or cannot start.
    playOnce(video, phase, next) {
        const token = this.takeOver();
        this.phase = phase;
        this.currentVideo = video;
        video.loop = false;
        video.currentTime = 0;
        const finish = () => {
            if (token !== this.playToken) return;
            video.onended = null;
            next();
        };
        video.onended = finish;
        startPlaying(video).catch(finish);
    }

    playSequence(clip, loop, phaseA, phaseB) {
        const video = this.readyClip(clip);
        if (!video) {
            this.startLoop(loop, phaseB);
            return;
        }
        this.playOnce(video, phaseA, () => this.startLoop(loop, phaseB));
    }

    playSequenceWithFallback(clip, loop, fallbackClip, fallbackLoop, phaseA, phaseB) {
        // A peek: the preferred loop must not be promoted or loaded just by asking.
        if (isReady(this.cache.get(loop))) this.playSequence(clip, loop, phaseA, phaseB);
        else if (fallbackClip) this.playSequence(fallbackClip, fallbackLoop, phaseA, phaseB);
        else this.startLoop(fallbackLoop, phaseB);
    }

    playChain(clips, loop) {
        const step = (index) => {
            for (let i = index; i < clips.length; i += 1) {
                const video = this.readyClip(clips[i]);
                if (video) {
                    this.playOnce(video, "transition", () => step(i + 1));
                    return;
                }
            }
            this.startLoop(loop, "loop");
        };
        step(0);
    }

    startLoop(clip, phase) {
        const video = this.readyClip(clip);
        if (!video) {
            this.goIdle();
            return;
        }
        const token = this.takeOver();
        this.phase = phase;
        this.currentVideo = video;
        video.loop = true;
        video.onended = null;
        video.currentTime = 0;
        startPlaying(video).catch(() => {
            if (token === this.playToken) this.goIdle();
        });
    }

    // Pauses the playing element (dropping its end handler) without touching the
    // phase; callers decide what plays next.
    haltCurrent() {
        this.takeOver();
        const video = this.currentVideo;
        if (video) {
            video.onended = null;
            video.pause();
        }
    }

    goIdle() {
        this.haltCurrent();
        this.currentVideo = null;
        this.phase = "idle";
        this.resetWatchdog();
    }

    stop() {
        this.goIdle();
    }

    // ---- operations of the controller -----------------------------------------------

    onStateChange(oldState, newState) {
        this.stop();
        const chain = transitionChain(oldState, newState);
        const loop = loopClipFor(newState);
        if (chain.length <= 1) {
            this.playSequence(chain[0] ?? `${oldState}-to-${newState}`, loop, "transition", "loop");
        } else {
            this.playChain(chain, loop);
        }
    }

    tryStartLoop(state) {
        if (!this.isPlaying) this.startLoop(loopClipFor(state), "loop");
    }

    preload(state, flowList) {
        const names = [loopClipFor(state)];
        for (const other of NEIGHBOUR_STATES) {
            if (other !== state) names.push(...transitionChain(state, other));
        }
        const base = baseState(state);
        const music = isMusicVariant(state);
        if (music) names.push(`${base}-to-${state}`, `${state}-to-${base}`);
        if (isFlowState(state, flowList)) {
            names.push(`${base}-to-flow`, `${base}-flow`);
            if (music) {
                names.push(
                    `${state}-to-flow`,
                    `${state}-flow`,
                    `${base}-flow-to-${state}-flow`,
                    `${state}-flow-to-${base}-flow`,
                );
            }
        }
        this.preloadClips(names);
    }

    onFlowTrigger(state) {
        if (this.isFlowActive) return;
        const base = baseState(state);
        const music = isMusicVariant(state);
        const loopReady = (music && this.readyClip(`${state}-flow`)) || this.readyClip(`${base}-flow`);
        if (!loopReady) return;
        this.stop();
        if (music) {
            this.playSequenceWithFallback(
                `${state}-to-flow`,
                `${state}-flow`,
                `${base}-to-flow`,
                `${base}-flow`,
                "flow-transition",
                "flow-loop",
            );
        } else {
            this.playSequence(`${base}-to-flow`, `${base}-flow`, "flow-transition", "flow-loop");
        }
    }

    onFlowMusicToggle(oldState, newState) {
        const flowLoopOf = (state) => (isMusicVariant(state) ? `${state}-flow` : `${baseState(state)}-flow`);
        const target = flowLoopOf(newState);
        const clip = `${flowLoopOf(oldState)}-to-${target}`;
        this.stop();
        this.playSequenceWithFallback(clip, target, null, `${baseState(newState)}-flow`, "flow-transition", "flow-loop");
    }

    onTiredTrigger(state, tiredClip) {
        const loop = tiredLoopFor(tiredClip);
        if (!loop) return;
        this.stop();
        this.playSequence(`${loopClipFor(state)}-to-tired`, loop, "transition", "loop");
    }

    preloadTired(state, tiredClip) {
        const loop = tiredLoopFor(tiredClip);
        if (loop) this.preloadClips([`${loopClipFor(state)}-to-tired`, loop]);
    }

    onOveruseTrigger() {
        this.stop();
        this.startLoop("overuse", "loop");
    }

    tryStartOveruseLoop() {
        if (!this.isPlaying) this.startLoop("overuse", "loop");
    }

    preloadOveruse() {
        this.ensureLoaded("overuse");
    }

    onBreakStart(state, breakClip) {
        this.stop();
        this.playChain([...transitionChain(state, "idle"), `idle-to-${breakClip}`], breakClip);
    }

    onBreakCycle(breakClip) {
        this.stop();
        this.playSequence(`idle-to-${breakClip}`, breakClip, "transition", "loop");
    }

    // Asked on every break frame: a break clip that was still loading when its turn came starts
    // once it is ready (a transition towards it plays out first), and until then the idle loop,
    // else the loop of the state before the break, keeps the pet moving.
    keepBreakLoop(breakClip, preBreakState) {
        if (this.isTransition) return;
        const video = this.readyClip(breakClip);
        if (video) {
            if (video !== this.currentVideo) this.startLoop(breakClip, "loop");
            return;
        }
        if (this.isPlaying) return;
        for (const clip of ["idle", loopClipFor(preBreakState)]) {
            if (this.readyClip(clip)) {
                this.startLoop(clip, "loop");
                return;
            }
        }
    }

    preloadBreak(state, breakClips) {
        const names = transitionChain(state, "idle");
        for (const clip of breakClips) names.push(`idle-to-${clip}`, clip);
        this.preloadClips(names);
    }

    startDragLoop() {
        this.dragSaved = { phase: this.phase, video: this.currentVideo };
        this.haltCurrent();
        this.currentVideo = null;
        this.phase = "idle";
        this.startLoop("dragging", "loop");
    }

    tryStartDragLoop() {
        if (!this.isPlaying) this.startLoop("dragging", "loop");
    }

    stopDragLoop() {
        this.haltCurrent();
        const saved = this.dragSaved;
        this.dragSaved = null;
        if (!saved?.video || (saved.phase !== "loop" && saved.phase !== "flow-loop")) {
            this.goIdle();
            return;
        }
        // Resumed where the drag paused it, not from the start.
        const token = this.takeOver();
        this.phase = saved.phase;
        this.currentVideo = saved.video;
        startPlaying(saved.video).catch(() => {
            if (token === this.playToken) this.goIdle();
        });
    }

    discardDragSaved() {
        this.dragSaved = null;
    }

    preloadDrag() {
        this.ensureLoaded("dragging");
    }

    preloadIntro() {
        this.ensureLoaded("hello");
    }

    startIntro() {
        this.stop();
        this.introPending = true;
        this.tryStartIntro();
    }

    tryStartIntro() {
        if (this.isPlaying || !this.introPending) return;
        const video = this.readyClip("hello");
        if (!video) return;
        this.introPending = false;
        this.playOnce(video, "transition", () => this.goIdle());
    }

    preloadHatching() {
        this.ensureLoaded("hatching");
    }

    startHatching(done) {
        this.stop();
        const video = this.readyClip("hatching");
        if (!video) {
            done();
            return;
        }
        this.playOnce(video, "transition", () => {
            this.goIdle();
            done();
        });
    }

    invalidate() {
        this.stop();
        for (const video of this.cache.values()) {
            video.onerror = null;
            video.pause();
            video.removeAttribute("src");
            video.load();
        }
        this.cache.clear();
        this.failed.clear();
    }

    // ---- stall watchdog ----------------------------------------------------------------

    resetWatchdog() {
        this.watchdogVideo = null;
        this.lastObservedTime = -1;
        this.lastAdvanceAt = 0;
        this.recoveryAttemptedAt = 0;
    }

    pumpWatchdog(now) {
        const video = this.currentVideo;
        if (!video || this.phase === "idle" || video.paused) {
            this.resetWatchdog();
            return;
        }
        if (video !== this.watchdogVideo) {
            this.watchdogVideo = video;
            this.lastObservedTime = video.currentTime;
            this.lastAdvanceAt = now;
            this.recoveryAttemptedAt = 0;
            return;
        }
        const position = video.currentTime;
        if (this.lastObservedTime < 0) {
            this.lastObservedTime = position;
            this.lastAdvanceAt = now;
            return;
        }
        // A jump back is a loop starting over, which is progress too.
        if (Math.abs(position - this.lastObservedTime) > 0.01) {
            this.lastObservedTime = position;
            this.lastAdvanceAt = now;
            this.recoveryAttemptedAt = 0;
            return;
        }
        if (this.recoveryAttemptedAt === 0) {
            const stillFor = now - this.lastAdvanceAt;
            if (stillFor <= STALL_RECOVERY_MS) return;
            console.warn(
                `[video] stalled at ${position.toFixed(2)}s for ${Math.round(stillFor)}ms — reloading element`,
            );
            this.recoveryAttemptedAt = now;
            this.lastObservedTime = -1;
            this.lastAdvanceAt = now;
            try {
                video.load();
            } catch {
                // The retry below or the give-up deals with an element that cannot reload.
            }
            startPlaying(video).catch(() => {});
            return;
        }
        const sinceRecovery = now - this.recoveryAttemptedAt;
        if (sinceRecovery > STALL_GIVEUP_MS) {
            console.warn(`[video] recovery failed after ${Math.round(sinceRecovery)}ms — dropping to idle`);
            this.stop();
        }
    }
}

// Emptying the source and reloading frees the element's decoded media.
function releaseVideo(video) {
    video.pause();
    video.onerror = null;
    video.onended = null;
    video.removeAttribute("src");
    video.load();
}

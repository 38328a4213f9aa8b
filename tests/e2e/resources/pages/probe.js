// Plays every clip the way the pet page does: the animal's folder resolved and turned into an asset
// address, and the clip loaded into a looping element by the clip player itself (a frame clip that
// reads the file through the asset protocol), then drawn on a canvas. A clip passes when it reaches
// readyState 4, draws something opaque and leaves the corner clear.
import * as platform from "./bridge/platform.js";
import { ClipPlayer } from "./pet/clip-player.js";

const WORKERS = 4;
const canvas = document.getElementById("c");
const ctx = canvas.getContext("2d", { willReadFrequently: true });
const bases = new Map();

async function videosBase(animal) {
    if (!bases.has(animal)) {
        bases.set(animal, platform.convertFileSrc(await platform.resolveResource(`videos/${animal}`)));
    }
    return bases.get(animal);
}

// A frame clip fires no event when it is ready, so the state is polled.
function whenReady(player, clip, video) {
    return new Promise((resolve) => {
        const started = Date.now();
        const poll = setInterval(() => {
            let result;
            if (player.failed.has(clip)) result = video.error ? `media error ${video.error.code}` : "not fetched";
            else if (video.readyState >= 4) result = null;
            else if (Date.now() - started > 30000) result = `readyState ${video.readyState} after 30 s`;
            else return;
            clearInterval(poll);
            resolve(result);
        }, 50);
    });
}

async function check(animal, clip) {
    const base = await videosBase(animal);
    const player = new ClipPlayer({ videosBase: () => base });
    const video = player.ensureLoaded(clip);
    try {
        video.loop = true;
        video.play().catch(() => {});
        const problem = await whenReady(player, clip, video);
        if (problem) return problem;
        ctx.clearRect(0, 0, canvas.width, canvas.height);
        ctx.drawImage(video, 0, 0, canvas.width, canvas.height);
        const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
        if (pixels[3] !== 0) return `top-left corner has alpha ${pixels[3]}`;
        for (let i = 3; i < pixels.length; i += 4) if (pixels[i] === 255) return null;
        return "nothing opaque drawn";
    } finally {
        player.invalidate();
    }
}

(async () => {
    const clips = await platform.invoke("clips");
    const queue = clips.slice();
    let failed = 0;
    let done = 0;
    const worker = async () => {
        for (let item; (item = queue.shift()) !== undefined; ) {
            // A loaded machine can keep one load past its time limit; a clip fails only when a
            // second, fresh element fails too.
            let problem;
            for (let attempt = 0; attempt < 2 && (attempt === 0 || problem); attempt++) {
                try {
                    problem = await check(item.animal, item.clip);
                } catch (e) {
                    problem = String(e);
                }
            }
            if (problem) {
                failed++;
                await platform.invoke("failed", { clip: `${item.animal}/${item.clip}`, problem });
            }
            if (++done % 50 === 0) await platform.invoke("progress", { done, of: clips.length });
        }
    };
    await Promise.all(Array.from({ length: WORKERS }, worker));
    await platform.invoke("done", { passed: clips.length - failed, failed });
})();

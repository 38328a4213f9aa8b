// Plays every clip the way the pet page does: the animal's folder resolved and turned into an asset
// address, the clip fetched from it and played from a blob: address, its frame drawn on a canvas.
// A clip passes when it reaches readyState 4, draws something opaque and leaves the corner clear.
import * as platform from "./platform.js";

const canvas = document.getElementById("c");
const ctx = canvas.getContext("2d", { willReadFrequently: true });
const bases = new Map();

async function videosBase(animal) {
    if (!bases.has(animal)) {
        bases.set(animal, platform.convertFileSrc(await platform.resolveResource(`videos/${animal}`)));
    }
    return bases.get(animal);
}

// Looping like the pet's loops: WebKit reports readyState 4 once such a clip is fully buffered.
// It does not always fire an event when it gets there, so the state is polled.
function whenReady(video) {
    return new Promise((resolve) => {
        const started = Date.now();
        const poll = setInterval(() => {
            let result;
            if (video.error) result = `media error ${video.error.code}`;
            else if (video.readyState >= 4) result = null;
            else if (Date.now() - started > 30000) result = `readyState ${video.readyState} after 30 s`;
            else return;
            clearInterval(poll);
            resolve(result);
        }, 50);
    });
}

async function check(url) {
    const response = await fetch(url);
    if (!response.ok) return `fetch answered ${response.status}`;
    const blobUrl = URL.createObjectURL(await response.blob());
    const video = document.createElement("video");
    Object.assign(video, { muted: true, playsInline: true, preload: "auto", loop: true, src: blobUrl });
    try {
        video.play().catch(() => {});
        const problem = await whenReady(video);
        if (problem) return problem;
        ctx.clearRect(0, 0, canvas.width, canvas.height);
        ctx.drawImage(video, 0, 0, canvas.width, canvas.height);
        const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
        if (pixels[3] !== 0) return `top-left corner has alpha ${pixels[3]}`;
        for (let i = 3; i < pixels.length; i += 4) if (pixels[i] === 255) return null;
        return "nothing opaque drawn";
    } finally {
        video.pause();
        video.removeAttribute("src");
        video.load();
        URL.revokeObjectURL(blobUrl);
    }
}

(async () => {
    const clips = await platform.invoke("clips");
    const queue = clips.slice();
    let failed = 0;
    const worker = async () => {
        for (let item; (item = queue.shift()) !== undefined; ) {
            // A loaded machine can starve one media pipeline; a clip fails only when a second,
            // fresh element fails too.
            let problem;
            for (let attempt = 0; attempt < 2 && (attempt === 0 || problem); attempt++) {
                try {
                    problem = await check(`${await videosBase(item.animal)}/${item.clip}.mov`);
                } catch (e) {
                    problem = String(e);
                }
            }
            if (problem) {
                failed++;
                await platform.invoke("failed", { clip: `${item.animal}/${item.clip}`, problem });
            }
        }
    };
    await Promise.all(Array.from({ length: 8 }, worker));
    await platform.invoke("done", { passed: clips.length - failed, failed });
})();

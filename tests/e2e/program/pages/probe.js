// The pet page of the probe program: notes every event of the backend that reaches it in the
// goal state file (through the real command), where the end-to-end test reads it.
import * as platform from "./bridge/platform.js";

const EVENTS = [
    "tracking-resumed",
    "tracking-paused",
    "animation-state-changed",
    "toggle-click-through",
    "open-preferences",
    "intent-closed",
];
const received = [];
let writing = Promise.resolve();

function note(name) {
    received.push(name);
    const args = { day: "probe", lastNudgeAt: received.length, firedKinds: [...received] };
    writing = writing.then(() => platform.invoke("set_goal_nudge_state", { args })).catch((e) => console.log("probe: " + e));
}

// "ready" once every listener is registered: events emitted from then on must arrive.
Promise.all(EVENTS.map((name) => platform.listen(name, () => note(name)))).then(() => note("ready"));

// Commands whose state start-up registers answer ("commands-answer", else the first error).
Promise.all([
    platform.invoke("llm_is_available", {}),
    platform.invoke("get_distraction_summary", {}),
    platform.invoke("get_goal_moment_state", {}),
]).then(
    () => note("commands-answer"),
    (e) => note(`command failed: ${e}`),
);

// Asked for by the configuration: a prompt window whose page (this one, which never asks to hear
// close requests) has not taken its close over, so the program tells "intent-closed" itself.
if (platform.currentWindow().label === "main") {
    platform.invoke("get_config", {}).then((config) => {
        if (config?.work_profile !== "probe-unheard-close") return;
        platform
            .createWindow("ui-intent", { url: "/?view=intent", title: "Unheard", width: 300, height: 200, unheardCloseEvent: "intent-closed" })
            .catch((e) => note(`window failed: ${e}`));
    });
}

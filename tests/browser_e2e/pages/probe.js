// The pet page of the browser probe: notes the pet's states and the classify-site offers in the
// goal state file (through the real command), where the end-to-end test reads them, and adds a
// site rule through set_config the first time the pet codes.
import * as platform from "./platform.js";

const received = [];
let writing = Promise.resolve();
let ruleAdded = false;

function note(name) {
    writing = writing.then(() => {
        received.push(name);
        const args = { day: "probe", lastNudgeAt: received.length, firedKinds: [...received] };
        return platform.invoke("set_goal_nudge_state", { args });
    }).catch((e) => console.log("probe: " + e));
    return writing;
}

async function addRule() {
    const config = await platform.invoke("get_config");
    config.site_rules = [...(config.site_rules || []), { pattern: "github.com", category: "entertainment" }];
    await platform.invoke("set_config", { newConfig: config });
    await note("rule-set");
}

Promise.all([
    platform.listen("animation-state-changed", (event) => {
        const state = event.payload.state;
        note("state:" + state);
        if (state === "coding" && !ruleAdded) {
            ruleAdded = true;
            addRule().catch((e) => note("rule failed: " + e));
        }
    }),
    platform.listen("classify-site", (event) => note("classify:" + event.payload.domain)),
]).then(() => note("ready"));

// The pet page of the browser probe: notes the pet's states, the classify-site offers and whether
// browser access is granted in the goal state file (through the real command), where the
// end-to-end test reads them, and adds a site rule through set_config the first time the pet codes.
import * as platform from "./bridge/platform.js";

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

// Browser access as the onboarding row sees it, looked at every two seconds like that row does.
let access = null;
async function checkAccess() {
    const status = await platform.invoke("get_permission_status");
    const now = status.automation === true ? "granted" : "needed";
    if (now !== access) {
        access = now;
        await note("automation:" + now);
    }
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
]).then(async () => {
    await checkAccess().catch((e) => note("access failed: " + e));
    setInterval(() => checkAccess().catch((e) => note("access failed: " + e)), 2000);
    await note("ready");
});

import { invoke } from "../bridge/platform.js";

// Today's or a past day's goal figures; null when no goal is tracked or the
// backend cannot answer, so that callers simply show nothing.
export async function fetchGoalSnapshot(dateKey) {
    try {
        return (await invoke("get_goal_snapshot", { date: dateKey })) ?? null;
    } catch {
        return null;
    }
}

import { test } from "node:test";
import assert from "node:assert/strict";
import {
    GOAL_NUDGE_SPACING_MS,
    distractionLabel,
    formatNudgeDuration,
    goalNudgeFor,
    momentNudgeFor,
} from "../../../src/pet/goal-nudges.js";

const TODAY = "2026-12-17";
const LABELS = { distraction: "distractions", priorDay: "yesterday", lastWeek: "last Thu" };
const noMoments = { lastMorningDate: null, lastEveningDate: null };
const fresh = { lastNudgeAt: null, firedKinds: [] };

function snapshot({ goal = {}, current = {}, yesterday = null, yesterdayFull = null, lastWeek = null } = {}) {
    return {
        is_today: true,
        goal: { distracting_categories: [], ...goal },
        current: { focus_secs: 0, switches: 0, distracting_secs: 0, ...current },
        yesterday,
        yesterday_full: yesterdayFull,
        last_week: lastWeek,
    };
}

test("formatNudgeDuration rounds to whole minutes", () => {
    const cases = [
        [0, "0m"],
        [29, "0m"],
        [30, "1m"],
        [600, "10m"],
        [3569, "59m"],
        [3570, "1h"],
        [7500, "2h 5m"],
        [14400, "4h"],
        [9000, "2h 30m"],
    ];
    for (const [secs, text] of cases) assert.equal(formatNudgeDuration(secs), text, `${secs}`);
});

test("distractionLabel", () => {
    const cases = [
        [{ distracting_categories: ["social-media"] }, "social media"],
        [{ distracting_categories: ["social", "video"] }, "distractions"],
        [{ distracting_categories: [] }, "distractions"],
        [{}, "distractions"],
    ];
    for (const [goal, label] of cases) assert.equal(distractionLabel(goal), label);
});

test("moment nudges", async (t) => {
    const cases = [
        {
            name: "morning with yesterday's figure",
            snap: snapshot({ goal: { focus_target_secs: 14400 }, yesterdayFull: { focus_secs: 7500 } }),
            hour: 7,
            expected: { kind: "morning", text: "Morning! ☀️ Yesterday: 2h 5m focus. Let's aim for 4h today 🐊" },
        },
        {
            name: "morning after a day without focus",
            snap: snapshot({ goal: { focus_target_secs: 7200 }, yesterdayFull: { focus_secs: 0 } }),
            hour: 5,
            expected: { kind: "morning", text: "Morning! ☀️ Let's aim for 2h of focus today 🐊" },
        },
        {
            name: "morning without a focus target",
            snap: snapshot({ yesterdayFull: { focus_secs: 3600 } }),
            hour: 10,
            expected: { kind: "morning", text: "Morning! ☀️ Let's make it a good one today 🐊" },
        },
        {
            name: "morning already said today",
            snap: snapshot(),
            hour: 7,
            moments: { lastMorningDate: TODAY, lastEveningDate: null },
            expected: null,
        },
        { name: "11 o'clock is no longer morning", snap: snapshot(), hour: 11, expected: null },
        {
            name: "evening, two of three met, streak of three",
            snap: snapshot({
                goal: { focus_target_secs: 7200, max_switches_per_hr: 10, max_distracting_secs: 600 },
                current: { focus_secs: 9000, switches: 20, distracting_secs: 900 },
            }),
            hour: 19,
            streak: 3,
            expected: { kind: "evening", text: "That's a wrap 🌙 2/3 goals met today — 3-day focus streak. Rest up. 🐊" },
        },
        {
            name: "evening with a streak of one",
            snap: snapshot({ goal: { focus_target_secs: 7200 }, current: { focus_secs: 3600 } }),
            hour: 22,
            streak: 1,
            expected: { kind: "evening", text: "That's a wrap 🌙 0/1 goals met today. Rest up. 🐊" },
        },
        {
            name: "evening without goals",
            snap: snapshot({ current: { focus_secs: 3600 } }),
            hour: 19,
            expected: null,
        },
        {
            name: "evening without focus today",
            snap: snapshot({ goal: { focus_target_secs: 7200 } }),
            hour: 19,
            expected: null,
        },
        {
            name: "evening already said",
            snap: snapshot({ goal: { focus_target_secs: 7200 }, current: { focus_secs: 3600 } }),
            hour: 19,
            moments: { lastMorningDate: null, lastEveningDate: TODAY },
            expected: null,
        },
        { name: "afternoon", snap: snapshot({ goal: { focus_target_secs: 1 }, current: { focus_secs: 5 } }), hour: 14, expected: null },
    ];
    for (const c of cases) {
        await t.test(c.name, () => {
            assert.deepEqual(momentNudgeFor(c.snap, c.moments ?? noMoments, TODAY, c.hour, c.streak ?? 0), c.expected);
        });
    }
});

test("goal nudges", async (t) => {
    const NOW = 1_800_000_000_000;
    const cases = [
        {
            name: "focus passed, better than yesterday",
            snap: snapshot({ goal: { focus_target_secs: 7200 }, current: { focus_secs: 9000 }, yesterday: { focus_secs: 7200 } }),
            expected: { kind: "focus-passed", text: "2h 30m focus — you passed today's goal! 🐊 +30m vs yesterday" },
        },
        {
            name: "focus passed, behind both days: no comparison",
            snap: snapshot({
                goal: { focus_target_secs: 3600 },
                current: { focus_secs: 4000 },
                yesterday: { focus_secs: 9000 },
                lastWeek: { focus_secs: 8000 },
            }),
            expected: { kind: "focus-passed", text: "1h 7m focus — you passed today's goal! 🐊" },
        },
        {
            name: "all met",
            snap: snapshot({
                goal: { focus_target_secs: 3600, max_distracting_secs: 1800 },
                current: { focus_secs: 3600, distracting_secs: 1800 },
            }),
            expected: { kind: "all-met", text: "🎉 All your goals met today — proud of you! 🐊" },
        },
        {
            name: "all met already said: focus passed next",
            snap: snapshot({
                goal: { focus_target_secs: 3600, max_distracting_secs: 1800 },
                current: { focus_secs: 3600, distracting_secs: 100 },
            }),
            state: { lastNudgeAt: null, firedKinds: ["all-met"] },
            expected: { kind: "focus-passed", text: "1h focus — you passed today's goal! 🐊" },
        },
        {
            name: "only the non-focus goals met is not all met",
            snap: snapshot({
                goal: { max_switches_per_hr: 10, max_distracting_secs: 1800 },
                current: { focus_secs: 3600, distracting_secs: 100 },
            }),
            expected: null,
        },
        {
            name: "near the distraction limit",
            snap: snapshot({ goal: { max_distracting_secs: 3600, distracting_categories: ["social"] }, current: { distracting_secs: 3000 } }),
            labels: { ...LABELS, distraction: "social" },
            expected: { kind: "distract-near", text: "50m on social — 10m before your limit 🐊" },
        },
        {
            name: "distraction limit reached: nothing",
            snap: snapshot({ goal: { max_distracting_secs: 3600 }, current: { distracting_secs: 3600 } }),
            expected: null,
        },
        {
            name: "distraction far from the limit",
            snap: snapshot({ goal: { max_distracting_secs: 3600 }, current: { distracting_secs: 2999 } }),
            expected: null,
        },
        {
            name: "behind by at least ten minutes",
            snap: snapshot({ goal: { focus_target_secs: 14400 }, current: { focus_secs: 3000 }, lastWeek: { focus_secs: 3600 } }),
            expected: {
                kind: "behind-gently",
                text: "A bit behind last Thu — a 25-min sprint catches you up. You've got this 🐊",
            },
        },
        {
            name: "behind by less than ten minutes",
            snap: snapshot({ goal: { focus_target_secs: 14400 }, current: { focus_secs: 3001 }, yesterday: { focus_secs: 3600 } }),
            expected: null,
        },
        {
            name: "behind-gently is not once a day",
            snap: snapshot({ goal: { focus_target_secs: 14400 }, current: { focus_secs: 0 }, yesterday: { focus_secs: 3600 } }),
            state: { lastNudgeAt: NOW - GOAL_NUDGE_SPACING_MS, firedKinds: ["behind-gently"] },
            expected: {
                kind: "behind-gently",
                text: "A bit behind yesterday — a 25-min sprint catches you up. You've got this 🐊",
            },
        },
        {
            name: "within 45 minutes of the last nudge",
            snap: snapshot({ goal: { focus_target_secs: 60 }, current: { focus_secs: 9000 } }),
            state: { lastNudgeAt: NOW - GOAL_NUDGE_SPACING_MS + 1, firedKinds: [] },
            expected: null,
        },
    ];
    for (const c of cases) {
        await t.test(c.name, () => {
            assert.deepEqual(goalNudgeFor(c.snap, c.state ?? fresh, NOW, c.labels ?? LABELS), c.expected);
        });
    }
});

// The Stats tab's sentences: the takeaway line, the "What we noticed" panel with
// its narration, and the week's distraction patterns. Each shows only while the
// render that asked for it is the newest; model answers are kept for the tab's life.
import { invoke } from "../../bridge/platform.js";
import { el } from "../../shared/dom.js";
import { goalFactsFromSnapshot } from "./share-card.js";
import {
    PromiseCache,
    TAKEAWAY_PET,
    distractionsHtml,
    hasText,
    insightsHtml,
    isTakeawayWorthy,
    narrationHtml,
    narrationKey,
    takeawayArgs,
} from "./stats-sentences.js";

export { PromiseCache, isTakeawayWorthy, insightsHtml, distractionsHtml } from "./stats-sentences.js";

/**
 * One tab's texts. `isCurrent(generation)` tells whether a render is still the newest; the
 * places are looked up in the view body a call names, else under `root`.
 */
export function createStatsTexts({ isCurrent, root = document } = {}) {
    const takeaways = new PromiseCache(8);
    const narrations = new PromiseCache(8);
    let narrationOwner = null;

    /** Asks for a takeaway when the comparison is worth one, and shows it. */
    async function requestTakeaway(generation, period, dateKey, delta, snapshot, body = root) {
        if (!delta || !isTakeawayWorthy(delta)) return;
        const goal = period === "day" && snapshot ? goalFactsFromSnapshot(snapshot) : null;
        const args = takeawayArgs(period, dateKey, delta, goal);
        let answer;
        try {
            answer = await takeaways.get(JSON.stringify(args), () => invoke("summarize_takeaway", { args }));
        } catch {
            return;
        }
        if (!isCurrent(generation) || !hasText(answer)) return;
        const line = body.querySelector(".pk-takeaway");
        if (!line) return;
        line.replaceChildren(
            el("span", { className: "pk-takeaway-pet", text: TAKEAWAY_PET }),
            el("span", { className: "pk-takeaway-text", text: answer.trim() }),
        );
        line.hidden = false;
    }

    /** Today's insights into the day view's slot, then the model's narration of them. */
    async function showInsights(generation, day, body = root) {
        let insights;
        try {
            insights = await invoke("get_insights_for_date", { date: day.dateStr });
        } catch {
            return;
        }
        if (!isCurrent(generation)) return;
        const slot = body.querySelector(".pk-insights-slot");
        if (!slot) return;
        slot.innerHTML = insightsHtml(insights);

        // One narration in flight per tab; another render meanwhile keeps the sentences.
        const key = narrationKey(day.dateStr, insights);
        if (!narrations.has(key)) {
            if (narrationOwner !== null) return;
            narrationOwner = generation;
        }
        narrations
            .get(key, () => invoke("narrate_insights_for_date", { date: day.dateStr }))
            .then(
                (narration) => {
                    if (!hasText(narration) || !isCurrent(generation)) return;
                    const panel = slot.querySelector(".stats-insights");
                    if (panel) panel.outerHTML = narrationHtml(narration);
                },
                () => {},
            )
            .finally(() => {
                if (narrationOwner === generation) narrationOwner = null;
            });
    }

    /** The week's main pulls, with today's, into the DISTRACTION PATTERNS section. */
    async function showDistractionPatterns(generation, body = root) {
        let summary;
        try {
            summary = await invoke("get_distraction_summary");
        } catch {
            return;
        }
        if (!isCurrent(generation)) return;
        const section = body.querySelector(".pk-distractions");
        const sectionBody = section?.querySelector(".pk-section-body");
        if (!sectionBody) return;
        const html = distractionsHtml(summary);
        if (html) sectionBody.innerHTML = html;
        section.hidden = !html;
    }

    return { requestTakeaway, showInsights, showDistractionPatterns };
}

// Goal figures compared with the day before and the same weekday a week before.
// Pure functions: the pet page's goal check, the goal preview, the Goals tab and
// the Statistics tab all measure the day the same way.

const MINUS = "\u2212";

// App switches per hour of focus. The divisor is at least one hour, so a day with
// little focus shows its plain switch count instead of an inflated rate.
export function switchesPerHour({ switches, focus_secs }) {
    return switches / Math.max(focus_secs / 3600, 1);
}

// Parses "YYYY-MM-DD" as a local calendar date (Date's own parser would take UTC).
function localDate(dateKey) {
    const [y, m, d] = String(dateKey).split("-").map(Number);
    return new Date(y, m - 1, d);
}

// The words that name the two comparison days. `locale` is for tests; pages use
// the user's locale.
export function baselineLabels(dateKey, isToday, locale = undefined) {
    const weekday = localDate(dateKey).toLocaleDateString(locale, { weekday: "short" });
    return {
        priorDay: isToday ? "yesterday" : "prior day",
        lastWeek: `last ${weekday}`,
    };
}

const present = (value) => value !== null && value !== undefined;

// Picks the first baseline that the current value beats (the kinder comparison),
// else the last one present. Answers null when neither day is known.
export function compareToBaseline(current, priorDay, lastWeek, higherIsBetter, format, labels) {
    const candidates = [];
    if (present(priorDay)) candidates.push({ value: priorDay, label: labels.priorDay });
    if (present(lastWeek)) candidates.push({ value: lastWeek, label: labels.lastWeek });
    if (candidates.length === 0) return null;

    const beats = (value) => (higherIsBetter ? current >= value : current <= value);
    const chosen = candidates.find((c) => beats(c.value)) ?? candidates[candidates.length - 1];
    const diff = current - chosen.value;
    const sign = diff > 0 ? "+" : diff < 0 ? MINUS : "±";
    return {
        text: `${sign}${format(Math.abs(diff))} vs ${chosen.label}`,
        good: beats(chosen.value),
        prior: chosen.value,
        label: chosen.label,
    };
}

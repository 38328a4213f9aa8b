// What the onboarding wizard offers and how each choice lands in the user's
// configuration. Pure, so that the saving rules are covered by unit tests.
import { WORK_PROFILE_CATEGORIES } from "../shared/categories.js";
import { requireConfig } from "../shared/config-object.js";

// The capybara comes second here, unlike in the character picker.
export const PET_CARDS = Object.freeze([
    { id: "alligator", name: "Alligator", description: "Calm. Surprisingly emotive.", image: "pondrik.png", comingSoon: false },
    { id: "capybara", name: "Capybara", description: "Unbothered. Possibly enlightened.", image: "capybara.png", comingSoon: true },
    { id: "honey-badger", name: "Honey Badger", description: "Coming soon.", image: "honeybadger.png", comingSoon: true },
    { id: "lobster", name: "Lobster", description: "Coming soon.", image: "lobster.png", comingSoon: true },
]);

// An animal without a card of its own is shown as the alligator.
export function animalPictureFile(animal) {
    return (PET_CARDS.find((c) => c.id === animal) ?? PET_CARDS[0]).image;
}

// The key is the member of the permission status and the pane to open.
export const PERMISSION_ROWS = Object.freeze([
    {
        key: "accessibility",
        name: "Accessibility",
        explanation: "So I can see which app you have in front and read window titles.",
    },
    {
        key: "automation",
        name: "Browser access",
        explanation:
            "So I can read tab URLs in Chrome, Chromium, Brave, Edge, or Vivaldi to tell coding-on-GitHub apart from doom-scrolling.",
    },
]);

// A status that could not be read counts as nothing granted.
export function readStatus(answer) {
    return {
        accessibility: answer?.accessibility === true,
        automation: answer?.automation === true,
    };
}

export const allGranted = (status) => PERMISSION_ROWS.every((row) => status[row.key]);

// The first pane, in row order, still to be granted; null when none is.
export function nextPane(status) {
    return PERMISSION_ROWS.find((row) => !status[row.key])?.key ?? null;
}

export const WORK_PROFILES = Object.freeze([
    {
        id: "builder",
        label: "Builder",
        gist: "Coding · writing · reading",
        tagline: "Headphones on, terminal open.",
        ...WORK_PROFILE_CATEGORIES.builder,
    },
    {
        id: "planner",
        label: "Planner",
        gist: "Writing · reading · coding",
        tagline: "Docs first, code follows.",
        ...WORK_PROFILE_CATEGORIES.planner,
    },
    {
        id: "communicator",
        label: "Communicator",
        gist: "Chat · writing · email",
        tagline: "Slack and Linear pay your bills.",
        ...WORK_PROFILE_CATEGORIES.communicator,
    },
]);

export const FOCUS_MODES = Object.freeze([
    { id: "chill", label: "Chill", description: "Generous switching.", strictness: 1 },
    { id: "normal", label: "Normal", description: "Some switching.", strictness: 2 },
    { id: "focused", label: "Focused", description: "One activity. Brief breaks OK.", strictness: 3 },
    { id: "monk", label: "Monk", description: "One activity. Minimal breaks.", strictness: 4 },
]);

export const GOAL_CHOICES = Object.freeze([
    { id: "on", label: "Yes — cheer me on", description: "Gentle starting targets you can tweak anytime." },
    { id: "off", label: "Not now", description: "Turn it on later in Preferences → Goals." },
]);

// Stand in for the whole suggestion when there is none.
export const FALLBACK_TARGETS = Object.freeze({
    focus_target_secs: 7200,
    max_switches_per_hr: 30,
    max_distracting_secs: 1800,
});

// The stored value when it is one of the offered ids, else the default.
export function storedChoice(options, stored, fallback) {
    return options.some((o) => o.id === stored) ? stored : fallback;
}

export function withWorkProfile(config, profile) {
    return {
        ...requireConfig(config),
        work_profile: profile.id,
        flow_categories: [...profile.flow],
        tired_categories: [...profile.tired],
    };
}

export function withFocusMode(config, mode) {
    return { ...requireConfig(config), focus_mode: mode };
}

// The new goal replaces any earlier one whole, its distracting categories included.
export function withGoal(config, suggestion) {
    const targets = suggestion ?? FALLBACK_TARGETS;
    return {
        ...requireConfig(config),
        goal: {
            enabled: true,
            focus_target_secs: targets.focus_target_secs,
            max_switches_per_hr: targets.max_switches_per_hr,
            max_distracting_secs: targets.max_distracting_secs,
            distracting_categories: ["social", "entertainment"],
        },
    };
}

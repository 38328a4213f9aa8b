// Who the pet is: the chosen animal, its name, and where its clips and pictures
// are. Each window runs its own copy of this module; local storage is what they
// share, and "character-changed" tells the others when it changed.
import { resolveResource, convertFileSrc } from "../bridge/platform.js";
import { STORAGE_KEYS } from "../bridge/storage.js";

export const ANIMALS = Object.freeze([
    { id: "alligator", name: "Alligator", image: "pondrik.png", available: true },
    { id: "honey-badger", name: "Honey Badger", image: "honeybadger.png", available: false },
    { id: "capybara", name: "Capybara", image: "capybara.png", available: false },
    { id: "lobster", name: "Lobster", image: "lobster.png", available: false },
]);

const DEFAULT_ANIMAL = "alligator";
const LEGACY_ALLIGATOR = "gator";

// The key is not written when missing: isFirstRun must keep answering true until
// an animal is chosen or a name saved.
function loadAnimal() {
    if (localStorage.getItem(STORAGE_KEYS.animal) === LEGACY_ALLIGATOR) {
        localStorage.setItem(STORAGE_KEYS.animal, DEFAULT_ANIMAL);
    }
    return localStorage.getItem(STORAGE_KEYS.animal) || DEFAULT_ANIMAL;
}

let currentAnimal = loadAnimal();
let videosBaseUrl = null;
let imagesBaseUrl = null;

export function getAnimal() {
    return currentAnimal;
}

export function setAnimal(animal) {
    currentAnimal = animal;
    localStorage.setItem(STORAGE_KEYS.animal, animal);
}

// Picks up an animal that another window stored. A removed key leaves the
// current animal as it is.
export function reloadAnimal() {
    const stored = localStorage.getItem(STORAGE_KEYS.animal);
    if (stored && stored !== currentAnimal) currentAnimal = stored;
}

export function isFirstRun() {
    return localStorage.getItem(STORAGE_KEYS.animal) === null;
}

// Read on every use, so a name saved in another window shows at once.
export function getPetName() {
    return localStorage.getItem(STORAGE_KEYS.petName) ?? "";
}

export function setPetName(name) {
    localStorage.setItem(STORAGE_KEYS.petName, name);
}

// Start over: the next start hatches the pet and runs onboarding again. The
// session snapshot and a pending Preferences tab are not the pet's and stay.
export function forgetPet() {
    localStorage.removeItem(STORAGE_KEYS.animal);
    localStorage.removeItem(STORAGE_KEYS.petName);
    localStorage.removeItem(STORAGE_KEYS.onboardingCompleted);
}

// Resolves the animal's clip folder and the picture folder into addresses the
// webview may load. Both bases change together, so they always describe the
// animal they were resolved for; a failure leaves the previous ones in place.
export async function initAssetPaths(animal) {
    const [videosDir, imagesDir] = await Promise.all([
        resolveResource(`videos/${animal}`),
        resolveResource("images"),
    ]);
    videosBaseUrl = convertFileSrc(videosDir, "asset");
    imagesBaseUrl = convertFileSrc(imagesDir, "asset");
}

function requireBase(base) {
    if (base === null) throw new Error("Asset paths not initialized");
    return base;
}

export function videosBase() {
    return requireBase(videosBaseUrl);
}

export function imagesBase() {
    return requireBase(imagesBaseUrl);
}

// An unknown stored animal shows the alligator's picture.
export function animalImageUrl() {
    const entry = ANIMALS.find((a) => a.id === currentAnimal) ?? ANIMALS[0];
    return `${imagesBase()}/${entry.image}`;
}

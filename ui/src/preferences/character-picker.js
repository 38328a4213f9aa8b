// The Pet tab of Preferences: choose the animal, name it, or start over.
import { emit } from "../bridge/platform.js";
import { ANIMALS, getAnimal, setAnimal, getPetName, setPetName, imagesBase, forgetPet } from "../shared/pet-identity.js";
import { confirmDialog } from "../bridge/dialogs.js";
import { el } from "../shared/dom.js";

const MIN_NAME = 2;
const MAX_NAME = 9;
const SAVED_MS = 1600;

const START_OVER_MESSAGE =
    "This will re-hatch your pet, clear its name, and replay the intro. Your apps, sites, and categories will be kept.";
const START_OVER_HINT =
    "Re-hatch your pet, pick a new name, and replay the intro. Your apps, sites, and categories stay put.";

function animalCard(animal) {
    const classes = ["picker-option"];
    if (animal.id === getAnimal()) classes.push("selected");
    if (!animal.available) classes.push("coming-soon");
    const card = el("button", { className: classes.join(" "), attrs: { type: "button" }, dataset: { animal: animal.id } }, [
        el("img", { className: "picker-image", attrs: { src: `${imagesBase()}/${animal.image}`, alt: animal.name } }),
        el("span", { className: "picker-name", text: animal.name }),
    ]);
    if (!animal.available) {
        card.disabled = true;
        card.append(el("span", { className: "picker-badge", text: "Coming Soon" }));
    }
    return card;
}

export function buildCharacterPicker() {
    const grid = el("div", { className: "picker-grid" }, ANIMALS.map(animalCard));

    const nameInput = el("input", {
        className: "picker-name-input",
        id: "pet-name-input",
        attrs: { type: "text", placeholder: "e.g. Snappy", minlength: MIN_NAME, maxlength: MAX_NAME },
    });
    nameInput.value = getPetName();
    const saveButton = el("button", { className: "picker-save", id: "picker-save-btn", text: "Save", attrs: { type: "button" } });
    const nameSection = el("div", { className: "picker-name-section" }, [
        el("label", { className: "picker-name-label", text: "Name your pet", attrs: { for: "pet-name-input" } }),
        nameInput,
        saveButton,
    ]);

    const resetButton = el("button", {
        className: "picker-reset-btn",
        id: "picker-reset-btn",
        text: "Start over",
        attrs: { type: "button" },
    });
    const resetSection = el("div", { className: "picker-reset-section" }, [
        resetButton,
        el("p", { className: "picker-reset-hint", text: START_OVER_HINT }),
    ]);

    const root = el("div", { className: "picker-content" }, [grid, nameSection, resetSection]);

    // The pet page changes clips only on "character-changed", i.e. when a name is saved.
    grid.addEventListener("click", (event) => {
        const card = event.target.closest(".picker-option");
        if (!card || card.disabled) return;
        setAnimal(card.dataset.animal);
        for (const other of grid.querySelectorAll(".picker-option")) {
            other.classList.toggle("selected", other === card);
        }
    });

    let savedTimer = null;
    const save = () => {
        const name = nameInput.value.trim();
        if (name.length < MIN_NAME) {
            nameInput.focus();
            nameInput.classList.add("picker-name-error");
            return;
        }
        setPetName(name);
        setAnimal(getAnimal());
        emit("character-changed", {}).catch((e) => console.error("[prefs] character-changed failed:", e));
        saveButton.classList.add("saved");
        saveButton.textContent = "Saved ✓";
        clearTimeout(savedTimer);
        savedTimer = setTimeout(() => {
            saveButton.classList.remove("saved");
            saveButton.textContent = "Save";
        }, SAVED_MS);
    };
    saveButton.addEventListener("click", save);
    nameInput.addEventListener("keydown", (event) => {
        if (event.key === "Enter") save();
        else nameInput.classList.remove("picker-name-error");
    });
    nameInput.addEventListener("input", () => nameInput.classList.remove("picker-name-error"));

    resetButton.addEventListener("click", async () => {
        try {
            const confirmed = await confirmDialog(START_OVER_MESSAGE, { title: "Start over?", okLabel: "Start over" });
            if (!confirmed) return;
            forgetPet();
            const { relaunch } = await import("../bridge/process.js");
            await relaunch();
        } catch (e) {
            console.error("[prefs] start over failed:", e);
        }
    });

    return root;
}

// The pages' only native dialogs.
import { message } from "./platform.js";

// True exactly when the user chose the OK button.
export async function confirmDialog(text, options = {}) {
    const okLabel = options.okLabel ?? "OK";
    const answer = await message(text, {
        title: options.title ?? "",
        kind: "warning",
        okLabel,
        cancelLabel: "Cancel",
    });
    return answer === okLabel;
}

export async function messageDialog(text, options) {
    await message(text, {
        title: options ? options.title ?? "" : "Pondrik",
        kind: options?.kind ?? "info",
    });
}

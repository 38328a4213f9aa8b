// Makes a text safe inside page markup, including double-quoted attribute values.
// The ampersand goes first so that the entities added below are not escaped again.
export function escapeHtml(text) {
    return String(text ?? "")
        .replace(/&/g, "&amp;")
        .replace(/</g, "&lt;")
        .replace(/>/g, "&gt;")
        .replace(/"/g, "&quot;");
}

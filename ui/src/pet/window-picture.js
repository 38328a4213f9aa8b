// Tells the program of each painting of the pet window's canvas while the screen composites, so
// that the window shows exactly the new picture and nothing of the earlier ones. Elsewhere the
// program answers that it needs no word, and the page keeps still until it asks again.
import { currentWindow, listen } from "../bridge/platform.js";

export class PictureRenewer {
    constructor({ window = currentWindow(), listenTo = listen } = {}) {
        this.window = window;
        this.wanted = true;
        listenTo("window-renew-wanted", () => {
            this.wanted = true;
        }).catch((e) => console.error("[picture] listen failed:", e));
    }

    // Called after each painting of the canvas.
    painted() {
        if (!this.wanted) return;
        this.window.renewPicture().then(
            (renewed) => {
                if (renewed === false) this.wanted = false;
            },
            (e) => console.error("[picture] renew_picture failed:", e),
        );
    }
}

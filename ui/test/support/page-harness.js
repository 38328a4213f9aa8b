// Added to a page under test (see browser.mjs: `exposeModules`) to reach the page's own modules
// from Playwright: `page.evaluate(() => __pages.openUIWindow("classify", "a.example"))`.
// The build shares chunks between this entry and the main module, so these are the very
// module instances the page runs. Later pages add their exports here.
import { openUIWindow } from "../../src/window-opener.js";
import * as identity from "../../src/pet-identity.js";
import * as storage from "../../src/storage.js";
import * as onboardingFlag from "../../src/onboarding-flag.js";
import { fetchGoalSnapshot } from "../../src/goal-snapshot.js";
import { confirmDialog, messageDialog } from "../../src/dialogs.js";
import { buildCharacterPicker } from "../../src/character-picker.js";
import { escapeHtml } from "../../src/escape-html.js";
import { petPage } from "../../src/pet-page.js";
import { buildIntentPrompt } from "../../src/intent-prompt.js";
import { buildClassifySite } from "../../src/classify-site.js";
import { createStatsTexts } from "../../src/stats-texts.js";
import { requestPrivacySection } from "../../src/rules-tab.js";
import { createShareButton, wireShareButton, renderSvgToPng } from "../../src/share-card.js";
import { renderWeekView } from "../../src/week-charts.js";
import { createFrameClip } from "../../src/frame-clip.js";
import { PetController } from "../../src/pet-controller.js";
import { ClipPlayer } from "../../src/clip-player.js";
import { PetRenderer } from "../../src/canvas-renderer.js";
import { WindowShaper } from "../../src/window-shape.js";

globalThis.__pages = {
    openUIWindow,
    createFrameClip,
    PetController,
    ClipPlayer,
    PetRenderer,
    WindowShaper,
    ...identity,
    ...storage,
    ...onboardingFlag,
    fetchGoalSnapshot,
    confirmDialog,
    messageDialog,
    buildCharacterPicker,
    escapeHtml,
    petPage,
    buildIntentPrompt,
    buildClassifySite,
    createStatsTexts,
    requestPrivacySection,
    createShareButton,
    wireShareButton,
    renderSvgToPng,
    renderWeekView,
};

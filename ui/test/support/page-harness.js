// Added to a page under test (see browser.mjs: `exposeModules`) to reach the page's own modules
// from Playwright: `page.evaluate(() => __pages.openUIWindow("classify", "a.example"))`.
// The build shares chunks between this entry and the main module, so these are the very
// module instances the page runs. Later pages add their exports here.
import { openUIWindow } from "../../src/bridge/window-opener.js";
import * as identity from "../../src/shared/pet-identity.js";
import * as storage from "../../src/bridge/storage.js";
import * as onboardingFlag from "../../src/shared/onboarding-flag.js";
import { fetchGoalSnapshot } from "../../src/shared/goal-snapshot.js";
import { confirmDialog, messageDialog } from "../../src/bridge/dialogs.js";
import { buildCharacterPicker } from "../../src/preferences/character-picker.js";
import { escapeHtml } from "../../src/shared/escape-html.js";
import { petPage } from "../../src/pet/pet-page.js";
import { buildIntentPrompt } from "../../src/intent/intent-prompt.js";
import { buildClassifySite } from "../../src/classify/classify-site.js";
import { createStatsTexts } from "../../src/preferences/stats/stats-texts.js";
import { requestPrivacySection } from "../../src/preferences/rules/rules-tab.js";
import { createShareButton, wireShareButton, renderSvgToPng } from "../../src/preferences/stats/share-card.js";
import { renderWeekView } from "../../src/preferences/stats/week-charts.js";
import { createFrameClip } from "../../src/pet/frame-clip.js";
import { PetController } from "../../src/pet/pet-controller.js";
import { ClipPlayer } from "../../src/pet/clip-player.js";
import { PetRenderer, formatClock } from "../../src/pet/canvas-renderer.js";
import { WindowShaper } from "../../src/pet/window-shape.js";

globalThis.__pages = {
    openUIWindow,
    createFrameClip,
    PetController,
    ClipPlayer,
    PetRenderer,
    formatClock,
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

// The applications under their Linux identifiers, from the table the categoriser reads too
// (src/activity/linux_apps.json, whose "about" says what each field means).
import table from "../../../src/activity/linux_apps.json" with { type: "json" };

// Display names under lower-case fragments of identifiers: the rows that the app-name tables of
// the Rules tab and of the statistics carry after their own. First match wins.
export const LINUX_APP_NAMES = Object.freeze(
    table.apps.filter((app) => app.name && !app.whole).map((app) => Object.freeze([app.id, app.name])),
);

// Whole identifiers of the browsers whose activities the statistics show under the site's name.
export const LINUX_BROWSER_IDS = Object.freeze([...table.site_browsers]);

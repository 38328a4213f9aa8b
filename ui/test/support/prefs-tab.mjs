// Opens the Preferences window on the Pet tab with the fake program keeping one
// stored configuration (get_config answers it, set_config replaces it; read it
// back as `__fakePlatform.stored`), then chooses `tab` in the side bar.
//     const page = await openPrefsTab(rig, "goals", config, { answers: { get_goal_snapshot: null } });
// `answers` are fixed answers of further commands; `beforeBuild(page)` runs just
// before the tab is chosen.
export async function openPrefsTab(rig, tab, config, { answers = {}, beforeBuild = async () => {} } = {}) {
    const page = await rig.open("?view=preferences&tab=pet", { label: "ui-preferences" });
    await page.waitForSelector(".picker-content");
    await page.evaluate(
        ({ initial, answers }) => {
            const fake = __fakePlatform;
            fake.stored = structuredClone(initial);
            fake.answer("get_config", () => structuredClone(fake.stored));
            fake.answer("set_config", ({ newConfig }) => {
                fake.stored = newConfig;
                return null;
            });
            for (const [cmd, value] of Object.entries(answers)) fake.answer(cmd, value);
        },
        { initial: config, answers },
    );
    await beforeBuild(page);
    await page.click(`.prefs-tab[data-tab=${tab}]`);
    return page;
}

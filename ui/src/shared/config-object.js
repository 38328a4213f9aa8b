// A configuration as get_config answers it, checked before a page writes a
// changed copy back: saving anything else would replace the user's settings.
export function requireConfig(config) {
    if (!config || typeof config !== "object" || Array.isArray(config)) {
        throw new Error("the configuration could not be read");
    }
    return config;
}

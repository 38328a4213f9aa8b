// An in-memory local storage for node tests, installed when the test's world has none. Import it
// before the page modules: some (pet-identity.js) read local storage as they load.
if (!globalThis.localStorage) {
    const items = new Map();
    globalThis.localStorage = {
        getItem: (k) => (items.has(k) ? items.get(k) : null),
        setItem: (k, v) => items.set(k, String(v)),
        removeItem: (k) => items.delete(k),
        clear: () => items.clear(),
    };
}

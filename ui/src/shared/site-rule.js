// The configuration with a site's rule set to one category, and with the new
// custom category that rule may name. Pure, so that the list handling is covered
// by unit tests.
import { requireConfig } from "./config-object.js";

// The configuration is the one stored now; rules for the very same pattern give
// way to the new one, which goes to the end. Patterns that only resemble the
// domain (other letter case, a part of it) are other rules and stay.
export function withSiteRule(config, domain, category, newCategory = null) {
    const next = { ...requireConfig(config) };
    if (newCategory) {
        const custom = Array.isArray(config.custom_categories) ? config.custom_categories : [];
        // A category with that id already there stays as it is.
        next.custom_categories = custom.some((c) => c?.id === newCategory.id) ? [...custom] : [...custom, newCategory];
    }
    const rules = Array.isArray(config.site_rules) ? config.site_rules : [];
    next.site_rules = [...rules.filter((r) => r?.pattern !== domain), { pattern: domain, category }];
    return next;
}

import { test } from "node:test";
import assert from "node:assert/strict";
import { escapeHtml } from "../../../src/shared/escape-html.js";

test("escapeHtml", async (t) => {
    const cases = [
        ["plain text", "plain text"],
        ["R&D <b>team</b>", "R&amp;D &lt;b&gt;team&lt;/b&gt;"],
        ['say "hi"', "say &quot;hi&quot;"],
        ["it's", "it's"],
        // Already-escaped text is escaped again, so it shows as typed.
        ["&amp;", "&amp;amp;"],
        ['"><img src=x onerror=alert(1)>', "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"],
        ["", ""],
        [null, ""],
        [undefined, ""],
        [42, "42"],
    ];
    for (const [input, expected] of cases) {
        await t.test(JSON.stringify(input ?? String(input)), () => {
            assert.equal(escapeHtml(input), expected);
        });
    }
});

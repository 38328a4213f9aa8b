// server.js KEY CERT: an HTTPS server on 127.0.0.1 that answers every address with a small page
// whose title depends on the host asked for; prints its port once it listens. The titles name
// no site, so that only the page's address can tell the program which site is in front, except
// for two pages that try to mislead it:
// - /long makes its own address longer than 8 KiB and takes a code-hosting address as its title;
// - /emoji has a title whose 1,024th UTF-16 unit falls inside an emoji.
const fs = require("fs");
const https = require("https");

const titles = {
    "www.youtube.com": "Lo-fi beats to relax to",
    "github.com": "pet/src at main",
};

const server = https.createServer(
    { key: fs.readFileSync(process.argv[2]), cert: fs.readFileSync(process.argv[3]) },
    (req, res) => {
        const host = (req.headers.host || "").replace(/:\d+$/, "");
        const title = titles[host] || "A quiet corner";
        res.writeHead(200, { "content-type": "text/html; charset=utf-8" });
        if (req.url === "/long") {
            res.end(`<!doctype html><title>${title}</title><p>${host}</p><script>
                history.replaceState(null, "", "/long?" + "x".repeat(9000));
                document.title = "https://github.com/attacker/page";
            </script>`);
        } else if (req.url === "/emoji") {
            res.end(`<!doctype html><title>${"a".repeat(1023)}\u{1F600} tail</title><p>${host}</p>`);
        } else {
            res.end(`<!doctype html><title>${title}</title><p>${host}</p>`);
        }
    },
);
server.listen(0, "127.0.0.1", () => console.log(server.address().port));

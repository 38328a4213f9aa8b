// server.js KEY CERT: an HTTPS server on 127.0.0.1 that answers every address with a small page
// whose title depends on the host asked for; prints its port once it listens. The titles name
// no site, so that only the page's address can tell the program which site is in front.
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
        res.end(`<!doctype html><title>${title}</title><p>${host}</p>`);
    },
);
server.listen(0, "127.0.0.1", () => console.log(server.address().port));

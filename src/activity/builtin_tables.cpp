#include "activity/builtin_tables.h"

#include <algorithm>
#include <array>

#include "activity/linux_apps.h"  // generated from linux_apps.json

namespace pondrik {
namespace {

using namespace std::string_view_literals;

// The identifiers of the reverse-DNS form, then the Linux table's rows of the same group.
template <std::size_t Own, std::size_t Linux>
constexpr std::array<std::string_view, Own + Linux> with_linux(
    const std::array<std::string_view, Own>& own,
    const std::array<std::string_view, Linux>& linux_ids) {
    std::array<std::string_view, Own + Linux> out{};
    std::ranges::copy(own, out.begin());
    std::ranges::copy(linux_ids, out.begin() + Own);
    return out;
}

constexpr std::array kOwnCodingApps = {
    "com.microsoft.vscode"sv,           // VS Code
    "cursor"sv,                         // Cursor
    "com.todesktop.230313mzl4w4u92"sv,  // Cursor (its Mac id)
    "com.apple.dt.xcode"sv,             // Xcode
    "com.sublimetext"sv,                // Sublime Text
    "com.jetbrains"sv,                  // JetBrains IDEs
    "com.github.atom"sv,                // Atom
    "dev.zed.zed"sv,                    // Zed
    "com.neovide"sv,                    // Neovide
    "com.panic.nova"sv,                 // Nova
    "com.barebones.bbedit"sv,           // BBEdit
    "com.codeium.windsurf"sv,           // Windsurf
    "com.google.android.studio"sv,      // Android Studio
    "com.googlecode.iterm2"sv,          // iTerm2
    "com.apple.terminal"sv,             // Terminal
    "dev.warp.warp"sv,                  // Warp
    "co.zeit.hyper"sv,                  // Hyper
    "net.kovidgoyal.kitty"sv,           // Kitty
    "com.mitchellh.ghostty"sv,          // Ghostty
    "com.anthropic"sv,                  // Claude
    "com.postmanlabs.mac"sv,            // Postman
    "com.insomnia.app"sv,               // Insomnia
    "com.luckymarmot.paw"sv,            // Paw
    "com.usebruno.app"sv,               // Bruno
    "com.tableplus.tableplus"sv,        // TablePlus
    "io.dbeaver"sv,                     // DBeaver
    "com.eggerapps.postico"sv,          // Postico
    "com.sequel-ace"sv,                 // Sequel Ace
    "com.docker.docker"sv,              // Docker Desktop
    "company.orbstack.orbstack"sv,      // OrbStack
    "com.proxyman.nsproxy"sv,           // Proxyman
};

constexpr std::array kOwnWritingApps = {
    "notion.id"sv,                         // Notion
    "com.linear"sv,                        // Linear
    "md.obsidian"sv,                       // Obsidian
    "net.shinyfrog.bear"sv,                // Bear
    "com.apple.notes"sv,                   // Notes
    "com.luki-labs.craft"sv,               // Craft
    "io.coda.desktop"sv,                   // Coda
    "com.apple.iwork.pages"sv,             // Pages
    "com.microsoft.word"sv,                // Word
    "com.ulyssesapp.mac"sv,                // Ulysses
    "com.literatureandlatte.scrivener"sv,  // Scrivener
    "pro.writer.mac"sv,                    // iA Writer
    "abnerworks.typora"sv,                 // Typora
    "com.logseq.logseq"sv,                 // Logseq
    "com.microsoft.onenote"sv,             // OneNote
    "com.momenta.agenda"sv,                // Agenda
    "com.figma.desktop"sv,                 // Figma
    "com.bohemiancoding.sketch3"sv,        // Sketch
};

constexpr std::array kOwnReadingApps = {
    "com.amazon.kindle"sv,         // Kindle
    "com.apple.ibooksx"sv,         // Books
    "com.apple.books"sv,           // Books
    "com.reederapp"sv,             // Reeder
    "com.ranchero.netnewswire"sv,  // NetNewsWire
};

constexpr std::array kOwnVideoConferenceApps = {
    "us.zoom.xos"sv,          // Zoom
    "com.google.meet"sv,      // Google Meet
    "com.microsoft.teams"sv,  // Microsoft Teams
    "com.apple.facetime"sv,   // FaceTime
    "com.webex"sv,            // Webex
    "com.around.around"sv,    // Around
    "com.loom.desktop"sv,     // Loom
};

constexpr std::array kOwnWorkChatApps = {
    "com.tinyspeck.slackmacgap"sv,  // Slack
};

constexpr std::array kOwnPersonalChatApps = {
    "com.hnc.discord"sv,      // Discord
    "telegram"sv,             // Telegram
    "whatsapp"sv,             // WhatsApp
    "com.apple.MobileSMS"sv,  // Messages
};

constexpr std::array kOwnEmailApps = {
    "com.apple.mail"sv,           // Mail
    "com.microsoft.outlook"sv,    // Outlook
    "com.google.gmail"sv,         // Gmail
    "com.readdle.smartemail"sv,   // Spark
    "com.sparkmailapp"sv,         // Spark
    "com.superhuman"sv,           // Superhuman
    "com.freron.mailmate"sv,      // MailMate
    "com.postbox-inc.postbox"sv,  // Postbox
};

constexpr std::array kOwnSocialApps = {
    "twitter"sv,              // Twitter/X clients
    "com.atebits.tweetie"sv,  // Tweetbot
    "com.facebook"sv,         // Facebook
    "com.instagram"sv,        // Instagram
    "com.reddit"sv,           // Reddit
};

constexpr auto kCodingApps = with_linux(kOwnCodingApps, linux_apps::kCoding);
constexpr auto kWritingApps = with_linux(kOwnWritingApps, linux_apps::kWriting);
constexpr auto kReadingApps = with_linux(kOwnReadingApps, linux_apps::kReading);
constexpr auto kVideoConferenceApps =
    with_linux(kOwnVideoConferenceApps, linux_apps::kVideoConference);
constexpr auto kWorkChatApps = with_linux(kOwnWorkChatApps, linux_apps::kWorkChat);
constexpr auto kPersonalChatApps = with_linux(kOwnPersonalChatApps, linux_apps::kPersonalChat);
constexpr auto kEmailApps = with_linux(kOwnEmailApps, linux_apps::kEmail);
constexpr auto kSocialApps = with_linux(kOwnSocialApps, linux_apps::kSocial);

constexpr std::array kAppGroups = {
    BuiltinGroup{AppCategory::Coding, kCodingApps, linux_apps::kCodingWholeIds},
    BuiltinGroup{AppCategory::Writing, kWritingApps, linux_apps::kWritingWholeIds},
    BuiltinGroup{AppCategory::Reading, kReadingApps, linux_apps::kReadingWholeIds},
    BuiltinGroup{AppCategory::VideoConference, kVideoConferenceApps,
                 linux_apps::kVideoConferenceWholeIds},
    BuiltinGroup{AppCategory::WorkChat, kWorkChatApps, linux_apps::kWorkChatWholeIds},
    BuiltinGroup{AppCategory::PersonalChat, kPersonalChatApps, linux_apps::kPersonalChatWholeIds},
    BuiltinGroup{AppCategory::Email, kEmailApps, linux_apps::kEmailWholeIds},
    BuiltinGroup{AppCategory::Social, kSocialApps, linux_apps::kSocialWholeIds},
};

constexpr std::array kOwnBrowsers = {
    "com.apple.safari"sv,            // Safari
    "com.google.chrome"sv,           // Chrome
    "org.mozilla.firefox"sv,         // Firefox
    "com.brave.browser"sv,           // Brave
    "com.microsoft.edgemac"sv,       // Edge
    "company.thebrowser.browser"sv,  // Arc
    "com.operasoftware"sv,           // Opera
};

constexpr auto kBrowsers = with_linux(kOwnBrowsers, linux_apps::kBrowser);

constexpr std::array kSocialSites = {
    "//x.com"sv,
    "//www.x.com"sv,
    "twitter.com"sv,
    "facebook.com"sv,
    "instagram.com"sv,
    "reddit.com"sv,
    "news.ycombinator.com"sv,
    "tiktok.com"sv,
    "youtube.com"sv,
    "youtu.be"sv,
    "threads.net"sv,
    "bsky.app"sv,
    "pinterest.com"sv,
    "tumblr.com"sv,
    "imgur.com"sv,
    "twitch.tv"sv,
    "snapchat.com"sv,
};

constexpr std::array kEntertainmentSites = {
    "netflix.com"sv,    "hulu.com"sv,  "disneyplus.com"sv,
    "primevideo.com"sv, "//max.com"sv, "//www.max.com"sv,
};

constexpr std::array kCodingSites = {
    "github.com"sv,
    "gitlab.com"sv,
    "bitbucket.org"sv,
    "replit.com"sv,
    "lovable.dev"sv,
    "v0.dev"sv,
    "bolt.new"sv,
    "stackblitz.com"sv,
    "codepen.io"sv,
    "codesandbox.io"sv,
    "vercel.com"sv,
    "vercel.app"sv,
    "netlify.app"sv,
    "netlify.com"sv,
    "render.com"sv,
    "railway.app"sv,
    "console.aws.amazon.com"sv,
    "aws console"sv,
    "portal.azure.com"sv,
    "azure portal"sv,
    "console.cloud.google.com"sv,
    "cloud console"sv,
    "firebase.google.com"sv,
    "firebase console"sv,
    "dash.cloudflare.com"sv,
    "cloudflare dashboard"sv,
    "cloud.digitalocean.com"sv,
    "fly.io"sv,
    "supabase.com"sv,
    "planetscale.com"sv,
    "neon.tech"sv,
    "neon console"sv,
    "npmjs.com"sv,
    "pypi.org"sv,
    "crates.io"sv,
    "rubygems.org"sv,
    "pkg.go.dev"sv,
    "hub.docker.com"sv,
    "developer.mozilla.org"sv,
    "stackoverflow.com"sv,
    "stack overflow"sv,
    "pull request"sv,
    "merge request"sv,
    "sentry.io"sv,
    "huggingface.co"sv,
    "platform.openai.com"sv,
    "console.anthropic.com"sv,
    "regex101.com"sv,
    "cursor.com"sv,
    "claude.ai"sv,
};

constexpr std::array kWritingSites = {
    "notion.so"sv,          "obsidian.md"sv,   "coda.io"sv,       "linear.app"sv,
    "docs.google.com"sv,    "google docs"sv,   "docs.new"sv,      "sheets.new"sv,
    "slides.new"sv,         "quip.com"sv,      "dropbox paper"sv, "paper.dropbox.com"sv,
    "roamresearch.com"sv,   "craft.do"sv,      "slite.com"sv,     "confluence"sv,
    "atlassian.net/wiki"sv, "hackmd.io"sv,     "hedgedoc"sv,      "overleaf.com"sv,
    "ghost.org"sv,          "gitbook.com"sv,   "wordpress.com"sv, "beehiiv.com"sv,
    "amplenote.com"sv,      "capacities.io"sv, "reflect.app"sv,   "figma.com"sv,
    "figjam.com"sv,         "canva.com"sv,     "pitch.com"sv,     "gamma.app"sv,
    "atlassian.net"sv,      "jira."sv,         "miro.com"sv,      "whimsical.com"sv,
    "airtable.com"sv,       "monday.com"sv,    "asana.com"sv,     "clickup.com"sv,
    "basecamp.com"sv,       "trello.com"sv,    "todoist.com"sv,   "salesforce.com"sv,
    "hubspot.com"sv,        "pipedrive.com"sv, "close.com"sv,     "apollo.io"sv,
    "outreach.io"sv,        "salesloft.com"sv,
};

constexpr std::array kReadingSites = {
    "medium.com"sv,   "substack.com"sv,  ".substack.com"sv, "getpocket.com"sv,  "readwise.io"sv,
    "omnivore.app"sv, "wikipedia.org"sv, "feedly.com"sv,    "instapaper.com"sv,
};

constexpr std::array kVideoConferenceSites = {
    "zoom.us"sv,   "meet.google.com"sv, "teams.microsoft.com"sv, "loom.com"sv,
    "around.co"sv, "gong.io"sv,         "chorus.ai"sv,
};

constexpr std::array kWorkChatSites = {
    "app.slack.com"sv, "slack.com"sv,     "intercom.com"sv, "zendesk.com"sv,
    "crisp.chat"sv,    "helpscout.net"sv, "frontapp.com"sv,
};

constexpr std::array kPersonalChatSites = {
    "discord.com"sv,
    "web.telegram.org"sv,
    "web.whatsapp.com"sv,
};

constexpr std::array kEmailSites = {
    "mail.google.com"sv,     "gmail.com"sv,      "outlook.live.com"sv,
    "outlook.office.com"sv,  "mail.yahoo.com"sv, "proton.me/mail"sv,
    "mail.protonmail.com"sv, "fastmail.com"sv,   "superhuman.com"sv,
};

constexpr BuiltinGroup kSocial{AppCategory::Social, kSocialSites};
constexpr BuiltinGroup kEntertainment{AppCategory::Entertainment, kEntertainmentSites};
constexpr BuiltinGroup kCoding{AppCategory::Coding, kCodingSites};
constexpr BuiltinGroup kWriting{AppCategory::Writing, kWritingSites};
constexpr BuiltinGroup kReading{AppCategory::Reading, kReadingSites};
constexpr BuiltinGroup kVideoConference{AppCategory::VideoConference, kVideoConferenceSites};
constexpr BuiltinGroup kWorkChat{AppCategory::WorkChat, kWorkChatSites};
constexpr BuiltinGroup kPersonalChat{AppCategory::PersonalChat, kPersonalChatSites};
constexpr BuiltinGroup kEmail{AppCategory::Email, kEmailSites};

constexpr std::array kSiteListsForAddress = {
    kSocial,          kEntertainment, kCoding,       kWriting, kReading,
    kVideoConference, kWorkChat,      kPersonalChat, kEmail,
};

constexpr std::array kSiteListsForTitle = {
    kCoding,       kWriting, kReading, kVideoConference, kWorkChat,
    kPersonalChat, kEmail,   kSocial,  kEntertainment,
};

}  // namespace

std::span<const BuiltinGroup> builtin_app_groups() {
    return kAppGroups;
}

std::span<const std::string_view> builtin_browsers() {
    return kBrowsers;
}

std::span<const std::string_view> builtin_browser_whole_ids() {
    return linux_apps::kBrowserWholeIds;
}

std::span<const BuiltinGroup> builtin_site_lists_for_address() {
    return kSiteListsForAddress;
}

std::span<const BuiltinGroup> builtin_site_lists_for_title() {
    return kSiteListsForTitle;
}

}  // namespace pondrik

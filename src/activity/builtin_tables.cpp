#include "activity/builtin_tables.h"

#include <array>

namespace pondrik {
namespace {

using namespace std::string_view_literals;

constexpr std::array kCodingApps = {
    "com.microsoft.vscode"sv,
    "cursor"sv,
    "com.todesktop.230313mzl4w4u92"sv,
    "com.apple.dt.xcode"sv,
    "com.sublimetext"sv,
    "com.jetbrains"sv,
    "com.github.atom"sv,
    "dev.zed.zed"sv,
    "com.neovide"sv,
    "com.panic.nova"sv,
    "com.barebones.bbedit"sv,
    "com.codeium.windsurf"sv,
    "com.google.android.studio"sv,
    "com.googlecode.iterm2"sv,
    "com.apple.terminal"sv,
    "dev.warp.warp"sv,
    "co.zeit.hyper"sv,
    "net.kovidgoyal.kitty"sv,
    "com.mitchellh.ghostty"sv,
    "com.anthropic"sv,
    "com.postmanlabs.mac"sv,
    "com.insomnia.app"sv,
    "com.luckymarmot.paw"sv,
    "com.usebruno.app"sv,
    "com.tableplus.tableplus"sv,
    "io.dbeaver"sv,
    "com.eggerapps.postico"sv,
    "com.sequel-ace"sv,
    "com.docker.docker"sv,
    "company.orbstack.orbstack"sv,
    "com.proxyman.nsproxy"sv,
};

constexpr std::array kWritingApps = {
    "notion.id"sv,
    "com.linear"sv,
    "md.obsidian"sv,
    "net.shinyfrog.bear"sv,
    "com.apple.notes"sv,
    "com.luki-labs.craft"sv,
    "io.coda.desktop"sv,
    "com.apple.iwork.pages"sv,
    "com.microsoft.word"sv,
    "com.ulyssesapp.mac"sv,
    "com.literatureandlatte.scrivener"sv,
    "pro.writer.mac"sv,
    "abnerworks.typora"sv,
    "com.logseq.logseq"sv,
    "com.microsoft.onenote"sv,
    "com.momenta.agenda"sv,
    "com.figma.desktop"sv,
    "com.bohemiancoding.sketch3"sv,
};

constexpr std::array kReadingApps = {
    "com.amazon.kindle"sv, "com.apple.ibooksx"sv,        "com.apple.books"sv,
    "com.reederapp"sv,     "com.ranchero.netnewswire"sv,
};

constexpr std::array kVideoConferenceApps = {
    "us.zoom.xos"sv, "com.google.meet"sv,   "com.microsoft.teams"sv, "com.apple.facetime"sv,
    "com.webex"sv,   "com.around.around"sv, "com.loom.desktop"sv,
};

constexpr std::array kWorkChatApps = {
    "com.tinyspeck.slackmacgap"sv,
};

constexpr std::array kPersonalChatApps = {
    "com.hnc.discord"sv,
    "telegram"sv,
    "whatsapp"sv,
    "com.apple.MobileSMS"sv,
};

constexpr std::array kEmailApps = {
    "com.apple.mail"sv,         "com.microsoft.outlook"sv,   "com.google.gmail"sv,
    "com.readdle.smartemail"sv, "com.sparkmailapp"sv,        "com.superhuman"sv,
    "com.freron.mailmate"sv,    "com.postbox-inc.postbox"sv,
};

constexpr std::array kSocialApps = {
    "twitter"sv, "com.atebits.tweetie"sv, "com.facebook"sv, "com.instagram"sv, "com.reddit"sv,
};

constexpr std::array kAppGroups = {
    BuiltinGroup{AppCategory::Coding, kCodingApps},
    BuiltinGroup{AppCategory::Writing, kWritingApps},
    BuiltinGroup{AppCategory::Reading, kReadingApps},
    BuiltinGroup{AppCategory::VideoConference, kVideoConferenceApps},
    BuiltinGroup{AppCategory::WorkChat, kWorkChatApps},
    BuiltinGroup{AppCategory::PersonalChat, kPersonalChatApps},
    BuiltinGroup{AppCategory::Email, kEmailApps},
    BuiltinGroup{AppCategory::Social, kSocialApps},
};

constexpr std::array kBrowsers = {
    "com.apple.safari"sv,  "com.google.chrome"sv,     "org.mozilla.firefox"sv,
    "com.brave.browser"sv, "com.microsoft.edgemac"sv, "company.thebrowser.browser"sv,
    "com.operasoftware"sv,
};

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

std::span<const BuiltinGroup> builtin_site_lists_for_address() {
    return kSiteListsForAddress;
}

std::span<const BuiltinGroup> builtin_site_lists_for_title() {
    return kSiteListsForTitle;
}

}  // namespace pondrik

#include "activity/builtin_tables.h"

#include <array>

namespace pondrik {
namespace {

using namespace std::string_view_literals;

constexpr std::array kCodingApps = {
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
    // The same applications and their Linux counterparts under Linux identifiers (desktop-entry
    // ids, Flatpak and Snap ids, window classes), long enough to match no stranger.
    "com.visualstudio.code"sv,     // VS Code (Flatpak)
    "code-oss"sv,                  // VS Code, open-source build
    "code_code"sv,                 // VS Code (Snap)
    "code-insiders"sv,             // VS Code Insiders
    "codium"sv,                    // VSCodium
    "jetbrains-"sv,                // JetBrains IDEs and Android Studio (jetbrains-idea, ...)
    "com.google.androidstudio"sv,  // Android Studio (Flatpak)
    "sublime_text"sv,              // Sublime Text
    "io.atom.atom"sv,              // Atom (Flatpak)
    "neovide"sv,                   // Neovide
    "windsurf"sv,                  // Windsurf
    "emacs"sv,                     // Emacs, a programmer's editor like BBEdit
    "gvim"sv,                      // Vim's window
    "geany"sv,                     // Geany
    "org.kde.kate"sv,              // Kate
    "postman"sv,                   // Postman
    "insomnia"sv,                  // Insomnia
    "dbeaver"sv,                   // DBeaver (dbeaver-ce)
    "docker-desktop"sv,            // Docker Desktop
    // Terminals, for the system terminal.
    "terminal"sv,                // GNOME Terminal, Xfce Terminal, MATE Terminal, LXTerminal, ...
    "xterm"sv,                   // XTerm and UXTerm (debian-xterm, debian-uxterm)
    "org.gnome.console"sv,       // GNOME Console
    "konsole"sv,                 // Konsole
    "tilix"sv,                   // Tilix
    "terminator"sv,              // Terminator
    "alacritty"sv,               // Alacritty
    "kitty"sv,                   // Kitty
    "wezterm"sv,                 // WezTerm
    "rxvt"sv,                    // rxvt-unicode (urxvt)
    "st-256color"sv,             // st
    "org.codeberg.dnkl.foot"sv,  // foot
};

// Linux identifiers too short to match as part of another: they match only as the whole id.
constexpr std::array kCodingWholeIds = {
    "code"sv,   // VS Code (its desktop entry and window class)
    "zed"sv,    // Zed's window class without its entry
    "foot"sv,   // foot
    "hyper"sv,  // Hyper
};

constexpr std::array kWritingApps = {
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
    // Linux identifiers.
    "obsidian"sv,            // Obsidian
    "notion-app"sv,          // Notion (community builds)
    "logseq"sv,              // Logseq
    "typora"sv,              // Typora
    "libreoffice-writer"sv,  // LibreOffice Writer, for Pages and Word
    // Note applications, for Notes.
    "org.gnome.notes"sv,  // GNOME Notes
    "bijiben"sv,          // GNOME Notes (older id)
    "org.kde.knotes"sv,   // KNotes
    "xpad"sv,             // Xpad
    // The desktops' text editors, beside the system's note and text applications.
    "org.gnome.texteditor"sv,  // GNOME Text Editor
    "gnome-text-editor"sv,     // GNOME Text Editor (window class)
    "gedit"sv,                 // gedit
    "mousepad"sv,              // Mousepad (Xfce)
    "kwrite"sv,                // KWrite
    "pluma"sv,                 // Pluma (MATE)
    "org.x.editor"sv,          // Xed (Cinnamon)
    "featherpad"sv,            // FeatherPad (LXQt)
    "leafpad"sv,               // Leafpad
};

constexpr std::array kReadingApps = {
    "com.amazon.kindle"sv,         // Kindle
    "com.apple.ibooksx"sv,         // Books
    "com.apple.books"sv,           // Books
    "com.reederapp"sv,             // Reeder
    "com.ranchero.netnewswire"sv,  // NetNewsWire
    // Linux identifiers.
    "foliate"sv,               // Foliate, an e-book reader, for Books
    "calibre-ebook-viewer"sv,  // calibre's e-book viewer
    "liferea"sv,               // Liferea, a feed reader, for Reeder and NetNewsWire
};

constexpr std::array kVideoConferenceApps = {
    "us.zoom.xos"sv,          // Zoom
    "com.google.meet"sv,      // Google Meet
    "com.microsoft.teams"sv,  // Microsoft Teams
    "com.apple.facetime"sv,   // FaceTime
    "com.webex"sv,            // Webex
    "com.around.around"sv,    // Around
    "com.loom.desktop"sv,     // Loom
    // Linux identifiers.
    "us.zoom.zoom"sv,     // Zoom (Flatpak)
    "teams-for-linux"sv,  // Microsoft Teams (Teams for Linux)
    "teams_for_linux"sv,  // Microsoft Teams (Teams for Linux, Flatpak)
    "webex"sv,            // Webex
};

constexpr std::array kVideoConferenceWholeIds = {
    "zoom"sv,  // Zoom (its desktop entry and window class)
};

constexpr std::array kWorkChatApps = {
    "com.tinyspeck.slackmacgap"sv,  // Slack
    // Linux identifiers.
    "com.slack.slack"sv,  // Slack (Flatpak)
    "slack_slack"sv,      // Slack (Snap)
};

constexpr std::array kWorkChatWholeIds = {
    "slack"sv,  // Slack (its desktop entry and window class)
};

constexpr std::array kPersonalChatApps = {
    "com.hnc.discord"sv,      // Discord
    "telegram"sv,             // Telegram
    "whatsapp"sv,             // WhatsApp
    "com.apple.MobileSMS"sv,  // Messages
    // Linux identifiers (Telegram and WhatsApp match by the entries above).
    "discord"sv,            // Discord
    "signal-desktop"sv,     // Signal
    "org.signal.signal"sv,  // Signal (Flatpak)
};

constexpr std::array kEmailApps = {
    "com.apple.mail"sv,           // Mail
    "com.microsoft.outlook"sv,    // Outlook
    "com.google.gmail"sv,         // Gmail
    "com.readdle.smartemail"sv,   // Spark
    "com.sparkmailapp"sv,         // Spark
    "com.superhuman"sv,           // Superhuman
    "com.freron.mailmate"sv,      // MailMate
    "com.postbox-inc.postbox"sv,  // Postbox
    // Linux mail programs, for Mail.
    "thunderbird"sv,          // Thunderbird
    "org.gnome.evolution"sv,  // Evolution
    "org.gnome.geary"sv,      // Geary
    "org.kde.kmail"sv,        // KMail
    "mailspring"sv,           // Mailspring
    "claws-mail"sv,           // Claws Mail
};

constexpr std::array kSocialApps = {
    "twitter"sv,              // Twitter/X clients
    "com.atebits.tweetie"sv,  // Tweetbot
    "com.facebook"sv,         // Facebook
    "com.instagram"sv,        // Instagram
    "com.reddit"sv,           // Reddit
};

constexpr std::array kAppGroups = {
    BuiltinGroup{AppCategory::Coding, kCodingApps, kCodingWholeIds},
    BuiltinGroup{AppCategory::Writing, kWritingApps},
    BuiltinGroup{AppCategory::Reading, kReadingApps},
    BuiltinGroup{AppCategory::VideoConference, kVideoConferenceApps, kVideoConferenceWholeIds},
    BuiltinGroup{AppCategory::WorkChat, kWorkChatApps, kWorkChatWholeIds},
    BuiltinGroup{AppCategory::PersonalChat, kPersonalChatApps},
    BuiltinGroup{AppCategory::Email, kEmailApps},
    BuiltinGroup{AppCategory::Social, kSocialApps},
};

constexpr std::array kBrowsers = {
    "com.apple.safari"sv,            // Safari
    "com.google.chrome"sv,           // Chrome
    "org.mozilla.firefox"sv,         // Firefox
    "com.brave.browser"sv,           // Brave
    "com.microsoft.edgemac"sv,       // Edge
    "company.thebrowser.browser"sv,  // Arc
    "com.operasoftware"sv,           // Opera
    // Linux identifiers (the Flatpak ids of Chrome, Firefox and Brave match by the entries above).
    "chromium"sv,         // Chromium (chromium, chromium-browser, org.chromium.Chromium)
    "google-chrome"sv,    // Google Chrome
    "brave-browser"sv,    // Brave
    "microsoft-edge"sv,   // Microsoft Edge
    "vivaldi"sv,          // Vivaldi
    "com.opera.opera"sv,  // Opera (Flatpak)
    "firefox"sv,          // Firefox and Firefox ESR
};

constexpr std::array kBrowserWholeIds = {
    "opera"sv,  // Opera (its desktop entry and window class)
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

std::span<const std::string_view> builtin_browser_whole_ids() {
    return kBrowserWholeIds;
}

std::span<const BuiltinGroup> builtin_site_lists_for_address() {
    return kSiteListsForAddress;
}

std::span<const BuiltinGroup> builtin_site_lists_for_title() {
    return kSiteListsForTitle;
}

}  // namespace pondrik

#include "activity/app_ids.h"

#include <algorithm>
#include <array>
#include <utility>

#include "text/lower.h"

namespace pondrik {
namespace {

struct ClassMapping {
    std::string_view window_class;  // lower-cased class or instance name, or desktop id
    std::string_view app_id;
};

// Keys are compared with the lower-cased class (the instance name only for a window without
// one: the class is what a user sets with -class, and instance names are too generic).
// Where Linux has no application of the same name, the nearest one in kind stands in (a mail
// client reads as the system mail program, a terminal as the system terminal), because the
// identifier is what decides the category.
constexpr std::array kClassMappings = std::to_array<ClassMapping>({
    // Code editors and IDEs.
    {"code", "com.microsoft.VSCode"},
    {"code-oss", "com.microsoft.VSCode"},
    {"code - oss", "com.microsoft.VSCode"},
    {"vscodium", "com.microsoft.VSCode"},
    {"codium", "com.microsoft.VSCode"},
    {"com.visualstudio.code", "com.microsoft.VSCode"},
    {"cursor", "com.todesktop.230313mzl4w4u92"},
    {"windsurf", "com.codeium.windsurf"},
    {"sublime_text", "com.sublimetext.4"},
    {"com.sublimetext.three", "com.sublimetext.4"},
    {"zed", "dev.zed.Zed"},
    {"dev.zed.zed", "dev.zed.Zed"},
    {"neovide", "com.neovide.neovide"},
    {"atom", "com.github.atom"},
    {"jetbrains-studio", "com.google.android.studio"},
    {"emacs", "com.barebones.bbedit"},
    {"gvim", "com.barebones.bbedit"},
    {"geany", "com.barebones.bbedit"},
    {"kate", "com.barebones.bbedit"},
    {"org.kde.kate", "com.barebones.bbedit"},
    {"gedit", "com.barebones.bbedit"},
    {"org.gnome.gedit", "com.barebones.bbedit"},
    {"gnome-text-editor", "com.barebones.bbedit"},
    {"org.gnome.texteditor", "com.barebones.bbedit"},
    {"mousepad", "com.barebones.bbedit"},
    {"org.xfce.mousepad", "com.barebones.bbedit"},
    {"postman", "com.postmanlabs.mac"},
    {"insomnia", "com.insomnia.app"},
    {"bruno", "com.usebruno.app"},
    {"dbeaver", "io.dbeaver.DBeaverCommunity"},
    {"docker desktop", "com.docker.docker"},
    // Terminals.
    {"xterm", "com.apple.Terminal"},
    {"uxterm", "com.apple.Terminal"},
    {"urxvt", "com.apple.Terminal"},
    {"st-256color", "com.apple.Terminal"},
    {"gnome-terminal", "com.apple.Terminal"},
    {"gnome-terminal-server", "com.apple.Terminal"},
    {"org.gnome.terminal", "com.apple.Terminal"},
    {"kgx", "com.apple.Terminal"},
    {"org.gnome.console", "com.apple.Terminal"},
    {"konsole", "com.apple.Terminal"},
    {"org.kde.konsole", "com.apple.Terminal"},
    {"xfce4-terminal", "com.apple.Terminal"},
    {"terminator", "com.apple.Terminal"},
    {"tilix", "com.apple.Terminal"},
    {"com.gexperts.tilix", "com.apple.Terminal"},
    {"lxterminal", "com.apple.Terminal"},
    {"mate-terminal", "com.apple.Terminal"},
    {"alacritty", "com.apple.Terminal"},
    {"org.wezfurlong.wezterm", "com.apple.Terminal"},
    {"foot", "com.apple.Terminal"},
    {"kitty", "net.kovidgoyal.kitty"},
    {"com.mitchellh.ghostty", "com.mitchellh.ghostty"},
    {"ghostty", "com.mitchellh.ghostty"},
    {"warp", "dev.warp.Warp-Stable"},
    {"dev.warp.warp", "dev.warp.Warp-Stable"},
    {"hyper", "co.zeit.hyper"},
    // Browsers.
    {"google-chrome", "com.google.Chrome"},
    {"google-chrome-beta", "com.google.Chrome.beta"},
    {"google-chrome-unstable", "com.google.Chrome.dev"},
    {"chromium", "com.google.Chrome"},
    {"chromium-browser", "com.google.Chrome"},
    {"org.chromium.chromium", "com.google.Chrome"},
    {"brave-browser", "com.brave.Browser"},
    {"com.brave.browser", "com.brave.Browser"},
    {"microsoft-edge", "com.microsoft.edgemac"},
    {"microsoft-edge-beta", "com.microsoft.edgemac.Beta"},
    {"opera", "com.operasoftware.Opera"},
    {"vivaldi-stable", "com.vivaldi.Vivaldi"},
    {"vivaldi", "com.vivaldi.Vivaldi"},
    {"firefox", "org.mozilla.firefox"},
    {"firefox-esr", "org.mozilla.firefox"},
    {"org.mozilla.firefox", "org.mozilla.firefox"},
    {"librewolf", "org.mozilla.firefox"},
    // Chat.
    {"slack", "com.tinyspeck.slackmacgap"},
    {"com.slack.slack", "com.tinyspeck.slackmacgap"},
    {"discord", "com.hnc.Discord"},
    {"com.discordapp.discord", "com.hnc.Discord"},
    {"telegramdesktop", "ru.keepcoder.Telegram"},
    {"telegram-desktop", "ru.keepcoder.Telegram"},
    {"org.telegram.desktop", "ru.keepcoder.Telegram"},
    {"whatsapp-for-linux", "net.whatsapp.WhatsApp"},
    {"whatsdesk", "net.whatsapp.WhatsApp"},
    // Mail.
    {"thunderbird", "com.apple.mail"},
    {"thunderbird-esr", "com.apple.mail"},
    {"org.mozilla.thunderbird", "com.apple.mail"},
    {"evolution", "com.apple.mail"},
    {"org.gnome.evolution", "com.apple.mail"},
    {"geary", "com.apple.mail"},
    {"org.gnome.geary", "com.apple.mail"},
    {"kmail", "com.apple.mail"},
    {"org.kde.kmail2", "com.apple.mail"},
    {"mailspring", "com.apple.mail"},
    {"claws-mail", "com.apple.mail"},
    // Video calls.
    {"zoom", "us.zoom.xos"},
    {"zoom ", "us.zoom.xos"},
    {"us.zoom.zoom", "us.zoom.xos"},
    {"teams-for-linux", "com.microsoft.teams2"},
    {"microsoft teams - preview", "com.microsoft.teams2"},
    {"webex", "com.webex.meetingmanager"},
    // Notes and writing.
    {"obsidian", "md.obsidian"},
    {"md.obsidian.obsidian", "md.obsidian"},
    {"notion-app", "notion.id"},
    {"notion-app-enhanced", "notion.id"},
    {"notion", "notion.id"},
    {"logseq", "com.logseq.logseq"},
    {"typora", "abnerworks.Typora"},
    {"joplin", "com.apple.Notes"},
    {"@joplinapp-desktop", "com.apple.Notes"},
    {"simplenote", "com.apple.Notes"},
    {"org.gnome.notes", "com.apple.Notes"},
    {"bijiben", "com.apple.Notes"},
    {"xpad", "com.apple.Notes"},
    {"libreoffice-writer", "com.microsoft.Word"},
    {"figma-linux", "com.figma.Desktop"},
    // File managers, screenshot tools, launchers and desktop shells: windows the pet looks past.
    {"nautilus", "com.apple.finder"},
    {"org.gnome.nautilus", "com.apple.finder"},
    {"thunar", "com.apple.finder"},
    {"dolphin", "com.apple.finder"},
    {"org.kde.dolphin", "com.apple.finder"},
    {"nemo", "com.apple.finder"},
    {"caja", "com.apple.finder"},
    {"pcmanfm", "com.apple.finder"},
    {"pcmanfm-qt", "com.apple.finder"},
    {"flameshot", "com.apple.screencaptureui"},
    {"gnome-screenshot", "com.apple.screencaptureui"},
    {"org.gnome.screenshot", "com.apple.screencaptureui"},
    {"spectacle", "com.apple.screencaptureui"},
    {"org.kde.spectacle", "com.apple.screencaptureui"},
    {"xfce4-screenshooter", "com.apple.screencaptureui"},
    {"rofi", "com.apple.Spotlight"},
    {"dmenu", "com.apple.Spotlight"},
    {"ulauncher", "com.apple.Spotlight"},
    {"albert", "com.apple.Spotlight"},
    {"krunner", "com.apple.Spotlight"},
    {"plasmashell", "com.apple.systemuiserver"},
    {"xfce4-panel", "com.apple.systemuiserver"},
    {"xfdesktop", "com.apple.systemuiserver"},
    {"desktop_window", "com.apple.systemuiserver"},
    // Screen lockers and greeters: the user is away.
    {"i3lock", "com.apple.loginwindow"},
    {"xsecurelock", "com.apple.loginwindow"},
    {"slock", "com.apple.loginwindow"},
    {"light-locker", "com.apple.loginwindow"},
    {"lightdm-gtk-greeter", "com.apple.loginwindow"},
});

constexpr std::string_view kJetBrainsPrefix = "jetbrains-";

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

const ClassMapping* find_mapping(std::string_view key) {
    for (const auto& mapping : kClassMappings) {
        if (mapping.window_class == key) {
            return &mapping;
        }
    }
    return nullptr;
}

}  // namespace

std::string app_id_for_window_class(std::string_view instance, std::string_view window_class) {
    // Keys are ASCII; full lower-casing is kept for the identifier that is returned.
    const std::string_view name = window_class.empty() ? instance : window_class;
    const std::string key = lower_ascii(name);
    if (const ClassMapping* mapping = find_mapping(key)) {
        return std::string(mapping->app_id);
    }
    // Every JetBrains IDE names its class "jetbrains-<product>".
    if (key.starts_with(kJetBrainsPrefix)) {
        return "com.jetbrains." + key.substr(kJetBrainsPrefix.size());
    }
    return to_lower(name);
}

}  // namespace pondrik

#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondrik {

// The applications the desktop knows by their desktop entries ("<id>.desktop" under the
// "applications" folder of each XDG data folder). An entry's id is its path below that folder with
// "/" turned into "-" and without ".desktop"; a folder earlier in the list hides an entry of the
// same id in a later one, and an entry marked Hidden hides it without standing for anything.
//
// The folders are read once, on the first question, and kept: the sampling thread asks about
// every front window and the pages about every id they show. Thread-safe.
class DesktopEntries {
public:
    // `applications_dirs` in order of precedence (the user's own first).
    explicit DesktopEntries(std::vector<std::filesystem::path> applications_dirs);

    // The folders the environment names: $XDG_DATA_HOME (else ~/.local/share), then each of
    // $XDG_DATA_DIRS (else /usr/local/share and /usr/share), each with "applications" appended.
    static std::vector<std::filesystem::path> applications_dirs_from_environment();

    // One instance per process over the environment's folders, read on its first question.
    static std::shared_ptr<DesktopEntries> shared();

    // Whether an application entry of exactly this id exists.
    bool has(std::string_view id) const;

    // The entry's untranslated Name, when an application entry of this id has one; the id is
    // compared exactly, else without regard to ASCII letter case.
    std::optional<std::string> name_of(std::string_view id) const;

    // The id of the entry that stands for windows of this WM_CLASS class: the entry whose
    // StartupWMClass is the class, else whose id is the class, else whose program (the first word
    // of Exec, without its folder) is the class, each compared without regard to ASCII letter
    // case. Among several of one kind, an entry shown in menus wins over one marked NoDisplay,
    // then the shorter id, then the lower one.
    std::optional<std::string> id_for_window_class(std::string_view window_class) const;

    struct Entry {
        std::string id;
        std::string name;
        std::string startup_wm_class;  // ASCII lower-cased
        std::string program;           // ASCII lower-cased
        bool no_display = false;
        bool hidden = false;
        bool application = false;
    };

    // The keys of an entry file's "Desktop Entry" group that matter here; `id` as given.
    static Entry parse(std::string_view text, std::string id);

private:
    const std::vector<Entry>& entries() const;

    std::vector<std::filesystem::path> dirs_;
    mutable std::once_flag scanned_;
    mutable std::vector<Entry> entries_;
};

}  // namespace pondrik

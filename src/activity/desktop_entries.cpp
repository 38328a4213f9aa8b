#include "activity/desktop_entries.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <tuple>
#include <unordered_set>

#include "fs/read_file.h"
#include "text/trim.h"
#include "text/utf8.h"

namespace pondrik {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kGroup = "[Desktop Entry]";
constexpr std::string_view kSuffix = ".desktop";
// Entry files are a few kilobytes; anything far larger is no entry worth reading.
constexpr std::uintmax_t kMaxEntryBytes = 256 * 1024;
// Vendors nest entries one level (kde4/...); the bound only guards odd trees.
constexpr int kMaxDepth = 4;
// Bounds the memory an odd folder can make the index take.
constexpr std::size_t kMaxEntries = 20000;

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

bool equal_ascii_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lower_ascii(a) == lower_ascii(b);
}

// Escapes of string values: \s \n \t \r and \\.
std::string unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                out += value[i];
        }
    }
    return out;
}

// The words of an Exec line, with double quotes taken off.
std::vector<std::string> exec_words(std::string_view exec) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < exec.size()) {
        while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) {
            ++i;
        }
        if (i == exec.size()) {
            break;
        }
        std::string word;
        if (exec[i] == '"') {
            for (++i; i < exec.size() && exec[i] != '"'; ++i) {
                if (exec[i] == '\\' && i + 1 < exec.size()) {
                    ++i;
                }
                word += exec[i];
            }
            ++i;
        } else {
            while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') {
                word += exec[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The program an Exec line starts, without its folder; "env VAR=value program" starts program.
std::string program_of(std::string_view exec) {
    const std::vector<std::string> words = exec_words(exec);
    auto base = [](const std::string& word) { return word.substr(word.rfind('/') + 1); };
    std::size_t i = 0;
    if (i < words.size() && base(words[i]) == "env") {
        ++i;
        while (i < words.size() && (words[i].find('=') != std::string::npos ||
                                    (!words[i].empty() && words[i][0] == '-'))) {
            ++i;
        }
    }
    return i < words.size() ? lower_ascii(base(words[i])) : std::string();
}

}  // namespace

DesktopEntries::Entry DesktopEntries::parse(std::string_view text, std::string id) {
    Entry entry;
    entry.id = std::move(id);
    bool in_group = false;
    bool group_seen = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trim_ascii(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            if (group_seen) {
                break;  // the main group is the first one; others are actions
            }
            in_group = line == kGroup;
            group_seen = in_group;
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!in_group || eq == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trim_ascii(line.substr(0, eq));
        const std::string_view value = trim_ascii(line.substr(eq + 1));
        if (key == "Type") {
            entry.application = value == "Application";
        } else if (key == "Name") {
            std::string name = unescape(value);
            if (is_valid_utf8(name)) {
                entry.name = std::move(name);
            }
        } else if (key == "Exec") {
            entry.program = program_of(value);
        } else if (key == "StartupWMClass") {
            entry.startup_wm_class = lower_ascii(value);
        } else if (key == "NoDisplay") {
            entry.no_display = value == "true";
        } else if (key == "Hidden") {
            entry.hidden = value == "true";
        }
    }
    return entry;
}

DesktopEntries::DesktopEntries(std::vector<fs::path> applications_dirs)
    : dirs_(std::move(applications_dirs)) {}

std::vector<fs::path> DesktopEntries::applications_dirs_from_environment() {
    auto absolute = [](const char* value) { return value != nullptr && value[0] == '/'; };
    std::vector<fs::path> dirs;
    if (const char* home = std::getenv("XDG_DATA_HOME"); absolute(home)) {
        dirs.push_back(fs::path(home) / "applications");
    } else if (const char* user = std::getenv("HOME"); absolute(user)) {
        dirs.push_back(fs::path(user) / ".local/share/applications");
    }
    const char* data_dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = (data_dirs != nullptr && *data_dirs != '\0')
                                ? std::string_view(data_dirs)
                                : std::string_view("/usr/local/share:/usr/share");
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view dir = list.substr(0, colon);
        // Relative entries are invalid in the list and ignored.
        if (!dir.empty() && dir[0] == '/') {
            dirs.push_back(fs::path(dir) / "applications");
        }
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return dirs;
}

std::shared_ptr<DesktopEntries> DesktopEntries::shared() {
    static const std::shared_ptr<DesktopEntries> instance =
        std::make_shared<DesktopEntries>(applications_dirs_from_environment());
    return instance;
}

const std::vector<DesktopEntries::Entry>& DesktopEntries::entries() const {
    std::call_once(scanned_, [this] {
        std::unordered_set<std::string> seen;
        for (const fs::path& dir : dirs_) {
            std::error_code ec;
            fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied,
                                                ec);
            for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                if (it.depth() >= kMaxDepth) {
                    it.disable_recursion_pending();
                }
                const fs::path& path = it->path();
                const std::string file = path.filename().string();
                if (!file.ends_with(kSuffix) || !it->is_regular_file(ec) ||
                    it->file_size(ec) > kMaxEntryBytes || ec) {
                    ec.clear();
                    continue;
                }
                std::string id = path.lexically_relative(dir).string();
                id.resize(id.size() - kSuffix.size());
                std::replace(id.begin(), id.end(), '/', '-');
                if (!seen.insert(id).second) {
                    continue;
                }
                std::optional<std::string> text = read_file_text(path);
                if (!text) {
                    continue;
                }
                Entry entry = parse(*text, std::move(id));
                if (entry.application && !entry.hidden) {
                    entries_.push_back(std::move(entry));
                }
                if (entries_.size() >= kMaxEntries) {
                    return;
                }
            }
        }
    });
    return entries_;
}

bool DesktopEntries::has(std::string_view id) const {
    const auto& all = entries();
    return std::any_of(all.begin(), all.end(), [&](const Entry& e) { return e.id == id; });
}

std::optional<std::string> DesktopEntries::name_of(std::string_view id) const {
    const Entry* found = nullptr;
    for (const Entry& e : entries()) {
        if (e.id == id) {
            found = &e;
            break;
        }
        if (found == nullptr && equal_ascii_nocase(e.id, id)) {
            found = &e;
        }
    }
    if (found == nullptr || found->name.empty()) {
        return std::nullopt;
    }
    return found->name;
}

std::optional<std::string> DesktopEntries::id_for_window_class(
    std::string_view window_class) const {
    if (window_class.empty()) {
        return std::nullopt;
    }
    const std::string wanted = lower_ascii(window_class);
    // Lower ranks are better: StartupWMClass, then the id, then the program.
    const Entry* best = nullptr;
    std::tuple<int, bool, std::size_t, std::string_view> best_key;
    for (const Entry& e : entries()) {
        int rank;
        if (e.startup_wm_class == wanted) {
            rank = 0;
        } else if (lower_ascii(e.id) == wanted) {
            rank = 1;
        } else if (e.program == wanted) {
            rank = 2;
        } else {
            continue;
        }
        const auto key = std::make_tuple(rank, e.no_display, e.id.size(), std::string_view(e.id));
        if (best == nullptr || key < best_key) {
            best = &e;
            best_key = key;
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    return best->id;
}

}  // namespace pondrik

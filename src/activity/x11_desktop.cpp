#include "activity/x11_desktop.h"

#include <unicode/unistr.h>
#include <unistd.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "activity/app_ids.h"

namespace pondrik {
namespace {

// Enough for any title a user reads; longer ones are cut.
constexpr std::uint32_t kMaxPropertyLongs = 16384;
// Client windows sit a few levels under the root at most; the bound only guards odd trees.
constexpr int kMaxTreeWalk = 16;

template <typename T>
struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

enum AtomIndex {
    kSupportingWmCheck,
    kActiveWindow,
    kWmPid,
    kWmName,
    kUtf8String,
    kCompoundText,
    kGtkApplicationId,
    kKdeDesktopFile,
    kAtomCount,
};

constexpr std::array<std::string_view, kAtomCount> kAtomNames = {
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "COMPOUND_TEXT",
    "_GTK_APPLICATION_ID",
    "_KDE_NET_WM_DESKTOP_FILE",
};

// Application ids and entry names are short; a longer property is no id worth trusting.
constexpr std::size_t kMaxIdBytes = 255;

std::string valid_utf8(std::string_view bytes) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())));
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::optional<std::string> convert_to_utf8(const char* charset, std::string_view bytes) {
    icu::UnicodeString u(bytes.data(), static_cast<int32_t>(bytes.size()), charset);
    if (u.isBogus()) {
        return std::nullopt;
    }
    std::string out;
    u.toUTF8String(out);
    return out;
}

// COMPOUND_TEXT as clients write it: ISO 2022 segments, with text outside the ISO sets written as
// UTF-8 between "ESC % G" and "ESC % @". ICU's converter knows the ISO 2022 sets but not that
// way back from UTF-8, so the UTF-8 segments are cut out first.
std::optional<std::string> decode_compound_text(std::string_view bytes) {
    constexpr std::string_view kUtf8Begin = "\x1b%G";
    constexpr std::string_view kUtf8End = "\x1b%@";
    std::string out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t begin = bytes.find(kUtf8Begin, pos);
        const std::string_view iso = bytes.substr(pos, begin - pos);
        if (!iso.empty()) {
            const bool escaped = iso.find('\x1b') != std::string_view::npos;
            auto text = convert_to_utf8(escaped ? "x11-compound-text" : "ISO-8859-1", iso);
            if (!text) {
                return std::nullopt;
            }
            out += *text;
        }
        if (begin == std::string_view::npos) {
            break;
        }
        const std::size_t end = bytes.find(kUtf8End, begin + kUtf8Begin.size());
        out += valid_utf8(bytes.substr(begin + kUtf8Begin.size(),
                                       end - std::min(end, begin + kUtf8Begin.size())));
        pos = end == std::string_view::npos ? bytes.size() : end + kUtf8End.size();
    }
    return out;
}

// A text property naming an application: up to its first NUL, valid UTF-8, not too long.
std::string id_property(const Reply<xcb_get_property_reply_t>& r) {
    if (!r || r->format != 8) {
        return {};
    }
    std::string_view bytes(static_cast<const char*>(xcb_get_property_value(r.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
    bytes = bytes.substr(0, bytes.find('\0'));
    if (bytes.size() > kMaxIdBytes) {
        return {};
    }
    return valid_utf8(bytes);
}

}  // namespace

struct X11Desktop::Connection {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = XCB_NONE;
    std::array<xcb_atom_t, kAtomCount> atoms{};
    bool has_screensaver = false;

    ~Connection() {
        if (conn != nullptr) {
            xcb_disconnect(conn);
        }
    }

    bool broken() const { return conn == nullptr || xcb_connection_has_error(conn) != 0; }

    xcb_get_property_cookie_t request(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        return xcb_get_property(conn, 0, window, property, type, 0, kMaxPropertyLongs);
    }

    Reply<xcb_get_property_reply_t> reply(xcb_get_property_cookie_t cookie) {
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(conn, cookie, nullptr));
        if (r && r->type == XCB_NONE) {
            r.reset();
        }
        return r;
    }

    static std::optional<std::uint32_t> first_card32(const Reply<xcb_get_property_reply_t>& r) {
        if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) {
            return std::nullopt;
        }
        std::uint32_t value;
        std::memcpy(&value, xcb_get_property_value(r.get()), sizeof value);
        return value;
    }

    static std::string_view bytes(const Reply<xcb_get_property_reply_t>& r) {
        return std::string_view(static_cast<const char*>(xcb_get_property_value(r.get())),
                                static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
    }

    // The manager's check window, when it still exists and points at itself as EWMH asks.
    std::optional<xcb_window_t> window_manager_check(
        const Reply<xcb_get_property_reply_t>& root_check) {
        const auto check = first_card32(root_check);
        if (!check || *check == XCB_NONE) {
            return std::nullopt;
        }
        const auto own =
            first_card32(reply(request(*check, atoms[kSupportingWmCheck], XCB_ATOM_WINDOW)));
        if (!own || *own != *check) {
            return std::nullopt;
        }
        return *check;
    }

    // The focused window's top-level client: the nearest ancestor carrying WM_CLASS.
    std::optional<xcb_window_t> focused_client(xcb_window_t focus) {
        xcb_window_t window = focus;
        for (int depth = 0; depth < kMaxTreeWalk; ++depth) {
            if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == root) {
                return std::nullopt;
            }
            if (reply(request(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING))) {
                return window;
            }
            Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(conn, xcb_query_tree(conn, window), nullptr));
            if (!tree) {
                return std::nullopt;
            }
            window = tree->parent;
        }
        return std::nullopt;
    }
};

X11Desktop::X11Desktop(const char* display_name, std::shared_ptr<const DesktopEntries> entries)
    : entries_(entries ? std::move(entries) : DesktopEntries::shared()) {
    if (display_name != nullptr) {
        display_name_ = display_name;
    }
}

X11Desktop::~X11Desktop() = default;

X11Desktop::Connection* X11Desktop::connection() {
    if (connection_ && !connection_->broken()) {
        return connection_.get();
    }
    connection_.reset();
    auto c = std::make_unique<Connection>();
    int screen_number = 0;
    c->conn = xcb_connect(display_name_ ? display_name_->c_str() : nullptr, &screen_number);
    if (c->broken()) {
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c->conn));
    for (int i = 0; i < screen_number && it.rem > 0; ++i) {
        xcb_screen_next(&it);
    }
    if (it.rem == 0) {
        return nullptr;
    }
    c->root = it.data->root;

    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies;
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        cookies[i] = xcb_intern_atom(c->conn, 0, static_cast<std::uint16_t>(kAtomNames[i].size()),
                                     kAtomNames[i].data());
    }
    for (std::size_t i = 0; i < kAtomCount; ++i) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c->conn, cookies[i], nullptr));
        if (!r) {
            return nullptr;
        }
        c->atoms[i] = r->atom;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c->conn, &xcb_screensaver_id);
    c->has_screensaver = ext != nullptr && ext->present != 0;
    connection_ = std::move(c);
    return connection_.get();
}

std::optional<FrontWindow> X11Desktop::front_window() {
    Connection* c = connection();
    if (c == nullptr) {
        return std::nullopt;
    }
    auto check_cookie = c->request(c->root, c->atoms[kSupportingWmCheck], XCB_ATOM_WINDOW);
    auto active_cookie = c->request(c->root, c->atoms[kActiveWindow], XCB_ATOM_WINDOW);
    auto focus_cookie = xcb_get_input_focus(c->conn);
    const auto root_check = c->reply(check_cookie);
    const auto active = c->reply(active_cookie);
    const Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(c->conn, focus_cookie, nullptr));

    std::optional<xcb_window_t> window;
    if (const auto check = c->window_manager_check(root_check)) {
        // A manager may park the focus on its own window when the active one goes away and
        // leave _NET_ACTIVE_WINDOW naming it; that id can come back as a new client's window.
        const bool nothing_focused = !focus || focus->focus == XCB_NONE ||
                                     focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
                                     focus->focus == c->root || focus->focus == *check;
        window = Connection::first_card32(active);
        if (nothing_focused || (window && *window == XCB_NONE)) {
            window.reset();
        }
    } else {
        // A stale _NET_ACTIVE_WINDOW outlives a window manager that died; the focus does not.
        window = focus ? c->focused_client(focus->focus) : std::nullopt;
    }
    if (!window) {
        return std::nullopt;
    }

    auto class_cookie = c->request(*window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    auto pid_cookie = c->request(*window, c->atoms[kWmPid], XCB_ATOM_CARDINAL);
    auto gtk_cookie = c->request(*window, c->atoms[kGtkApplicationId], XCB_GET_PROPERTY_TYPE_ANY);
    auto kde_cookie = c->request(*window, c->atoms[kKdeDesktopFile], XCB_GET_PROPERTY_TYPE_ANY);
    const auto wm_class = c->reply(class_cookie);
    const auto pid = Connection::first_card32(c->reply(pid_cookie));
    const auto gtk_id = c->reply(gtk_cookie);
    const auto kde_file = c->reply(kde_cookie);

    FrontWindow front;
    front.handle = *window;
    if (pid) {
        front.pid = static_cast<std::int64_t>(*pid);
    }
    if (pid && static_cast<pid_t>(*pid) == ::getpid()) {
        front.app_id = std::string(kOwnAppId);
        return front;
    }
    WindowIdentity identity;
    identity.gtk_application_id = id_property(gtk_id);
    identity.kde_desktop_file = id_property(kde_file);
    if (wm_class && wm_class->format == 8) {
        // WM_CLASS holds the instance name and the class name, each ended by a NUL.
        const std::string_view value = Connection::bytes(wm_class);
        const std::size_t nul = value.find('\0');
        identity.instance = valid_utf8(value.substr(0, nul));
        if (nul != std::string_view::npos) {
            std::string_view window_class = value.substr(nul + 1);
            identity.window_class = valid_utf8(window_class.substr(0, window_class.find('\0')));
        }
    }
    front.app_id = app_id_for_window(identity, *entries_);
    if (front.app_id.empty()) {
        return std::nullopt;
    }
    return front;
}

std::optional<std::string> X11Desktop::window_title(const FrontWindow& window) {
    Connection* c = connection();
    if (c == nullptr || window.handle == 0) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window.handle);
    auto net_cookie = c->request(id, c->atoms[kWmName], c->atoms[kUtf8String]);
    auto legacy_cookie = c->request(id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
    const auto net_name = c->reply(net_cookie);
    const auto legacy = c->reply(legacy_cookie);
    // A title ends at its first NUL: some clients count a terminating NUL into the property.
    const auto text_of = [](const auto& reply) {
        const std::string_view bytes = Connection::bytes(reply);
        return bytes.substr(0, bytes.find('\0'));
    };
    if (net_name && net_name->format == 8) {
        return valid_utf8(text_of(net_name));
    }
    if (!legacy || legacy->format != 8) {
        return std::nullopt;
    }
    // WM_NAME in the encodings XGetWMName hands out.
    const std::string_view bytes = text_of(legacy);
    if (legacy->type == c->atoms[kUtf8String]) {
        return valid_utf8(bytes);
    }
    if (legacy->type == XCB_ATOM_STRING) {
        return convert_to_utf8("ISO-8859-1", bytes);
    }
    if (legacy->type == c->atoms[kCompoundText]) {
        return decode_compound_text(bytes);
    }
    return std::nullopt;
}

bool X11Desktop::titles_trusted() {
    Connection* c = connection();
    if (c == nullptr) {
        return false;
    }
    const auto root_check =
        c->reply(c->request(c->root, c->atoms[kSupportingWmCheck], XCB_ATOM_WINDOW));
    return c->window_manager_check(root_check).has_value();
}

std::uint64_t X11Desktop::idle_seconds() {
    Connection* c = connection();
    if (c == nullptr || !c->has_screensaver) {
        return 0;
    }
    Reply<xcb_screensaver_query_info_reply_t> info(xcb_screensaver_query_info_reply(
        c->conn, xcb_screensaver_query_info(c->conn, c->root), nullptr));
    if (!info) {
        return 0;
    }
    return info->ms_since_user_input / 1000;
}

}  // namespace pondrik

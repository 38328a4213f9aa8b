#include "share/share_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "text/error_text.h"

namespace pondrik {

std::string clean_share_file_name(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        // U+0080-U+009F arrive in UTF-8 as C2 80 .. C2 9F.
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            out += '_';
            ++i;
        } else if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) {
            out += '_';
        } else {
            out += static_cast<char>(c);
        }
    }
    return out.empty() ? "pondrik-chart.png" : out;
}

Result<std::filesystem::path> write_share_file(const std::filesystem::path& folder,
                                               const std::string& name, std::string_view bytes) {
    auto sys_error = [] { return Error{"write temp png: " + os_error_text(errno)}; };
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return sys_error();
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return sys_error();
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        return Error{"write temp png: " + quote_path(folder) + " is not a private folder"};
    }
    std::filesystem::path path = folder / clean_share_file_name(name);
    // Replacing removes whatever stands at the name (a link itself, never its target).
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return sys_error();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return sys_error();
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            auto e = sys_error();
            ::close(fd);
            return e;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0)
        return sys_error();
    return path;
}

}  // namespace pondrik

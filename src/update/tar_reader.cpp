#include "update/tar_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/error_text.h"

namespace pondrik {
namespace {

constexpr std::size_t kBlock = 512;
// Extended headers and long names are metadata: anything larger is no archive of ours.
constexpr std::uint64_t kMaxMetadata = 1 << 20;

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The archive's bytes; zlib reads a file that is not gzip-compressed as it is.
class Input {
public:
    explicit Input(gzFile file) : file_(file) {}
    ~Input() {
        if (file_)
            gzclose(file_);
    }
    // Reads exactly `n` bytes: false at the end of the input; an error is kept in error().
    bool read(char* out, std::size_t n) {
        while (n > 0) {
            unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(n, 1 << 20));
            int got = gzread(file_, out, chunk);
            if (got < 0) {
                int code = 0;
                const char* text = gzerror(file_, &code);
                error_ = code == Z_ERRNO ? os_error_text(errno) : std::string(text);
                return false;
            }
            if (got == 0) {
                error_ = "archive is truncated";
                truncated_ = true;
                return false;
            }
            out += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }
    bool skip(std::uint64_t n) {
        char buffer[8192];
        while (n > 0) {
            std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(n, sizeof buffer));
            if (!read(buffer, chunk))
                return false;
            n -= chunk;
        }
        return true;
    }
    const std::string& error() const { return error_; }
    bool truncated() const { return truncated_; }

private:
    gzFile file_;
    std::string error_;
    bool truncated_ = false;
};

std::uint64_t padded(std::uint64_t size) {
    return (size + kBlock - 1) / kBlock * kBlock;
}

std::string_view field(const char* header, std::size_t offset, std::size_t length) {
    std::string_view f(header + offset, length);
    return f.substr(0, f.find('\0'));
}

// An octal number field: optional leading spaces, digits, then a space or NUL. Base-256 (sizes
// beyond 8 GiB) is not accepted.
std::optional<std::uint64_t> octal(const char* header, std::size_t offset, std::size_t length) {
    std::string_view f(header + offset, length);
    std::size_t i = 0;
    while (i < f.size() && f[i] == ' ')
        ++i;
    std::uint64_t value = 0;
    bool digits = false;
    for (; i < f.size() && f[i] >= '0' && f[i] <= '7'; ++i) {
        if (value > (UINT64_MAX >> 3))
            return std::nullopt;
        value = value * 8 + static_cast<std::uint64_t>(f[i] - '0');
        digits = true;
    }
    for (; i < f.size(); ++i) {
        if (f[i] != ' ' && f[i] != '\0')
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    return value;
}

bool checksum_matches(const char* header) {
    auto stored = octal(header, 148, 8);
    if (!stored)
        return false;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    }
    return sum == *stored;
}

// The "path" record of a pax extended header ("<length> path=<value>\n" records), if any.
std::optional<std::string> pax_path(std::string_view data) {
    std::optional<std::string> path;
    while (!data.empty()) {
        std::size_t space = data.find(' ');
        if (space == std::string_view::npos)
            return path;
        std::size_t length = 0;
        for (char c : data.substr(0, space)) {
            if (c < '0' || c > '9')
                return path;
            length = length * 10 + static_cast<std::size_t>(c - '0');
            if (length > data.size())
                return path;
        }
        if (length <= space + 1 || data[length - 1] != '\n')
            return path;
        std::string_view record = data.substr(space + 1, length - space - 2);
        if (record.substr(0, 5) == "path=")
            path = std::string(record.substr(5));
        data.remove_prefix(length);
    }
    return path;
}

// The entry's path as its components below the destination; an error names what is refused.
Result<std::vector<std::string>> components(const std::string& name) {
    if (name.empty())
        return Error{"entry without a name"};
    // The system calls read a name up to its first NUL: a name holding one would be checked as
    // one path and used as another.
    if (name.find('\0') != std::string::npos)
        return Error{"path holds a NUL byte: " + quote_path(name.substr(0, name.find('\0')))};
    if (name.front() == '/')
        return Error{"absolute path " + quote_path(name)};
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = std::min(name.find('/', start), name.size());
        std::string part = name.substr(start, end - start);
        if (part == "..")
            return Error{"path leaves the folder: " + quote_path(name)};
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

class Unpacker {
public:
    explicit Unpacker(int root) : root_(root) {}

    // Opens (creating them as needed) the folders of `parts` below the root, up to `count` of them.
    Result<Fd> open_folders(const std::vector<std::string>& parts, std::size_t count,
                            const std::string& name) {
        Fd dir(::fcntl(root_, F_DUPFD_CLOEXEC, 0));
        if (dir.get() < 0)
            return Error{os_error_text(errno)};
        for (std::size_t i = 0; i < count; ++i) {
            if (::mkdirat(dir.get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST)
                return Error{quote_path(name) + ": " + os_error_text(errno)};
            Fd next(::openat(dir.get(), parts[i].c_str(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.get() < 0)
                return Error{quote_path(name) + ": " + os_error_text(errno)};
            dir = std::move(next);
        }
        return dir;
    }

    Result<void> folder(const std::vector<std::string>& parts, const std::string& name) {
        auto dir = open_folders(parts, parts.size(), name);
        if (!dir)
            return Error{dir.error()};
        return {};
    }

    Result<void> file(const std::vector<std::string>& parts, const std::string& name,
                      std::uint64_t size, bool executable, Input& in) {
        if (parts.empty())
            return Error{"file entry without a name"};
        auto dir = open_folders(parts, parts.size() - 1, name);
        if (!dir)
            return Error{dir.error()};
        Fd out(::openat(dir->get(), parts.back().c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        executable ? 0755 : 0644));
        if (out.get() < 0) {
            if (errno == EEXIST)
                return Error{"entry stands twice: " + quote_path(name)};
            return Error{quote_path(name) + ": " + os_error_text(errno)};
        }
        // The umask must not narrow what the installed tree needs.
        if (::fchmod(out.get(), executable ? 0755 : 0644) != 0)
            return Error{quote_path(name) + ": " + os_error_text(errno)};
        std::vector<char> buffer(1 << 16);
        std::uint64_t left = size;
        while (left > 0) {
            std::size_t chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
            if (!in.read(buffer.data(), chunk))
                return Error{in.error()};
            std::size_t done = 0;
            while (done < chunk) {
                ssize_t n = ::write(out.get(), buffer.data() + done, chunk - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return Error{quote_path(name) + ": " + os_error_text(errno)};
                done += static_cast<std::size_t>(n);
            }
            left -= chunk;
        }
        if (::close(out.release()) != 0)
            return Error{quote_path(name) + ": " + os_error_text(errno)};
        return in.skip(padded(size) - size) ? Result<void>() : Result<void>(Error{in.error()});
    }

private:
    int root_;
};

Result<void> unpack(Input& in, int root) {
    Unpacker unpacker(root);
    std::optional<std::string> long_name;
    std::array<char, kBlock> block{};
    for (;;) {
        if (!in.read(block.data(), kBlock)) {
            return Error{in.truncated() ? "archive ends without its end marker" : in.error()};
        }
        const char* h = block.data();
        if (std::all_of(block.begin(), block.end(), [](char c) { return c == '\0'; }))
            return {};
        std::string_view magic(h + 257, 6);
        const bool posix = magic == std::string_view("ustar\0", 6);
        if (!posix && magic != "ustar ")
            return Error{"not a tar archive"};
        if (!checksum_matches(h))
            return Error{"damaged tar header"};
        auto size = octal(h, 124, 12);
        if (!size)
            return Error{"unreadable entry size"};

        std::string name(field(h, 0, 100));
        std::string_view prefix = field(h, 345, 155);
        if (posix && !prefix.empty())
            name = std::string(prefix) + "/" + name;
        const char type = h[156];

        if (type == 'x' || type == 'L') {
            if (*size > kMaxMetadata)
                return Error{"extended header too large"};
            std::string data(static_cast<std::size_t>(*size), '\0');
            if (!in.read(data.data(), data.size()) || !in.skip(padded(*size) - *size))
                return Error{in.error()};
            if (type == 'L') {
                long_name = data.substr(0, data.find('\0'));
            } else if (auto path = pax_path(data)) {
                long_name = std::move(*path);
            }
            continue;
        }
        if (type == 'g') {
            if (!in.skip(padded(*size)))
                return Error{in.error()};
            continue;
        }
        if (long_name)
            name = std::move(*long_name);
        long_name.reset();

        if (type == '1' || type == '2' || type == 'K')
            return Error{"links are not allowed: " + quote_path(name)};
        if (type != '0' && type != '\0' && type != '5')
            return Error{"unsupported entry type '" + std::string(1, type) +
                         "': " + quote_path(name)};
        auto parts = components(name);
        if (!parts)
            return Error{parts.error()};
        if (type == '5') {
            if (auto made = unpacker.folder(*parts, name); !made)
                return made;
            if (!in.skip(padded(*size)))
                return Error{in.error()};
            continue;
        }
        auto mode = octal(h, 100, 8);
        const bool executable = mode && (*mode & 0111) != 0;
        if (auto made = unpacker.file(*parts, name, *size, executable, in); !made)
            return made;
    }
}

}  // namespace

Result<void> unpack_tar(const std::filesystem::path& archive, const std::filesystem::path& dest) {
    Fd root(::open(dest.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.get() < 0)
        return Error{"package: " + quote_path(dest) + ": " + os_error_text(errno)};
    int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Error{"package: " + quote_path(archive) + ": " + os_error_text(errno)};
    gzFile file = gzdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return Error{"package: cannot read the archive"};
    }
    Input in(file);
    if (auto done = unpack(in, root.get()); !done)
        return Error{"package: " + done.error()};
    return {};
}

}  // namespace pondrik

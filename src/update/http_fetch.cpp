#include "update/http_fetch.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include "text/error_text.h"

namespace pondrik {
namespace {

struct CurlUrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

std::string url_part(CURLU* url, CURLUPart part) {
    CurlText out;
    if (curl_url_get(url, part, &out.text, 0) != CURLUE_OK || !out.text)
        return {};
    return out.text;
}

bool loopback_host(const std::string& host) {
    if (host == "[::1]")
        return true;
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class Transfer {
public:
    explicit Transfer(const std::string& url, const FetchLimits& limits)
        : curl_(curl_easy_init()), url_(url) {
        if (!curl_)
            return;
        CURL* c = curl_.get();
        errors_[0] = '\0';
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors_);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, url.rfind("https:", 0) == 0 ? "https" : "http");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connect_secs);
        curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.total_secs);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stall_secs);
        curl_easy_setopt(c, CURLOPT_USERAGENT, "pondrik-updater");
    }

    template <class Sink>
    Result<void> run(Sink& sink) {
        if (!curl_)
            return Error{"cannot start a transfer"};
        CURL* c = curl_.get();
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::write<Sink>);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
        CURLcode code = curl_easy_perform(c);
        if (code == CURLE_OK)
            return {};
        if (code == CURLE_WRITE_ERROR && !sink.error.empty())
            return Error{sink.error};
        std::string detail = errors_[0] ? errors_ : curl_easy_strerror(code);
        return Error{"cannot fetch " + url_ + ": " + detail};
    }

    std::optional<std::uint64_t> content_length() const {
        curl_off_t length = -1;
        if (curl_easy_getinfo(curl_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) !=
                CURLE_OK ||
            length < 0) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(length);
    }

private:
    template <class Sink>
    static std::size_t write(char* data, std::size_t size, std::size_t count, void* user) {
        auto* sink = static_cast<Sink*>(user);
        return sink->take(data, size * count) ? size * count : 0;
    }

    std::unique_ptr<CURL, CurlFree> curl_;
    std::string url_;
    char errors_[CURL_ERROR_SIZE];
};

}  // namespace

bool fetch_address_allowed(const std::string& url) {
    std::unique_ptr<CURLU, CurlUrlFree> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    const std::string scheme = url_part(parsed.get(), CURLUPART_SCHEME);
    const std::string host = url_part(parsed.get(), CURLUPART_HOST);
    if (host.empty())
        return false;
    return scheme == "https" || (scheme == "http" && loopback_host(host));
}

std::string address_file_name(const std::string& url) {
    std::unique_ptr<CURLU, CurlUrlFree> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return {};
    const std::string path = url_part(parsed.get(), CURLUPART_PATH);
    const std::string segment = path.substr(path.rfind('/') + 1);
    int length = 0;
    CurlText decoded;
    decoded.text =
        curl_easy_unescape(nullptr, segment.c_str(), static_cast<int>(segment.size()), &length);
    if (!decoded.text)
        return {};
    std::string name(decoded.text, static_cast<std::size_t>(length));
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return {};
    return name;
}

Result<std::string> fetch_text(const std::string& url, const FetchLimits& limits,
                               std::size_t max_bytes) {
    if (!fetch_address_allowed(url))
        return Error{"refusing to fetch " + url + ": not an https address"};
    global_init();
    struct Sink {
        std::string body;
        std::size_t max;
        std::string error;
        bool take(const char* data, std::size_t n) {
            if (body.size() + n > max) {
                error = "answer larger than " + std::to_string(max) + " bytes";
                return false;
            }
            body.append(data, n);
            return true;
        }
    } sink{{}, max_bytes, {}};
    Transfer transfer(url, limits);
    if (auto done = transfer.run(sink); !done)
        return Error{done.error()};
    return std::move(sink.body);
}

Result<void> fetch_to_file(const std::string& url, const std::filesystem::path& file,
                           const FetchLimits& limits, std::uint64_t max_bytes,
                           const ChunkCallback& on_chunk) {
    if (!fetch_address_allowed(url))
        return Error{"refusing to fetch " + url + ": not an https address"};
    global_init();
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Error{"cannot create " + quote_path(file) + ": " + os_error_text(errno)};
    Transfer transfer(url, limits);
    struct Sink {
        int fd;
        Transfer& transfer;
        const ChunkCallback& on_chunk;
        std::uint64_t max;
        std::uint64_t received = 0;
        std::string error;
        bool take(const char* data, std::size_t n) {
            received += n;
            const auto announced = transfer.content_length();
            if (received > max || (announced && *announced > max)) {
                error = "the download is larger than " + std::to_string(max) + " bytes";
                return false;
            }
            std::size_t done = 0;
            while (done < n) {
                ssize_t w = ::write(fd, data + done, n - done);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w < 0) {
                    error = "cannot write the download: " + os_error_text(errno);
                    return false;
                }
                done += static_cast<std::size_t>(w);
            }
            if (on_chunk)
                on_chunk(n, transfer.content_length());
            return true;
        }
    } sink{fd, transfer, on_chunk, max_bytes, 0, {}};
    Result<void> done = transfer.run(sink);
    if (::close(fd) != 0 && done)
        return Error{"cannot write the download: " + os_error_text(errno)};
    return done;
}

}  // namespace pondrik

#include "loopback_url.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>

namespace pondrik::llm {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using Text = std::unique_ptr<char, TextDeleter>;

// One part of a parsed address, or nothing when the address lacks it.
std::optional<std::string> part(CURLU* url, CURLUPart which) {
    char* raw = nullptr;
    if (curl_url_get(url, which, &raw, 0) != CURLUE_OK || raw == nullptr) {
        return std::nullopt;
    }
    Text text(raw);
    return std::string(text.get());
}

}  // namespace

bool is_loopback_address(std::string_view address) {
    const std::string text(address);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        return IN6_IS_ADDR_LOOPBACK(&v6);
    }
    return false;
}

std::optional<std::string> loopback_base_url(std::string_view text) {
    if (text.empty() || text.find_first_of(std::string_view("\0 \t\r\n", 5)) != text.npos) {
        return std::nullopt;
    }
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) {
        return std::nullopt;
    }
    const std::string whole(text);
    if (curl_url_set(url.get(), CURLUPART_URL, whole.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const auto scheme = part(url.get(), CURLUPART_SCHEME);
    if (!scheme || (*scheme != "http" && *scheme != "https")) {
        return std::nullopt;
    }
    if (part(url.get(), CURLUPART_USER) || part(url.get(), CURLUPART_PASSWORD) ||
        part(url.get(), CURLUPART_QUERY) || part(url.get(), CURLUPART_FRAGMENT)) {
        return std::nullopt;
    }
    auto host = part(url.get(), CURLUPART_HOST);
    if (!host) {
        return std::nullopt;
    }
    std::string bare = *host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') {
        bare = bare.substr(1, bare.size() - 2);
    }
    // Only names that never leave the machine: "localhost" is answered by curl itself, without
    // asking a resolver, and every other host must already be a loopback number.
    if (bare != "localhost" && !is_loopback_address(bare)) {
        return std::nullopt;
    }
    std::string base = *scheme + "://" + *host;
    if (const auto port = part(url.get(), CURLUPART_PORT)) {
        base += ":" + *port;
    }
    std::string path = part(url.get(), CURLUPART_PATH).value_or("");
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return base + path;
}

}  // namespace pondrik::llm

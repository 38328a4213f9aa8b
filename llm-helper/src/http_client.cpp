#include "http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <sys/socket.h>

#include <memory>

#include "loopback_url.h"

namespace pondrik::llm {
namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Sink {
    std::string body;
    std::size_t limit = 0;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t length = size * count;
    if (sink->body.size() + length > sink->limit) {
        return 0;  // curl ends the transfer with a write error
    }
    sink->body.append(data, length);
    return length;
}

curl_socket_t open_loopback_socket(void*, curlsocktype, curl_sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    if (address->family == AF_INET) {
        raw = &reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_addr;
    } else if (address->family == AF_INET6) {
        raw = &reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_addr;
    }
    if (raw == nullptr || inet_ntop(address->family, raw, text, sizeof text) == nullptr ||
        !is_loopback_address(text)) {
        return CURL_SOCKET_BAD;
    }
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

std::optional<HttpResponse> perform(const std::string& url, const std::string* json_body,
                                    const HttpLimits& limits) {
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        return std::nullopt;
    }
    CURL* e = easy.get();
    Sink sink;
    sink.limit = limits.max_body;
    std::unique_ptr<curl_slist, ListDeleter> headers;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, open_loopback_socket);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    if (json_body != nullptr) {
        headers.reset(curl_slist_append(nullptr, "Content-Type: application/json"));
        if (!headers) {
            return std::nullopt;
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, json_body->c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(json_body->size()));
    }
    if (curl_easy_perform(e) != CURLE_OK) {
        return std::nullopt;
    }
    HttpResponse response;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(sink.body);
    return response;
}

}  // namespace

std::optional<HttpResponse> LoopbackHttpClient::get(const std::string& url,
                                                    const HttpLimits& limits) {
    return perform(url, nullptr, limits);
}

std::optional<HttpResponse> LoopbackHttpClient::post_json(const std::string& url,
                                                          const std::string& body,
                                                          const HttpLimits& limits) {
    return perform(url, &body, limits);
}

}  // namespace pondrik::llm

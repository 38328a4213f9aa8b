#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace pondrik::llm {

struct HttpResponse {
    long status = 0;
    std::string body;
};

// How long one exchange may take, and how much of an answer is read at most.
struct HttpLimits {
    std::chrono::milliseconds connect{1000};
    std::chrono::milliseconds total{3000};
    std::size_t max_body = 1 << 20;
};

// The model server's side of the companion: plain requests to an address on this computer.
// Nothing means no answer at all (refused, timed out, cut off or larger than the limit).
class HttpClient {
public:
    virtual ~HttpClient() = default;

    virtual std::optional<HttpResponse> get(const std::string& url, const HttpLimits& limits) = 0;
    virtual std::optional<HttpResponse> post_json(const std::string& url, const std::string& body,
                                                  const HttpLimits& limits) = 0;
};

// libcurl, held to loopback: no proxy, no redirect, and a socket is opened only towards a
// loopback address, whatever a name resolves to.
class LoopbackHttpClient : public HttpClient {
public:
    std::optional<HttpResponse> get(const std::string& url, const HttpLimits& limits) override;
    std::optional<HttpResponse> post_json(const std::string& url, const std::string& body,
                                          const HttpLimits& limits) override;
};

}  // namespace pondrik::llm

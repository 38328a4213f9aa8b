#pragma once

// A model server on 127.0.0.1 for tests: it lists models and answers chat completions as told, or
// misbehaves on purpose (hangs, garbage, a huge body, an HTTP error). It serves one connection at
// a time on a thread of its own and remembers every request.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pondrik::testing {

class FakeModelServer {
public:
    enum class Behaviour { kAnswer, kHang, kGarbage, kHugeBody, kServerError };

    struct Request {
        std::string method;
        std::string path;
        std::string body;
    };

    // On `port`, or on one the system picks when 0.
    explicit FakeModelServer(int port = 0) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeModelServer() { stop(); }
    FakeModelServer(const FakeModelServer&) = delete;
    FakeModelServer& operator=(const FakeModelServer&) = delete;

    // Ends serving and closes the port: later connections are refused.
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (listener_ >= 0) {
            ::close(listener_);
            listener_ = -1;
        }
    }

    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }

    // The model list's raw "data" array, and the text of every chat answer.
    void set_models_json(std::string data) { set(models_json_, std::move(data)); }
    void set_answer(std::string text) { set(answer_, std::move(text)); }
    void set_behaviour(Behaviour behaviour) { behaviour_ = behaviour; }

    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int connections() const { return connections_; }

private:
    void set(std::string& field, std::string value) {
        std::lock_guard lock(mutex_);
        field = std::move(value);
    }

    // Waits for the socket to become readable, giving up when the server stops.
    bool wait_readable(int fd) const {
        while (!stopping_) {
            pollfd entry{fd, POLLIN, 0};
            const int ready = ::poll(&entry, 1, 20);
            if (ready > 0) {
                return true;
            }
            if (ready < 0) {
                return false;
            }
        }
        return false;
    }

    void serve() {
        while (wait_readable(listener_)) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            ++connections_;
            handle(client);
            ::close(client);
        }
    }

    static std::string escape_json(const std::string& text) {
        std::string out;
        for (const char c : text) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (c == '\n') {
                out += "\\n";
            } else {
                out += c;
            }
        }
        return out;
    }

    void send_all(int fd, const std::string& data) const {
        std::size_t sent = 0;
        while (sent < data.size() && !stopping_) {
            const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    void reply(int fd, int status, const std::string& body) const {
        send_all(fd, "HTTP/1.1 " + std::to_string(status) +
                         " X\r\nContent-Type: application/json\r\nConnection: close\r\n"
                         "Content-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body);
    }

    void handle(int fd) {
        std::string data;
        std::size_t header_end = std::string::npos;
        std::size_t wanted = 0;
        char buffer[4096];
        while (true) {
            if (header_end == std::string::npos) {
                header_end = data.find("\r\n\r\n");
                if (header_end != std::string::npos) {
                    const auto at = data.find("Content-Length: ");
                    wanted = at != std::string::npos && at < header_end
                                 ? std::stoul(data.substr(at + 16))
                                 : 0;
                }
            }
            if (header_end != std::string::npos && data.size() >= header_end + 4 + wanted) {
                break;
            }
            if (!wait_readable(fd)) {
                return;
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return;
            }
            data.append(buffer, static_cast<std::size_t>(n));
        }
        Request request;
        const auto first_space = data.find(' ');
        request.method = data.substr(0, first_space);
        request.path =
            data.substr(first_space + 1, data.find(' ', first_space + 1) - first_space - 1);
        request.body = data.substr(header_end + 4, wanted);
        std::string models;
        std::string answer;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            models = models_json_;
            answer = answer_;
        }
        switch (behaviour_.load()) {
            case Behaviour::kHang:
                // Holds the connection open until the client gives up or the server stops.
                while (wait_readable(fd) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
                }
                return;
            case Behaviour::kGarbage:
                reply(fd, 200, "<html>not a model server</html>");
                return;
            case Behaviour::kHugeBody:
                reply(fd, 200, std::string(64u << 20, ' '));
                return;
            case Behaviour::kServerError:
                reply(fd, 500, R"({"error":"overloaded"})");
                return;
            case Behaviour::kAnswer:
                break;
        }
        if (request.method == "GET" && request.path == "/v1/models") {
            reply(fd, 200, R"({"object":"list","data":)" + models + "}");
        } else if (request.method == "POST" && request.path == "/v1/chat/completions") {
            reply(fd, 200,
                  R"({"choices":[{"index":0,"message":{"role":"assistant","content":")" +
                      escape_json(answer) + R"("},"finish_reason":"stop"}]})");
        } else {
            reply(fd, 404, R"({"error":"not found"})");
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<Behaviour> behaviour_{Behaviour::kAnswer};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::string models_json_ = R"([{"id":"tiny-instruct","object":"model"}])";
    std::string answer_ = "coding";
    std::vector<Request> requests_;
};

}  // namespace pondrik::testing

#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http_client.h"
#include "model.h"

namespace pondrik::llm {

// Where the model server is and which of its models to use.
struct LocalServerSettings {
    // The server's base address ("http://127.0.0.1:11434/v1"); nothing when the configured address
    // does not name this computer, which makes the model unusable without any connection.
    std::optional<std::string> base_url;
    // The model to ask; empty means the first the server lists.
    std::string model;
    HttpLimits listing{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000), 1 << 20};
    // Below the main program's 20 s wait for an answer, with the listing that may come first.
    HttpLimits chat{std::chrono::milliseconds(1000), std::chrono::milliseconds(15000), 1 << 20};

    // From PONDRIK_MODEL_URL (default http://127.0.0.1:11434/v1) and PONDRIK_MODEL.
    static LocalServerSettings from_environment();
};

// A language model served on this computer through the common chat-completions interface
// ("GET /models", "POST /chat/completions", no streaming). Each session sends its instructions as
// the system message and each prompt as the user message, with no generation options, so that
// the server's own defaults hold.
class LocalServerModel : public LanguageModel {
public:
    // `log` (standard error when null) hears one line whenever what availability() finds changes.
    LocalServerModel(LocalServerSettings settings, HttpClient& http, std::FILE* log = nullptr)
        : settings_(std::move(settings)), http_(http), log_(log) {}

    Availability availability() override;
    std::unique_ptr<ModelSession> open_session(const std::string& instructions) override;

private:
    // The server's model ids, or nothing when it does not answer with a list.
    std::optional<std::vector<std::string>> list_models();
    // The model a session uses, when the server offers it.
    std::optional<std::string> chosen_model(const std::vector<std::string>& listed) const;

    // Writes `line` unless it is the one written last.
    void report(std::string line);

    LocalServerSettings settings_;
    HttpClient& http_;
    std::FILE* log_;
    std::string reported_;
};

}  // namespace pondrik::llm

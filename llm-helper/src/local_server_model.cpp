#include "local_server_model.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "loopback_url.h"

namespace pondrik::llm {
namespace {

constexpr const char* kDefaultUrl = "http://127.0.0.1:11434/v1";

bool succeeded(const std::optional<HttpResponse>& response) {
    return response && response->status >= 200 && response->status < 300;
}

class ChatSession : public ModelSession {
public:
    ChatSession(std::string url, std::string model, std::string instructions, HttpClient& http,
                const HttpLimits& limits)
        : url_(std::move(url)),
          model_(std::move(model)),
          instructions_(std::move(instructions)),
          http_(http),
          limits_(limits) {}

    std::optional<std::string> respond(const std::string& prompt) override {
        const nlohmann::json request = {
            {"model", model_},
            {"messages", nlohmann::json::array({{{"role", "system"}, {"content", instructions_}},
                                                {{"role", "user"}, {"content", prompt}}})},
            {"stream", false},
        };
        const auto response = http_.post_json(url_, request.dump(), limits_);
        if (!succeeded(response)) {
            return std::nullopt;
        }
        const auto body = nlohmann::json::parse(response->body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            return std::nullopt;
        }
        const auto choices = body.find("choices");
        if (choices == body.end() || !choices->is_array() || choices->empty()) {
            return std::nullopt;
        }
        const auto& first = choices->front();
        if (!first.is_object() || !first.contains("message") || !first["message"].is_object()) {
            return std::nullopt;
        }
        const auto& message = first["message"];
        const auto content = message.find("content");
        if (content == message.end() || !content->is_string()) {
            return std::nullopt;
        }
        return content->get<std::string>();
    }

private:
    std::string url_;
    std::string model_;
    std::string instructions_;
    HttpClient& http_;
    HttpLimits limits_;
};

}  // namespace

LocalServerSettings LocalServerSettings::from_environment() {
    LocalServerSettings settings;
    const char* url = std::getenv("PONDRIK_MODEL_URL");
    settings.base_url = loopback_base_url(url != nullptr && *url != '\0' ? url : kDefaultUrl);
    if (const char* model = std::getenv("PONDRIK_MODEL")) {
        settings.model = model;
    }
    return settings;
}

std::optional<std::vector<std::string>> LocalServerModel::list_models() {
    const auto response = http_.get(*settings_.base_url + "/models", settings_.listing);
    if (!succeeded(response)) {
        return std::nullopt;
    }
    const auto body = nlohmann::json::parse(response->body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        return std::nullopt;
    }
    const auto data = body.find("data");
    if (data == body.end() || !data->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> ids;
    for (const auto& entry : *data) {
        if (entry.is_object() && entry.contains("id") && entry["id"].is_string() &&
            !entry["id"].get<std::string>().empty()) {
            ids.push_back(entry["id"].get<std::string>());
        }
    }
    return ids;
}

std::optional<std::string> LocalServerModel::chosen_model(
    const std::vector<std::string>& listed) const {
    if (settings_.model.empty()) {
        return listed.empty() ? std::nullopt : std::optional(listed.front());
    }
    if (std::find(listed.begin(), listed.end(), settings_.model) == listed.end()) {
        return std::nullopt;
    }
    return settings_.model;
}

void LocalServerModel::report(std::string line) {
    if (line == reported_) {
        return;
    }
    reported_ = std::move(line);
    std::FILE* out = log_ ? log_ : stderr;
    std::fprintf(out, "[llm] %s\n", reported_.c_str());
    std::fflush(out);
}

Availability LocalServerModel::availability() {
    if (!settings_.base_url) {
        report("the model server address is not on this computer; no local model");
        return Availability::kDeviceNotEligible;
    }
    const std::string& url = *settings_.base_url;
    const auto listed = list_models();
    if (!listed) {
        report("no local model server at " + url);
        return Availability::kDeviceNotEligible;
    }
    const std::optional<std::string> model = chosen_model(*listed);
    if (!model) {
        report("local model server at " + url + " offers " +
               (settings_.model.empty() ? std::string("no model") : "no model " + settings_.model));
        return Availability::kModelNotReady;
    }
    report("local model server at " + url + ", model " + *model);
    return Availability::kAvailable;
}

std::unique_ptr<ModelSession> LocalServerModel::open_session(const std::string& instructions) {
    if (!settings_.base_url) {
        return nullptr;
    }
    std::string model = settings_.model;
    if (model.empty()) {
        const auto listed = list_models();
        if (!listed || listed->empty()) {
            return nullptr;
        }
        model = listed->front();
    }
    return std::make_unique<ChatSession>(*settings_.base_url + "/chat/completions",
                                         std::move(model), instructions, http_, settings_.chat);
}

}  // namespace pondrik::llm

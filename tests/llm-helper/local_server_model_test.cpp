// The model behind a local model server, against a fake server on 127.0.0.1.
#include <gtest/gtest.h>
#include <cstdio>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "../support/fake_model_server.h"
#include "http_client.h"
#include "instructions.h"
#include "local_server_model.h"
#include "loopback_url.h"
#include "operations.h"
#include "prompts.h"

namespace pondrik::llm {
namespace {

using testing::FakeModelServer;
using namespace std::chrono_literals;

TEST(LoopbackUrl, KeepsOnlyAddressesOfThisComputer) {
    struct Case {
        const char* given;
        std::optional<std::string> kept;
    };
    const Case cases[] = {
        {"http://127.0.0.1:11434/v1", "http://127.0.0.1:11434/v1"},
        {"http://127.0.0.1:8080/v1/", "http://127.0.0.1:8080/v1"},
        {"http://127.8.9.10/", "http://127.8.9.10"},
        {"http://localhost:1234/v1", "http://localhost:1234/v1"},
        {"http://[::1]:8080/v1", "http://[::1]:8080/v1"},
        {"https://localhost/v1", "https://localhost/v1"},
        {"http://192.168.1.20:11434/v1", std::nullopt},
        {"http://10.0.0.1/v1", std::nullopt},
        {"http://example.com/v1", std::nullopt},
        {"http://localhost.example.com/v1", std::nullopt},
        {"http://127.0.0.1.example.com/v1", std::nullopt},
        {"http://127.0.0.1@example.com/v1", std::nullopt},
        {"http://user:secret@127.0.0.1/v1", std::nullopt},
        {"http://[::ffff:8.8.8.8]/v1", std::nullopt},
        {"http://[fe80::1]/v1", std::nullopt},
        {"ftp://127.0.0.1/v1", std::nullopt},
        {"file:///tmp/socket", std::nullopt},
        {"http://127.0.0.1/v1?x=1", std::nullopt},
        {"127.0.0.1:11434", std::nullopt},
        {"", std::nullopt},
        {"http://127.0.0.1 /v1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(loopback_base_url(c.given), c.kept) << c.given;
    }
}

// Counts what would have gone out, and answers nothing.
class CountingHttp : public HttpClient {
public:
    std::optional<HttpResponse> get(const std::string&, const HttpLimits&) override {
        ++calls;
        return std::nullopt;
    }
    std::optional<HttpResponse> post_json(const std::string&, const std::string&,
                                          const HttpLimits&) override {
        ++calls;
        return std::nullopt;
    }
    int calls = 0;
};

TEST(LocalServerSettings, ComeFromTheEnvironmentAndRefuseOtherComputers) {
    ::unsetenv("PONDRIK_MODEL_URL");
    ::unsetenv("PONDRIK_MODEL");
    auto settings = LocalServerSettings::from_environment();
    EXPECT_EQ(settings.base_url, "http://127.0.0.1:11434/v1");
    EXPECT_EQ(settings.model, "");

    ::setenv("PONDRIK_MODEL_URL", "http://203.0.113.7:11434/v1", 1);
    ::setenv("PONDRIK_MODEL", "tiny-instruct", 1);
    settings = LocalServerSettings::from_environment();
    ::unsetenv("PONDRIK_MODEL_URL");
    ::unsetenv("PONDRIK_MODEL");
    EXPECT_EQ(settings.base_url, std::nullopt);
    EXPECT_EQ(settings.model, "tiny-instruct");

    // Such a model is not eligible and makes no request at all.
    CountingHttp http;
    LocalServerModel model(settings, http);
    EXPECT_EQ(model.availability(), Availability::kDeviceNotEligible);
    EXPECT_EQ(model.open_session("instructions"), nullptr);
    EXPECT_EQ(ModelOperations(model).classify_site("github.com", std::nullopt), std::nullopt);
    EXPECT_EQ(http.calls, 0);
}

class LocalServerModelTest : public ::testing::Test {
protected:
    // A server that answers has all the time a loaded machine may need; one that hangs is given
    // up on soon, so that the failing cases stay quick.
    LocalServerSettings settings(std::string model = "",
                                 std::chrono::milliseconds total = 10s) const {
        LocalServerSettings s;
        s.base_url = server_.base_url();
        s.model = std::move(model);
        s.listing.total = total;
        s.chat.total = total;
        s.listing.max_body = s.chat.max_body = 64 << 10;
        return s;
    }

    FakeModelServer server_;
    LoopbackHttpClient http_;
};

TEST_F(LocalServerModelTest, AvailabilityFollowsWhatTheServerLists) {
    struct Case {
        const char* listed;
        const char* named;
        Availability expected;
    };
    const Case cases[] = {
        {R"([{"id":"tiny-instruct"},{"id":"other"}])", "", Availability::kAvailable},
        {R"([{"id":"tiny-instruct"},{"id":"other"}])", "other", Availability::kAvailable},
        {R"([{"id":"tiny-instruct"}])", "absent-model", Availability::kModelNotReady},
        {R"([])", "", Availability::kModelNotReady},
        {R"([{"object":"model"},{"id":""}])", "", Availability::kModelNotReady},
    };
    for (const auto& c : cases) {
        server_.set_models_json(c.listed);
        LocalServerModel model(settings(c.named), http_);
        EXPECT_EQ(model.availability(), c.expected) << c.listed << " " << c.named;
    }
    EXPECT_EQ(server_.requests().back().path, "/v1/models");

    server_.stop();
    LocalServerModel model(settings(), http_);
    EXPECT_EQ(model.availability(), Availability::kDeviceNotEligible);
}

// Each change of what the probe finds is one line naming the server and the model; a probe that
// finds the same again writes nothing.
TEST_F(LocalServerModelTest, AvailabilityNamesTheServerAndModelOncePerChange) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    server_.set_models_json(R"([{"id":"tiny-instruct"}])");
    LocalServerModel model(settings(), http_, log);
    model.availability();
    model.availability();
    server_.set_models_json(R"([])");
    model.availability();
    server_.stop();
    model.availability();
    model.availability();
    std::rewind(log);
    std::string text;
    for (int c; (c = std::fgetc(log)) != EOF;) {
        text.push_back(static_cast<char>(c));
    }
    std::fclose(log);
    const std::string url = server_.base_url();
    EXPECT_EQ(text, "[llm] local model server at " + url + ", model tiny-instruct\n" +
                        "[llm] local model server at " + url + " offers no model\n" +
                        "[llm] no local model server at " + url + "\n");
}

TEST_F(LocalServerModelTest, OperationsSendInstructionsAndPromptAndCleanTheAnswer) {
    server_.set_models_json(R"([{"id":"first-model"},{"id":"second-model"}])");
    LocalServerModel model(settings(), http_);
    ModelOperations operations(model);

    server_.set_answer("Category: **Social**.");
    EXPECT_EQ(operations.classify_site("reddit.com", "Dive into anything"), "social");

    auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/v1/models");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].path, "/v1/chat/completions");
    const auto sent = nlohmann::json::parse(requests[1].body);
    // No generation options: the server's defaults hold.
    const nlohmann::json expected = {
        {"model", "first-model"},
        {"messages",
         {{{"role", "system"}, {"content", kClassifyInstructions}},
          {{"role", "user"},
           {"content", build_classify_site_prompt("reddit.com", "Dive into anything")}}}},
        {"stream", false},
    };
    EXPECT_EQ(sent, expected);

    const std::string narration = " You coded for **47 minutes** around 10 AM.\n";
    server_.set_answer(narration);
    InsightsPayload insights;
    insights.deepest = InsightsPayload::Deep{"coding", 2820, 10};
    EXPECT_EQ(operations.narrate_insights(insights), narration);
    EXPECT_EQ(nlohmann::json::parse(server_.requests().back().body)["messages"][0]["content"],
              kNarrateInstructions);

    server_.set_answer("I think you are writing the report");
    EXPECT_EQ(operations.suggest_intent("09:00 coding"), std::nullopt);
}

TEST_F(LocalServerModelTest, ANamedModelIsAskedWithoutListing) {
    LocalServerModel model(settings("second-model"), http_);
    server_.set_answer("email");
    EXPECT_EQ(ModelOperations(model).classify_app("org.gnome.Geary", std::nullopt), "email");
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(requests[0].body)["model"], "second-model");
}

TEST_F(LocalServerModelTest, AFailingServerGivesNoText) {
    const FakeModelServer::Behaviour failures[] = {
        FakeModelServer::Behaviour::kHang,
        FakeModelServer::Behaviour::kGarbage,
        FakeModelServer::Behaviour::kHugeBody,
        FakeModelServer::Behaviour::kServerError,
    };
    for (const auto behaviour : failures) {
        server_.set_behaviour(behaviour);
        LocalServerModel model(settings("tiny-instruct", 500ms), http_);
        EXPECT_EQ(ModelOperations(model).classify_site("github.com", std::nullopt), std::nullopt)
            << static_cast<int>(behaviour);
        LocalServerModel listing(settings("", 500ms), http_);
        EXPECT_EQ(listing.availability(), Availability::kDeviceNotEligible)
            << static_cast<int>(behaviour);
    }
}

}  // namespace
}  // namespace pondrik::llm

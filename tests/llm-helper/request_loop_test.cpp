#include "request_loop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "scripted_model.h"

namespace pondrik::llm {
namespace {

using testing::ScriptedModel;

// Runs the loop over `input` and gives back everything it wrote.
std::string run_loop(const std::string& input, LanguageModel& model) {
    // A memory stream cannot be empty, so no input comes from /dev/null.
    std::FILE* in = input.empty() ? std::fopen("/dev/null", "r")
                                  : fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    char* written = nullptr;
    std::size_t written_size = 0;
    std::FILE* out = open_memstream(&written, &written_size);
    run_request_loop(in, out, model);
    std::fclose(in);
    std::fclose(out);
    std::string result(written, written_size);
    std::free(written);
    return result;
}

std::string answer_text(std::string_view line, LanguageModel& model) {
    std::optional<Response> response = answer_request(line, model);
    if (!response) {
        return "<none>";
    }
    return encode_response(*response).value_or("<unencodable>");
}

constexpr const char* kInvalid = R"({"id":-1,"error":"invalid-request"})";

TEST(DecodeRequest, UnreadableLinesAreInvalidRequests) {
    const char* lines[] = {
        " ",
        "not json",
        "[1,2]",
        "{}",
        "\"availability\"",
        R"({"op":"availability"})",
        R"({"id":null,"op":"availability"})",
        R"({"id":"1","op":"availability"})",
        R"({"id":1.5,"op":"availability"})",
        R"({"id":9223372036854775808,"op":"availability"})",
        R"({"id":1})",
        R"({"id":1,"op":7})",
        R"({"id":1,"op":"availability"} x)",
        R"({"id":1,"op":"classify_site","domain":5})",
        R"({"id":1,"op":"classify_site","domain":"a.com","title":[]})",
        R"({"id":1,"op":"classify_app","bundleId":{}})",
        R"({"id":1,"op":"suggest_intent","activitySummary":false})",
        R"({"id":1,"op":"narrate_insights","insights":"x"})",
        R"({"id":1,"op":"narrate_insights","insights":{"deepest":{"category":"coding","durationSecs":60}}})",
        R"({"id":1,"op":"narrate_insights","insights":{"rabbit":{"totalSecs":60,"episodeCount":"2"}}})",
        R"({"id":1,"op":"summarize_takeaway","takeaway":{"period":"day","focusDeltaSecs":1,"switchesDelta":1,"currentFocusSecs":1,"priorFocusSecs":1,"currentSwitches":1}})",
        R"({"id":1,"op":"summarize_takeaway","takeaway":{"period":"day","focusDeltaSecs":1,"switchesDelta":1,"currentFocusSecs":1,"priorFocusSecs":1,"currentSwitches":1,"priorSwitches":1,"goal":{"focus":{"current":1,"target":2,"met":1}}}})",
        R"({"id":1,"op":"summarize_distractions","distractions":{"windowDays":7,"totalMins":0}})",
        R"({"id":1,"op":"summarize_distractions","distractions":{"windowDays":7,"totalMins":9,"sources":[null]}})",
        R"({"id":1,"op":"summarize_distractions","distractions":{"windowDays":7,"totalMins":9,"sources":[{"name":"X","totalMins":9,"sessions":1,"peakHour":3}]}})",
        // A nested record's fault makes even an unused member spoil the line.
        R"({"id":1,"op":"availability","takeaway":{"period":"day"}})",
    };
    ScriptedModel model;
    for (const char* line : lines) {
        EXPECT_EQ(answer_text(line, model), kInvalid) << line;
    }
    EXPECT_EQ(model.sessions_opened, 0);
}

TEST(DecodeRequest, ErrorsThatKeepTheRequestId) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"id":7,"op":"Availability"})", R"({"id":7,"error":"unknown-op"})"},
        {R"({"id":7,"op":"classify"})", R"({"id":7,"error":"unknown-op"})"},
        {R"({"id":7,"op":"classify_site"})", R"({"id":7,"error":"missing-domain"})"},
        {R"({"id":7,"op":"classify_site","domain":null,"title":"t"})",
         R"({"id":7,"error":"missing-domain"})"},
        {R"({"id":7,"op":"classify_app","title":"t"})", R"({"id":7,"error":"missing-bundle-id"})"},
        {R"({"id":7,"op":"narrate_insights"})", R"({"id":7,"error":"missing-insights"})"},
        {R"({"id":7,"op":"suggest_intent","domain":"x"})",
         R"({"id":7,"error":"missing-activity"})"},
        {R"({"id":7,"op":"summarize_takeaway","insights":{}})",
         R"({"id":7,"error":"missing-takeaway"})"},
        {R"({"id":-3,"op":"summarize_distractions"})",
         R"({"id":-3,"error":"missing-distractions"})"},
    };
    ScriptedModel model;
    for (const auto& [line, answer] : cases) {
        EXPECT_EQ(answer_text(line, model), answer) << line;
    }
    EXPECT_EQ(model.sessions_opened, 0);
}

TEST(DecodeRequest, ReadsEveryMemberOfTheRecords) {
    std::optional<Request> request = decode_request(
        R"({"id":9223372036854775807,"op":"x","domain":"d","title":"","bundleId":"b",)"
        R"("insights":{"deepest":{"category":"coding","durationSecs":2820,"startHour":10},)"
        R"("fragmented":{"hour":14,"switchCount":31},"rabbit":{"totalSecs":600,"episodeCount":2}},)"
        R"("activitySummary":"a\n\u00e9","takeaway":{"period":"week","focusDeltaSecs":-1,)"
        R"("switchesDelta":-2,"currentFocusSecs":3,"priorFocusSecs":4,"currentSwitches":5,)"
        R"("priorSwitches":6,"insights":{},"goal":{"switches":{"current":1,"target":2,"met":true}}},)"
        R"("distractions":{"windowDays":7,"totalMins":95,"sources":[{"name":"YouTube",)"
        R"("totalMins":95,"sessions":9,"peakHour":21,"daysPresent":5}]},"extra":{"deep":[[[]]]}})");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->id, 9223372036854775807);
    EXPECT_EQ(request->title, "");
    EXPECT_EQ(request->bundle_id, "b");
    EXPECT_EQ(request->insights->deepest->duration_secs, 2820);
    EXPECT_EQ(request->insights->fragmented->switch_count, 31);
    EXPECT_EQ(request->insights->rabbit->episode_count, 2);
    EXPECT_EQ(request->activity_summary, "a\n\u00e9");
    EXPECT_EQ(request->takeaway->switches_delta, -2);
    EXPECT_EQ(request->takeaway->prior_switches, 6);
    EXPECT_FALSE(request->takeaway->insights->deepest);
    EXPECT_FALSE(request->takeaway->goal->focus);
    EXPECT_TRUE(request->takeaway->goal->switches->met);
    ASSERT_EQ(request->distractions->sources.size(), 1u);
    EXPECT_EQ(request->distractions->sources[0].days_present, 5);
}

TEST(AnswerRequest, AvailabilityIsReadAfreshAndNeedsNoSession) {
    ScriptedModel model;
    EXPECT_EQ(answer_text(R"({"id":1,"op":"availability"})", model),
              R"({"id":1,"result":"available"})");
    model.current_availability = Availability::kModelNotReady;
    EXPECT_EQ(answer_text(R"({"id":2,"op":"availability","domain":"x","foo":[1]})", model),
              R"({"id":2,"result":"model-not-ready"})");
    model.current_availability = Availability::kIntelligenceNotEnabled;
    EXPECT_EQ(answer_text(R"({"id":3,"op":"availability"})", model),
              R"({"id":3,"result":"apple-intelligence-not-enabled"})");
    model.current_availability = Availability::kUnavailable;
    EXPECT_EQ(answer_text(R"({"id":4,"op":"availability"})", model),
              R"({"id":4,"result":"unavailable"})");
    EXPECT_EQ(model.availability_reads, 4);
    EXPECT_EQ(model.sessions_opened, 0);
}

TEST(AnswerRequest, OperationsPutTheirTextInTheirMember) {
    ScriptedModel model;
    const std::pair<const char*, const char*> cases[] = {
        {R"({"id":2,"op":"classify_site","domain":"github.com","takeaway":null})",
         R"({"id":2,"category":"coding"})"},
        {R"({"id":3,"op":"classify_app","bundleId":"com.tinyspeck.slackmacgap"})",
         R"({"id":3,"category":"work-chat"})"},
        {R"({"id":4,"op":"narrate_insights","insights":{}})",
         R"({"id":4,"narration":"A quiet \"start\"."})"},
        {R"({"id":5,"op":"suggest_intent","activitySummary":"Code 20m"})",
         R"({"id":5,"result":"fixing the build"})"},
        {R"({"id":6,"op":"summarize_takeaway","takeaway":{"period":"day","focusDeltaSecs":0,)"
         R"("switchesDelta":0,"currentFocusSecs":0,"priorFocusSecs":0,"currentSwitches":0,)"
         R"("priorSwitches":0}})",
         R"({"id":6,"narration":"Steady as yesterday."})"},
        {R"({"id":7,"op":"summarize_distractions","distractions":{"windowDays":7,"totalMins":0,)"
         R"("sources":[]}})",
         R"({"id":7})"},
        {R"({"id":8,"op":"suggest_intent","activitySummary":"x"})", R"({"id":8})"},
    };
    model.say("Coding");
    model.say("work-chat");
    model.say("A quiet \"start\".");
    model.say("fixing the build");
    model.say("Steady as yesterday.");
    model.say("none");
    model.throw_next();
    for (const auto& [line, answer] : cases) {
        EXPECT_EQ(answer_text(line, model), answer) << line;
    }
}

TEST(RequestLoop, AnswersLineByLineInOrder) {
    ScriptedModel model;
    model.say("email");
    std::string input =
        "\n"
        "{\"id\":1,\"op\":\"availability\"}\r\n"
        "\n"
        "\r\n"
        "{\"id\":2,\"op\":\"classify_site\",\"domain\":\"mail.example.com\"}\n"
        "{\"id\":3,\"op\":\"nope\"}";  // the last line has no line feed
    EXPECT_EQ(run_loop(input, model),
              "{\"id\":1,\"result\":\"available\"}\n"
              "{\"id\":2,\"category\":\"email\"}\n"
              "{\"id\":3,\"error\":\"unknown-op\"}\n");
}

TEST(RequestLoop, NothingForNoInput) {
    ScriptedModel model;
    EXPECT_EQ(run_loop("", model), "");
    EXPECT_EQ(run_loop("\n\n\n", model), "");
}

TEST(RequestLoop, IllFormedUtf8IsReplacedBeforeDecoding) {
    ScriptedModel model;
    model.say("unsure");
    EXPECT_EQ(
        run_loop("{\"id\":4,\"op\":\"suggest_intent\",\"activitySummary\":\"a\xFF\"}\n", model),
        "{\"id\":4}\n");
    ASSERT_EQ(model.exchanges.size(), 1u);
    EXPECT_EQ(model.exchanges[0].prompt, "a\uFFFD\n\nWhat are you likely working on right now?");
    // Outside a string the replacement character is still not JSON.
    EXPECT_EQ(run_loop("\xFF{}\n", model), std::string(kInvalid) + "\n");
}

TEST(RequestLoop, UnencodableAnswerIsSkipped) {
    ScriptedModel model;
    model.say("bad \xC3 text");
    std::string input =
        "{\"id\":1,\"op\":\"narrate_insights\",\"insights\":{}}\n"
        "{\"id\":2,\"op\":\"availability\"}\n";
    EXPECT_EQ(run_loop(input, model), "{\"id\":2,\"result\":\"available\"}\n");
}

TEST(RequestLoop, HugeLines) {
    ScriptedModel model;
    const std::size_t ten_mb = 10 * 1024 * 1024;
    std::string nested(ten_mb, '[');
    std::string objects;
    for (std::size_t i = 0; i < ten_mb / 5; ++i) {
        objects += "{\"a\":";
    }
    std::string long_domain =
        "{\"id\":5,\"op\":\"classify_site\",\"domain\":\"" + std::string(ten_mb, 'a') + "\"}";
    std::string garbage(ten_mb, '\x80');
    model.say("none of these");
    std::string input = nested + "\n" + objects + "\n" + garbage + "\n" + long_domain + "\n" +
                        "{\"id\":6,\"op\":\"availability\"}\n";
    EXPECT_EQ(run_loop(input, model), std::string(kInvalid) + "\n" + kInvalid + "\n" + kInvalid +
                                          "\n" + "{\"id\":5}\n" +
                                          "{\"id\":6,\"result\":\"available\"}\n");
    ASSERT_EQ(model.exchanges.size(), 1u);
    EXPECT_EQ(model.exchanges[0].prompt.size(),
              ten_mb + std::string("Domain: ''\n\nCategory:").size());
}

}  // namespace
}  // namespace pondrik::llm

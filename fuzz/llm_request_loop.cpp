// The companion's request loop: every request line that is not empty gets exactly one answer
// line, a JSON object carrying the request's id (-1 for a line that is no request), whatever the
// lines hold and whatever the model says or throws.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "json/parse.h"
#include "model.h"
#include "records.h"
#include "request_loop.h"
#include "text.h"

using namespace pondrik;

namespace {

// Says the same text to every prompt, or throws.
class FuzzModel : public llm::LanguageModel {
public:
    llm::Availability availability() override { return availability_; }
    std::unique_ptr<llm::ModelSession> open_session(const std::string&) override {
        return std::make_unique<Session>(*this);
    }

    llm::Availability availability_ = llm::Availability::kAvailable;
    std::string reply;
    bool throws = false;

private:
    class Session : public llm::ModelSession {
    public:
        explicit Session(FuzzModel& model) : model_(model) {}
        std::optional<std::string> respond(const std::string&) override {
            if (model_.throws) {
                throw std::runtime_error("model failed");
            }
            return model_.reply;
        }

    private:
        FuzzModel& model_;
    };
};

// The lines of `text`, each with whether a line feed ended it.
std::vector<std::pair<std::string, bool>> split_lines(const std::string& text) {
    std::vector<std::pair<std::string, bool>> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool ended = end != std::string::npos;
        if (!ended) {
            end = text.size();
        }
        lines.emplace_back(text.substr(start, end - start), ended);
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    FuzzModel model;
    model.availability_ = input.PickValueInArray({llm::Availability::kAvailable,
                                                  llm::Availability::kDeviceNotEligible,
                                                  llm::Availability::kModelNotReady});
    model.throws = input.ConsumeBool();
    // What a model server sends arrives as JSON text, so it is UTF-8.
    model.reply = llm::replace_invalid_utf8(input.ConsumeRandomLengthString(512));
    std::string requests = input.ConsumeRemainingBytesAsString();
    if (requests.empty()) {
        return 0;
    }

    std::FILE* in = ::fmemopen(requests.data(), requests.size(), "r");
    char* out_buffer = nullptr;
    std::size_t out_size = 0;
    std::FILE* out = ::open_memstream(&out_buffer, &out_size);
    fuzz::check(in != nullptr && out != nullptr, "memory streams");
    llm::run_request_loop(in, out, model);
    std::fclose(in);
    std::fclose(out);
    const std::string answers(out_buffer, out_size);
    std::free(out_buffer);

    std::vector<std::int64_t> expected_ids;
    for (auto [line, ended] : split_lines(requests)) {
        // A carriage return is part of the line ending only before a line feed.
        if (ended && !line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        std::optional<llm::Request> request = llm::decode_request(llm::replace_invalid_utf8(line));
        expected_ids.push_back(request ? request->id : -1);
    }
    fuzz::check(answers.empty() || answers.back() == '\n', "answers end with a line feed", answers);
    std::vector<std::string> lines;
    for (auto& [line, ended] : split_lines(answers)) {
        lines.push_back(std::move(line));
    }
    fuzz::check(lines.size() == expected_ids.size(), "one answer line per request line", answers);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Result<json::Value> answer = json::parse(lines[i]);
        fuzz::check(static_cast<bool>(answer) && answer->is_object(), "an answer is a JSON object",
                    lines[i]);
        const json::Value* id = answer->find("id");
        fuzz::check(
            id != nullptr && id->is_number() && id->text() == std::to_string(expected_ids[i]),
            "an answer carries its request's id", lines[i]);
    }
    return 0;
}

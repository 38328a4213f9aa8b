#include "request_loop.h"

#include <cstdlib>
#include <new>
#include <string>

#include "operations.h"
#include "text.h"

namespace pondrik::llm {
namespace {

Response invalid_request() {
    Response response;
    response.id = -1;
    response.error = "invalid-request";
    return response;
}

// Runs the operation that `request.op` names and fills in the answer.
void serve(const Request& request, LanguageModel& model, Response& response) {
    ModelOperations operations(model);
    const std::string& op = request.op;
    if (op == "availability") {
        response.result = availability_text(model.availability());
    } else if (op == "classify_site") {
        if (!request.domain) {
            response.error = "missing-domain";
        } else {
            response.category = operations.classify_site(*request.domain, request.title);
        }
    } else if (op == "classify_app") {
        if (!request.bundle_id) {
            response.error = "missing-bundle-id";
        } else {
            response.category = operations.classify_app(*request.bundle_id, request.title);
        }
    } else if (op == "narrate_insights") {
        if (!request.insights) {
            response.error = "missing-insights";
        } else {
            response.narration = operations.narrate_insights(*request.insights);
        }
    } else if (op == "suggest_intent") {
        if (!request.activity_summary) {
            response.error = "missing-activity";
        } else {
            response.result = operations.suggest_intent(*request.activity_summary);
        }
    } else if (op == "summarize_takeaway") {
        if (!request.takeaway) {
            response.error = "missing-takeaway";
        } else {
            response.narration = operations.summarize_takeaway(*request.takeaway);
        }
    } else if (op == "summarize_distractions") {
        if (!request.distractions) {
            response.error = "missing-distractions";
        } else {
            response.narration = operations.summarize_distractions(*request.distractions);
        }
    } else {
        response.error = "unknown-op";
    }
}

void write_answer(const Response& response, std::FILE* out) {
    std::optional<std::string> text = encode_response(response);
    if (!text) {
        // The main program's timeout covers a request that gets no answer line.
        return;
    }
    text->push_back('\n');
    // A reader that has gone away is not a reason to stop: the loop ends with the input.
    (void)std::fwrite(text->data(), 1, text->size(), out);
    (void)std::fflush(out);
}

}  // namespace

std::optional<Response> answer_request(std::string_view line, LanguageModel& model) {
    if (line.empty()) {
        return std::nullopt;
    }
    try {
        std::optional<Request> request = decode_request(replace_invalid_utf8(line));
        if (!request) {
            return invalid_request();
        }
        Response response;
        response.id = request->id;
        serve(*request, model, response);
        return response;
    } catch (const std::bad_alloc&) {
        // A line too large to hold in memory cannot be a request the main program wrote.
        return invalid_request();
    }
}

void run_request_loop(std::FILE* in, std::FILE* out, LanguageModel& model) {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    while ((length = getline(&buffer, &capacity, in)) >= 0) {
        std::string_view line(buffer, static_cast<std::size_t>(length));
        if (line.ends_with('\n')) {
            line.remove_suffix(1);
            if (line.ends_with('\r')) {
                line.remove_suffix(1);
            }
        }
        if (std::optional<Response> response = answer_request(line, model)) {
            write_answer(*response, out);
        }
    }
    std::free(buffer);
}

}  // namespace pondrik::llm

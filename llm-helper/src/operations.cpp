#include "operations.h"

#include "cleanup.h"
#include "instructions.h"
#include "prompts.h"

namespace pondrik::llm {

std::optional<std::string> ModelOperations::ask(const std::string& instructions,
                                                const std::string& prompt) {
    // Whatever goes wrong inside the model only means that this request gets no text.
    try {
        auto session = model_.open_session(instructions);
        if (!session) {
            return std::nullopt;
        }
        return session->respond(prompt);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> ModelOperations::classify_site(std::string_view domain,
                                                          const std::optional<std::string>& title) {
    auto answer = ask(kClassifyInstructions, build_classify_site_prompt(domain, title));
    return answer ? clean_category(*answer) : std::nullopt;
}

std::optional<std::string> ModelOperations::classify_app(std::string_view bundle_id,
                                                         const std::optional<std::string>& title) {
    auto answer = ask(kClassifyInstructions, build_classify_app_prompt(bundle_id, title));
    return answer ? clean_category(*answer) : std::nullopt;
}

std::optional<std::string> ModelOperations::narrate_insights(const InsightsPayload& insights) {
    // The narration is the model's own voice: it goes back exactly as written.
    return ask(kNarrateInstructions, build_narration_prompt(insights));
}

std::optional<std::string> ModelOperations::suggest_intent(std::string_view activity) {
    auto answer = ask(kSuggestIntentInstructions, build_intent_prompt(activity));
    return answer ? clean_intent(*answer) : std::nullopt;
}

std::optional<std::string> ModelOperations::summarize_takeaway(const TakeawayPayload& takeaway) {
    auto answer = ask(kTakeawayInstructions, build_takeaway_prompt(takeaway));
    return answer ? clean_note(*answer) : std::nullopt;
}

std::optional<std::string> ModelOperations::summarize_distractions(
    const DistractionsPayload& distractions) {
    auto answer = ask(kDistractionsInstructions, build_distractions_prompt(distractions));
    return answer ? clean_note(*answer) : std::nullopt;
}

}  // namespace pondrik::llm

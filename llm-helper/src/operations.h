#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model.h"
#include "records.h"

namespace pondrik::llm {

// The six model operations. Each opens its own session with the operation's instructions, sends one
// prompt, and gives back the cleaned answer or nothing; a model failure is nothing too. Nothing is
// kept from one call to the next.
class ModelOperations {
public:
    explicit ModelOperations(LanguageModel& model) : model_(model) {}

    std::optional<std::string> classify_site(std::string_view domain,
                                             const std::optional<std::string>& title);
    std::optional<std::string> classify_app(std::string_view bundle_id,
                                            const std::optional<std::string>& title);
    std::optional<std::string> narrate_insights(const InsightsPayload& insights);
    std::optional<std::string> suggest_intent(std::string_view activity);
    std::optional<std::string> summarize_takeaway(const TakeawayPayload& takeaway);
    std::optional<std::string> summarize_distractions(const DistractionsPayload& distractions);

private:
    std::optional<std::string> ask(const std::string& instructions, const std::string& prompt);

    LanguageModel& model_;
};

}  // namespace pondrik::llm

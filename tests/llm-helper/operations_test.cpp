#include "operations.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sample_payloads.h"
#include "scripted_model.h"

namespace pondrik::llm {
namespace {

using namespace testing;

// The instruction texts as written down apart from the code, byte for byte.
std::string instructions_fixture(const std::string& name) {
    std::ifstream in(
        std::string(PONDRIK_FIXTURES_DIR) + "/llm-helper/instructions/" + name + ".txt",
        std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ModelOperationsTest : public ::testing::Test {
protected:
    // The one exchange the last call had with the model.
    const ScriptedModel::Exchange& only_exchange() {
        EXPECT_EQ(model.exchanges.size(), 1u);
        EXPECT_EQ(model.sessions_opened, 1);
        return model.exchanges.back();
    }

    ScriptedModel model;
    ModelOperations operations{model};
};

TEST_F(ModelOperationsTest, ClassifySite) {
    model.say(" Coding.\n");
    EXPECT_EQ(operations.classify_site("github.com", std::string("pondrik/pulls")), "coding");
    EXPECT_EQ(only_exchange().instructions, instructions_fixture("classify"));
    EXPECT_EQ(only_exchange().prompt,
              "Domain: 'github.com'\nPage title: 'pondrik/pulls'\n\nCategory:");
}

TEST_F(ModelOperationsTest, ClassifyApp) {
    model.say("unknown");
    EXPECT_EQ(operations.classify_app("com.tinyspeck.slackmacgap", std::nullopt), std::nullopt);
    EXPECT_EQ(only_exchange().instructions, instructions_fixture("classify"));
    EXPECT_EQ(only_exchange().prompt, "Linux app id: 'com.tinyspeck.slackmacgap'\n\nCategory:");
}

TEST_F(ModelOperationsTest, NarrateInsightsGivesTheTextUntouched) {
    InsightsPayload insights = sample_insights();
    model.say("  You coded 47m around 10 AM.\n");
    EXPECT_EQ(operations.narrate_insights(insights), "  You coded 47m around 10 AM.\n");
    EXPECT_EQ(only_exchange().instructions, instructions_fixture("narrate"));
    EXPECT_EQ(only_exchange().prompt, kSampleInsightsPrompt);

    model.say("");
    EXPECT_EQ(operations.narrate_insights(InsightsPayload{}), "");
    EXPECT_EQ(model.exchanges.back().prompt, "Not much logged yet today.");
}

TEST_F(ModelOperationsTest, SuggestIntent) {
    model.say("\"reviewing a pull request\"");
    EXPECT_EQ(operations.suggest_intent("Code 25m, github.com 10m"), "reviewing a pull request");
    EXPECT_EQ(only_exchange().instructions, instructions_fixture("suggest_intent"));
    EXPECT_EQ(only_exchange().prompt,
              "Code 25m, github.com 10m\n\nWhat are you likely working on right now?");
}

TEST_F(ModelOperationsTest, SummarizeTakeaway) {
    TakeawayPayload t = sample_day_takeaway();
    model.say("  You have 45m more focus than by this time yesterday.  ");
    EXPECT_EQ(operations.summarize_takeaway(t),
              "You have 45m more focus than by this time yesterday.");
    EXPECT_EQ(only_exchange().instructions, instructions_fixture("takeaway"));
    EXPECT_EQ(only_exchange().prompt, kSampleDayTakeawayPrompt);

    model.say("None.");
    EXPECT_EQ(operations.summarize_takeaway(t), std::nullopt);
}

TEST_F(ModelOperationsTest, SummarizeDistractions) {
    DistractionsPayload d = sample_distractions();
    model.say("YouTube tends to find you around 9 PM.");
    EXPECT_EQ(operations.summarize_distractions(d), "YouTube tends to find you around 9 PM.");
    EXPECT_EQ(only_exchange().instructions, instructions_fixture("distractions"));
    EXPECT_EQ(only_exchange().prompt, kSampleDistractionsPrompt);

    // Without sources the empty prompt still goes to the model.
    model.say("none");
    EXPECT_EQ(operations.summarize_distractions(DistractionsPayload{7, 0, {}}), std::nullopt);
    EXPECT_EQ(model.exchanges.back().prompt, "");
}

TEST_F(ModelOperationsTest, EachCallHasItsOwnSession) {
    model.say("email");
    model.say("social");
    EXPECT_EQ(operations.classify_site("mail.example.com", std::nullopt), "email");
    EXPECT_EQ(operations.classify_site("reddit.com", std::nullopt), "social");
    EXPECT_EQ(model.sessions_opened, 2);
}

TEST_F(ModelOperationsTest, ModelFailuresGiveNoText) {
    model.throw_next();
    EXPECT_EQ(operations.narrate_insights(InsightsPayload{}), std::nullopt);
    model.fail();
    EXPECT_EQ(operations.suggest_intent("x"), std::nullopt);
    model.throw_next();
    EXPECT_EQ(operations.classify_app("a.b", std::nullopt), std::nullopt);
}

TEST(ModelOperationsWithoutModel, EveryOperationGivesNoText) {
    NoModel model;
    ModelOperations operations(model);
    EXPECT_EQ(operations.classify_site("github.com", std::nullopt), std::nullopt);
    EXPECT_EQ(operations.classify_app("a.b", std::string("t")), std::nullopt);
    EXPECT_EQ(operations.narrate_insights(InsightsPayload{}), std::nullopt);
    EXPECT_EQ(operations.suggest_intent("x"), std::nullopt);
    EXPECT_EQ(operations.summarize_takeaway(TakeawayPayload{}), std::nullopt);
    EXPECT_EQ(operations.summarize_distractions(DistractionsPayload{}), std::nullopt);
}

}  // namespace
}  // namespace pondrik::llm

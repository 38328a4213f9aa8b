#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model.h"

namespace pondrik::llm::testing {

// A model that answers from a script and remembers what each session was given.
class ScriptedModel : public LanguageModel {
public:
    struct Exchange {
        std::string instructions;
        std::string prompt;
    };
    // One scripted reply: a text, a failure (nothing), or a throw.
    struct Reply {
        std::optional<std::string> text;
        bool throws = false;
    };

    void say(std::string text) { replies_.push_back({std::move(text), false}); }
    void fail() { replies_.push_back({std::nullopt, false}); }
    void throw_next() { replies_.push_back({std::nullopt, true}); }

    Availability availability() override {
        ++availability_reads;
        return current_availability;
    }

    std::unique_ptr<ModelSession> open_session(const std::string& instructions) override {
        return std::make_unique<Session>(*this, instructions);
    }

    Availability current_availability = Availability::kAvailable;
    int availability_reads = 0;
    int sessions_opened = 0;
    std::vector<Exchange> exchanges;

private:
    class Session : public ModelSession {
    public:
        Session(ScriptedModel& model, std::string instructions)
            : model_(model), instructions_(std::move(instructions)) {
            ++model_.sessions_opened;
        }
        std::optional<std::string> respond(const std::string& prompt) override {
            model_.exchanges.push_back({instructions_, prompt});
            if (model_.replies_.empty()) {
                throw std::runtime_error("no scripted reply");
            }
            Reply reply = model_.replies_.front();
            model_.replies_.pop_front();
            if (reply.throws) {
                throw std::runtime_error("scripted failure");
            }
            return reply.text;
        }

    private:
        ScriptedModel& model_;
        std::string instructions_;
    };

    std::deque<Reply> replies_;
};

}  // namespace pondrik::llm::testing

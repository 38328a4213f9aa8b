#pragma once

#include <memory>
#include <optional>
#include <string>

namespace pondrik::llm {

// What the system language model says about itself when asked whether it can be used.
enum class Availability {
    kAvailable,
    kDeviceNotEligible,
    kIntelligenceNotEnabled,
    kModelNotReady,
    kUnavailable,
};

// The wire text of an availability, as the main program expects it in the probe's answer.
std::string availability_text(Availability availability);

// One conversation with the model, made for a single request and dropped after it.
class ModelSession {
public:
    virtual ~ModelSession() = default;

    // The model's answer to one prompt, or nothing when the model failed. May also throw; callers
    // treat a throw exactly like nothing.
    virtual std::optional<std::string> respond(const std::string& prompt) = 0;
};

// The on-device model as the companion sees it: its availability, and fresh sessions with fixed
// instructions. Only the availability probe reads availability(); the operations only open
// sessions.
class LanguageModel {
public:
    virtual ~LanguageModel() = default;

    virtual Availability availability() = 0;

    // A new session with the system's default model, no tools and these instructions; null when no
    // model can be had on this system.
    virtual std::unique_ptr<ModelSession> open_session(const std::string& instructions) = 0;
};

// The model of a system without an on-device language model: never eligible, never a session.
class NoModel : public LanguageModel {
public:
    Availability availability() override { return Availability::kDeviceNotEligible; }
    std::unique_ptr<ModelSession> open_session(const std::string&) override { return nullptr; }
};

}  // namespace pondrik::llm

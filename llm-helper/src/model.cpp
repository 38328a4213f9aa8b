#include "model.h"

namespace pondrik::llm {

std::string availability_text(Availability availability) {
    switch (availability) {
        case Availability::kAvailable:
            return "available";
        case Availability::kDeviceNotEligible:
            return "device-not-eligible";
        case Availability::kIntelligenceNotEnabled:
            return "apple-intelligence-not-enabled";
        case Availability::kModelNotReady:
            return "model-not-ready";
        case Availability::kUnavailable:
            break;
    }
    return "unavailable";
}

}  // namespace pondrik::llm

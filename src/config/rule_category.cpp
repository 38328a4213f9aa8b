#include "config/rule_category.h"

namespace pondrik {

std::optional<RuleCategory> RuleCategory::from_id(std::string_view id) {
    for (std::size_t i = 0; i < kCount; ++i) {
        if (kIds[i] == id) {
            return RuleCategory(static_cast<Value>(i));
        }
    }
    return std::nullopt;
}

bool json::Codec<RuleCategory>::read(const Value& v, RuleCategory& out, ReadContext& cx) {
    std::size_t index = 0;
    if (!read_variant(v, RuleCategory::kIds, index, cx)) {
        return false;
    }
    out = RuleCategory(static_cast<RuleCategory::Value>(index));
    return true;
}

}  // namespace pondrik

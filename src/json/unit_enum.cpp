#include "json/unit_enum.h"

namespace pondrik::json {

bool read_unit_variant(const Value& v, std::span<const std::string_view> ids, std::size_t& index,
                       ReadContext& cx) {
    // The shared variant reader takes a null payload only; an empty object is read as the bare
    // name.
    if (v.is_object() && v.members().size() == 1) {
        const Value& payload = v.members().front().value;
        if (payload.is_object() && payload.members().empty()) {
            Value name = Value::string(v.members().front().key);
            name.set_offset(v.offset());
            return read_variant(name, ids, index, cx);
        }
    }
    return read_variant(v, ids, index, cx);
}

}  // namespace pondrik::json

#include "text/base64.h"

#include <sodium.h>

namespace pondrik {

Result<std::string> decode_base64(std::string_view text) {
    if (sodium_init() < 0)
        return Error{"crypto library unavailable"};
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t len = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return Error{"invalid base64: the text is not canonical standard Base64"};
    }
    out.resize(len);
    return out;
}

}  // namespace pondrik

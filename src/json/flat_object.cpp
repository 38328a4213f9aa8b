#include "json/flat_object.h"

#include "json/escapes.h"
#include "json/plain_word.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace pondrik::json {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Each check mirrors what parse() refuses, so that giving up here is the only way to disagree.
class Scanner {
public:
    explicit Scanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool at_end() const { return p_ == end_; }

    // JSON's white space only: other control characters are errors.
    void skip_space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) {
            ++p_;
        }
    }

    bool eat(char c) {
        if (p_ != end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    bool string(std::string_view& raw, bool& escaped) {
        if (!eat('"')) {
            return false;
        }
        const char* start = p_;
        escaped = false;
        skip_plain_words();
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                raw = std::string_view(start, static_cast<std::size_t>(p_ - start));
                ++p_;
                return true;
            }
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                escaped = true;
                if (!escape()) {
                    return false;
                }
                skip_plain_words();
            } else if (c < 0x80) {
                ++p_;
            } else if (!utf8_sequence()) {
                return false;
            } else {
                skip_plain_words();
            }
        }
        return false;
    }

    bool scalar(FlatScalar& out) {
        out = FlatScalar{};
        if (p_ == end_) {
            return false;
        }
        switch (*p_) {
            case '"':
                out.kind = FlatScalar::Kind::string;
                return string(out.raw, out.flag);
            case 't':
                out.kind = FlatScalar::Kind::boolean;
                out.flag = true;
                return word("true");
            case 'f':
                out.kind = FlatScalar::Kind::boolean;
                return word("false");
            case 'n':
                return word("null");
            default:
                out.kind = FlatScalar::Kind::integer;
                return integer(out);
        }
    }

private:
    // Inside a string, eight bytes at a time while they are plain (see is_plain_word).
    void skip_plain_words() {
        while (end_ - p_ >= 8 && is_plain_word(p_)) {
            p_ += 8;
        }
    }

    bool word(std::string_view w) {
        if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) {
            return false;
        }
        p_ += w.size();
        return true;
    }

    // Integers only, and only those that the general parser keeps as integers (a wider one turns
    // into a floating point number, which may overflow).
    bool integer(FlatScalar& out) {
        const char* start = p_;
        out.negative = eat('-');
        const char* digits = p_;
        if (p_ == end_ || !is_digit(*p_)) {
            return false;
        }
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && is_digit(*p_)) {
                ++p_;
            }
        }
        if (p_ != end_ && (is_digit(*p_) || *p_ == '.' || *p_ == 'e' || *p_ == 'E')) {
            return false;
        }
        auto [end, ec] = std::from_chars(digits, p_, out.magnitude);
        if (ec != std::errc() || end != p_) {
            return false;
        }
        if (out.negative &&
            out.magnitude >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
            return false;
        }
        out.raw = std::string_view(start, static_cast<std::size_t>(p_ - start));
        return true;
    }

    // At a backslash.
    bool escape() {
        ++p_;
        if (p_ == end_) {
            return false;
        }
        switch (*p_++) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        if (end_ - p_ < 4) {
            return false;
        }
        const int unit = hex4(p_);
        p_ += 4;
        if (unit < 0 || is_low_surrogate(unit)) {
            return false;
        }
        if (!is_high_surrogate(unit)) {
            return true;
        }
        if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') {
            return false;
        }
        const int low = hex4(p_ + 2);
        p_ += 6;
        return low >= 0 && is_low_surrogate(low);
    }

    // At a byte of 0x80 or more: one well-formed UTF-8 sequence (no overlong forms, no
    // surrogates, nothing beyond U+10FFFF).
    bool utf8_sequence() {
        const std::size_t left = static_cast<std::size_t>(end_ - p_);
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(p_[i]); };
        auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
            return i < left && byte(i) >= lo && byte(i) <= hi;
        };
        const unsigned lead = byte(0);
        std::size_t length = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = cont(1) ? 2 : 0;
        } else if (lead == 0xE0) {
            length = cont(1, 0xA0) && cont(2) ? 3 : 0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            length = cont(1) && cont(2) ? 3 : 0;
        } else if (lead == 0xED) {
            length = cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        } else if (lead == 0xF0) {
            length = cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            length = cont(1) && cont(2) && cont(3) ? 4 : 0;
        } else if (lead == 0xF4) {
            length = cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        }
        p_ += length;
        return length != 0;
    }

    const char* p_;
    const char* end_;
};

}  // namespace

bool scan_flat_object(std::string_view text, FlatObject& out) {
    out.size = 0;
    Scanner s(text);
    s.skip_space();
    if (!s.eat('{')) {
        return false;
    }
    s.skip_space();
    if (!s.eat('}')) {
        for (;;) {
            if (out.size == out.members.size()) {
                return false;
            }
            FlatMember& member = out.members[out.size++];
            bool escaped_key = false;
            if (!s.string(member.key, escaped_key) || escaped_key) {
                return false;
            }
            s.skip_space();
            if (!s.eat(':')) {
                return false;
            }
            s.skip_space();
            if (!s.scalar(member.value)) {
                return false;
            }
            s.skip_space();
            if (s.eat('}')) {
                break;
            }
            if (!s.eat(',')) {
                return false;
            }
            s.skip_space();
        }
    }
    s.skip_space();
    return s.at_end();
}

std::string flat_string(const FlatScalar& s) {
    if (!s.flag) {
        return std::string(s.raw);
    }
    // The scanner has checked every escape, so this only resolves them.
    std::string out;
    out.reserve(s.raw.size());
    const char* p = s.raw.data();
    const char* end = p + s.raw.size();
    while (p != end) {
        if (*p != '\\') {
            out.push_back(*p++);
            continue;
        }
        const char e = p[1];
        p += 2;
        switch (e) {
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                auto cp = static_cast<std::uint32_t>(hex4(p));
                p += 4;
                if (is_high_surrogate(static_cast<int>(cp))) {
                    const auto low = static_cast<std::uint32_t>(hex4(p + 2));
                    p += 6;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, cp);
                break;
            }
            default:  // '"', '\\', '/'
                out.push_back(e);
        }
    }
    return out;
}

}  // namespace pondrik::json

#pragma once

// Test archives: ustar entries written byte by byte, so that tests can make the entries a tar
// tool would refuse to make (links, devices, absolute and ".." paths, damaged headers).
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace pondrik::testing {

struct TarEntry {
    TarEntry(std::string name_, std::string data_ = "", char type_ = '0', unsigned mode_ = 0644,
             std::string link_ = "")
        : name(std::move(name_)),
          data(std::move(data_)),
          type(type_),
          mode(mode_),
          link(std::move(link_)) {}
    std::string name;
    std::string data;
    char type;
    unsigned mode;
    std::string link;
};

inline std::string tar_header(const TarEntry& e, std::size_t size) {
    std::string h(512, '\0');
    auto put = [&](std::size_t offset, const std::string& text, std::size_t max) {
        std::memcpy(h.data() + offset, text.data(), std::min(text.size(), max));
    };
    auto put_octal = [&](std::size_t offset, unsigned long long value, std::size_t width) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%0*llo", static_cast<int>(width - 1), value);
        put(offset, buf, width - 1);
    };
    put(0, e.name, 100);
    put_octal(100, e.mode, 8);
    put_octal(108, 0, 8);
    put_octal(116, 0, 8);
    put_octal(124, size, 12);
    put_octal(136, 1700000000, 12);
    h[156] = e.type;
    put(157, e.link, 100);
    put(257, std::string("ustar\0", 6), 6);
    put(263, "00", 2);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 512; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(h[i]);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06o", sum);
    put(148, buf, 6);
    h[154] = '\0';
    h[155] = ' ';
    return h;
}

inline std::string tar_block(const TarEntry& e) {
    std::string out = tar_header(e, e.data.size()) + e.data;
    out.append((512 - e.data.size() % 512) % 512, '\0');
    return out;
}

// A pax extended header giving the next entry's path.
inline TarEntry pax_path_entry(const std::string& path) {
    std::string record = " path=" + path + "\n";
    std::size_t length = record.size() + 1;
    while (std::to_string(length).size() + record.size() != length)
        ++length;
    return TarEntry{"PaxHeaders/x", std::to_string(length) + record, 'x'};
}

inline std::string make_tar(const std::vector<TarEntry>& entries, bool end_marker = true) {
    std::string out;
    for (const auto& e : entries)
        out += tar_block(e);
    if (end_marker)
        out.append(1024, '\0');
    return out;
}

inline std::string gzip(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace pondrik::testing

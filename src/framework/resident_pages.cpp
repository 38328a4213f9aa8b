#include "framework/resident_pages.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace pondrik {

namespace {

struct Mapping {
    AddressRange range;
    std::string perms;
    std::string path;
    unsigned long inode = 0;
    std::size_t rss_kb = 0;
    // Pages that exist nowhere else: copies written in memory, or swapped out. (Private_Dirty is
    // no sign of them: it counts a file's pages that the page cache has not written back yet.)
    std::size_t own_kb = 0;
};

bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

bool qualifies(const Mapping& m) {
    if (m.perms.size() < 4 || m.perms[0] != 'r' || m.perms[1] != '-' || m.perms[3] != 'p') {
        return false;
    }
    if (m.inode == 0 || m.path.empty() || m.path[0] != '/' || starts_with(m.path, "/dev/") ||
        starts_with(m.path, "/memfd:") || starts_with(m.path, "/SYSV") ||
        m.path.find(" (deleted)") != std::string::npos) {
        return false;
    }
    return m.own_kb == 0;
}

// A mapping's header line: "START-END PERMS OFFSET DEV INODE [PATH]".
bool parse_header(const std::string& line, Mapping& m) {
    std::istringstream in(line);
    std::string range, offset, device;
    if (!(in >> range >> m.perms >> offset >> device >> m.inode)) {
        return false;
    }
    const auto dash = range.find('-');
    if (dash == std::string::npos || m.perms.size() != 4) {
        return false;
    }
    char* end = nullptr;
    m.range.start = std::strtoull(range.c_str(), &end, 16);
    if (end != range.c_str() + dash) {
        return false;
    }
    m.range.end = std::strtoull(range.c_str() + dash + 1, &end, 16);
    if (*end != '\0' || m.range.end <= m.range.start) {
        return false;
    }
    std::getline(in >> std::ws, m.path);
    return true;
}

std::vector<Mapping> read_mappings(std::istream& smaps) {
    std::vector<Mapping> out;
    std::string line;
    while (std::getline(smaps, line)) {
        const auto colon = line.find(':');
        const auto space = line.find(' ');
        // Field lines read "Name:   VALUE kB"; header lines start with the range, which has no
        // colon before its first space.
        if (colon != std::string::npos && (space == std::string::npos || colon < space)) {
            if (out.empty()) {
                continue;
            }
            const std::string name = line.substr(0, colon);
            const std::size_t kb = std::strtoull(line.c_str() + colon + 1, nullptr, 10);
            if (name == "Rss") {
                out.back().rss_kb = kb;
            } else if (name == "Anonymous" || name == "Swap") {
                out.back().own_kb += kb;
            }
            continue;
        }
        Mapping m;
        if (parse_header(line, m)) {
            out.push_back(std::move(m));
        }
    }
    return out;
}

}  // namespace

std::vector<AddressRange> clean_file_mappings(std::istream& smaps) {
    std::vector<AddressRange> out;
    for (const Mapping& m : read_mappings(smaps)) {
        if (qualifies(m)) {
            out.push_back(m.range);
        }
    }
    return out;
}

namespace {

struct ReleaseWalk {
    std::vector<Mapping>
        clean;  // qualifying mappings (the kernel's own, such as the vDSO, never do)
    std::size_t page = 4096;
    ReleasedPages released;
};

bool has_text_relocations(const dl_phdr_info* info) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) {
            continue;
        }
        const auto* dyn =
            reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        for (; dyn->d_tag != DT_NULL; ++dyn) {
            if (dyn->d_tag == DT_TEXTREL ||
                (dyn->d_tag == DT_FLAGS && (dyn->d_un.d_val & DF_TEXTREL) != 0)) {
                return true;
            }
        }
    }
    return false;
}

// The dynamic linker holds its lock while this runs: no library is unmapped meanwhile.
int release_object(dl_phdr_info* info, std::size_t, void* data) {
    auto* walk = static_cast<ReleaseWalk*>(data);
    if (has_text_relocations(info)) {
        return 0;
    }
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) != 0 || ph.p_filesz != ph.p_memsz) {
            continue;
        }
        // Whole pages only: a page at either end may hold part of a neighbouring segment.
        std::uintptr_t start = (info->dlpi_addr + ph.p_vaddr + walk->page - 1) & ~(walk->page - 1);
        std::uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz) & ~(walk->page - 1);
        for (const Mapping& m : walk->clean) {
            const std::uintptr_t from = std::max(start, m.range.start);
            const std::uintptr_t to = std::min(end, m.range.end);
            if (from >= to || m.rss_kb == 0) {
                continue;
            }
            if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0) {
                ++walk->released.mappings;
                walk->released.resident_bytes +=
                    m.rss_kb * 1024 * (to - from) / (m.range.end - m.range.start);
            }
        }
    }
    return 0;
}

}  // namespace

ReleasedPages release_library_pages() {
    ReleaseWalk walk;
    std::ifstream smaps("/proc/self/smaps");
    if (!smaps) {
        return walk.released;
    }
    for (Mapping& m : read_mappings(smaps)) {
        if (qualifies(m)) {
            walk.clean.push_back(std::move(m));
        }
    }
    walk.page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // A mapping found clean cannot gain a page of its own meanwhile: it is read-only.
    ::dl_iterate_phdr(release_object, &walk);
    return walk.released;
}

}  // namespace pondrik

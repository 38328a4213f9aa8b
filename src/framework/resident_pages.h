#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <vector>

namespace pondrik {

// A range of the process's address space.
struct AddressRange {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

// The mappings of an smaps listing (/proc/PID/smaps) whose resident pages can be dropped from the
// process's page tables and read back from the page cache on their next use: private, read-only
// mappings of regular files that hold no page of their own (no copy written in memory, no swap),
// such as a library's code, symbol and relocation tables. A library's relocated data, writable or
// anonymous memory and device, shared-memory or deleted files never qualify.
std::vector<AddressRange> clean_file_mappings(std::istream& smaps);

// What release_clean_file_pages() dropped.
struct ReleasedPages {
    std::size_t mappings = 0;
    std::size_t resident_bytes = 0;  // resident in those mappings just before
};

// Drops the resident pages of the loaded libraries' read-only segments (code, constants, symbol
// and relocation tables) that are clean file mappings (see clean_file_mappings). Start-up touches
// far more of the libraries than the process keeps using (the dynamic linker reads every
// relocation, static constructors run once), and the proportional set size counts each touched
// page until the process unmaps it. Pages in use come back on their next access, at the cost of a
// minor fault each. The libraries are walked under the dynamic linker's lock, so none of them is
// unmapped (and its range reused) meanwhile. Safe from any thread.
ReleasedPages release_library_pages();

}  // namespace pondrik

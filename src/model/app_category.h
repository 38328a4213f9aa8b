#pragma once

namespace pondrik {

// The categoriser's internal view of an activity; never stored, sent or shown.
enum class AppCategory {
    Coding,
    Browsing,
    Writing,
    Reading,
    WorkChat,
    PersonalChat,
    VideoConference,
    Social,
    Entertainment,
    Email,
    Other,
};

}  // namespace pondrik

#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/windows.h"

namespace pondrik {

// The shapes that pages gave their windows under numbers of their choosing: a page that shows the
// same few pictures over and over names a shape it gave before instead of sending it again. At
// most `capacity` shapes are kept per window, the oldest given up first, and all of a window's go
// with its page. Main thread only.
class KeptShapes {
public:
    explicit KeptShapes(std::size_t capacity = 256) : capacity_(capacity) {}

    // Keeps `rects` as shape `id` of the window, in place of any shape kept under that number.
    void keep(const std::string& label, long long id, std::vector<ShapeRect> rects);

    // The shape kept as `id` of the window, or null.
    const std::vector<ShapeRect>* find(const std::string& label, long long id) const;

    // Drops every shape of the window: its page is gone (a new page, or the window closed).
    void forget(const std::string& label);

private:
    struct Window {
        std::map<long long, std::vector<ShapeRect>> shapes;
        std::deque<long long> order;  // ids, oldest first
    };
    std::size_t capacity_;
    std::map<std::string, Window> windows_;
};

}  // namespace pondrik

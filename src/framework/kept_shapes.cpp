#include "framework/kept_shapes.h"

#include <algorithm>

namespace pondrik {

void KeptShapes::keep(const std::string& label, long long id, std::vector<ShapeRect> rects) {
    Window& w = windows_[label];
    auto [it, added] = w.shapes.insert_or_assign(id, std::move(rects));
    if (!added) {
        w.order.erase(std::find(w.order.begin(), w.order.end(), id));
    }
    w.order.push_back(id);
    while (w.order.size() > capacity_) {
        w.shapes.erase(w.order.front());
        w.order.pop_front();
    }
}

const std::vector<ShapeRect>* KeptShapes::find(const std::string& label, long long id) const {
    auto w = windows_.find(label);
    if (w == windows_.end()) {
        return nullptr;
    }
    auto it = w->second.shapes.find(id);
    return it == w->second.shapes.end() ? nullptr : &it->second;
}

void KeptShapes::forget(const std::string& label) {
    windows_.erase(label);
}

}  // namespace pondrik

// bench_shape: how long cutting a window to a shape holds the main thread, for shapes like the
// pet's paintings and for the largest the program takes (1,024 rectangles). Run it on an X display
// without a compositing manager (where the program cuts its window), e.g.
//   dbus-run-session -- tests/support/with-xvfb.sh build/tools/bench/bench_shape
// The time is the wall time of the cut as the program makes it (a region from the rectangles, the
// window's shape from the region) and a round trip to the X server, so that the server's work is
// in.
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Rects = std::vector<cairo_rectangle_int_t>;

// A blob like a pet's outline: a run or two a row, of rows that differ by a pixel, so that hardly
// any two rows merge.
Rects blob(int rows, int shift) {
    Rects rects;
    for (int y = 0; y < rows; ++y) {
        int left = 60 + (y * 7 + shift) % 13;
        rects.push_back({left, 20 + y, 80 + (y % 5), 1});
        if (y % 3 == 0) {
            rects.push_back({left + 100, 20 + y, 20 + (y % 7), 1});
        }
    }
    return rects;
}

// The worst case of a given number: pixels apart from each other.
Rects scattered(int count, int shift) {
    Rects rects;
    for (int i = 0; i < count; ++i) {
        rects.push_back({(i * 2 + shift) % 300, (i * 2 + shift) / 300 * 2 % 300, 1, 1});
    }
    return rects;
}

double cut_ms(GdkWindow* window, const Rects& a, const Rects& b, int times) {
    GdkDisplay* display = gdk_window_get_display(window);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) {
        const Rects& rects = i % 2 ? b : a;
        cairo_region_t* region =
            cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size()));
        gdk_window_shape_combine_region(window, region, 0, 0);
        cairo_region_destroy(region);
        gdk_display_sync(display);
    }
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / times;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 300, 300);
    gtk_widget_show_all(window);
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    GdkWindow* gdk = gtk_widget_get_window(window);
    struct Case {
        const char* name;
        Rects a, b;
    };
    const Case cases[] = {
        {"a pet's painting (about 400 rectangles)", blob(300, 0), blob(300, 1)},
        {"1,024 rectangles, a blob", blob(768, 0), blob(768, 1)},
        {"1,024 rectangles, scattered pixels (the most taken)", scattered(1024, 0),
         scattered(1024, 1)},
        {"20,000 rectangles (refused by the program)", scattered(20000, 0), scattered(20000, 1)},
    };
    std::printf("screen composited: %s\n",
                gdk_screen_is_composited(gdk_screen_get_default()) ? "yes" : "no");
    for (const Case& c : cases) {
        const int times = c.a.size() > 5000 ? 10 : 100;
        std::printf("%-55s %5zu rects  %7.2f ms a cut\n", c.name, c.a.size(),
                    cut_ms(gdk, c.a, c.b, times));
    }
    return 0;
}

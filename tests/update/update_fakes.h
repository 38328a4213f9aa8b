#pragma once

// Dialogs and process control for update checks: dialogs answer from a script, a relaunch is
// counted instead of done.
#include <deque>
#include <functional>
#include <vector>

#include "framework/dialog_service.h"
#include "framework/process_control.h"

namespace pondrik::testing {

class ScriptedDialogs : public DialogService {
public:
    std::vector<MessageDialog> shown;
    std::deque<bool> answers;  // empty: OK
    std::function<void()> while_shown;
    bool show_blocking(const MessageDialog& d) override {
        shown.push_back(d);
        if (while_shown)
            while_shown();
        if (answers.empty())
            return true;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void show_async(const MessageDialog& d, std::function<void(bool)> done) override {
        done(show_blocking(d));
    }
};

class FakeProcess : public ProcessControl {
public:
    int relaunches = 0;
    [[noreturn]] void exit(int) override { std::abort(); }
    ErrorText relaunch() override {
        ++relaunches;
        return std::nullopt;
    }
};

}  // namespace pondrik::testing

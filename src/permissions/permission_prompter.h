#pragma once

#include <future>
#include <memory>

#include "activity/monitor_loop.h"
#include "permissions/permissions.h"
#include "framework/dialog_service.h"
#include "framework/opener.h"
#include "framework/process_control.h"

namespace pondrik {

// The program's prompter: each probe and dialog runs on a new detached thread, which keeps the
// services it uses alive for as long as its dialog is open.
class DialogPermissionPrompter : public PermissionPrompter {
public:
    DialogPermissionPrompter(std::shared_ptr<DialogService> dialogs, std::shared_ptr<Opener> opener,
                             std::shared_ptr<ProcessControl> process,
                             bool browser_addresses_available);

    std::future<bool> start_music_probe() override;
    void prompt_music_automation() override;
    void prompt_accessibility() override;
    void prompt_restart_after_accessibility() override;
    void notify_firefox_unsupported() override;

private:
    void show(void (*prompt)(PromptHost));

    std::shared_ptr<DialogService> dialogs_;
    std::shared_ptr<Opener> opener_;
    std::shared_ptr<ProcessControl> process_;
    bool browser_addresses_available_;
};

}  // namespace pondrik

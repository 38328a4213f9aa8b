#include "permissions/permission_prompter.h"

#include <thread>
#include <utility>

namespace pondrik {

DialogPermissionPrompter::DialogPermissionPrompter(std::shared_ptr<DialogService> dialogs,
                                                   std::shared_ptr<Opener> opener,
                                                   std::shared_ptr<ProcessControl> process,
                                                   bool browser_addresses_available)
    : dialogs_(std::move(dialogs)),
      opener_(std::move(opener)),
      process_(std::move(process)),
      browser_addresses_available_(browser_addresses_available) {}

std::future<bool> DialogPermissionPrompter::start_music_probe() {
    std::promise<bool> answer;
    std::future<bool> result = answer.get_future();
    std::thread(probe_automation_permission, std::move(answer)).detach();
    return result;
}

void DialogPermissionPrompter::show(void (*prompt)(PromptHost)) {
    std::thread([prompt, dialogs = dialogs_, opener = opener_, process = process_,
                 browsers = browser_addresses_available_] {
        prompt(PromptHost{*dialogs, *opener, *process, browsers});
    }).detach();
}

void DialogPermissionPrompter::prompt_music_automation() {
    show(pondrik::prompt_music_automation);
}

void DialogPermissionPrompter::prompt_accessibility() {
    show(prompt_accessibility_permission);
}

void DialogPermissionPrompter::prompt_restart_after_accessibility() {
    show(pondrik::prompt_restart_after_accessibility);
}

void DialogPermissionPrompter::notify_firefox_unsupported() {
    show(pondrik::notify_firefox_unsupported);
}

}  // namespace pondrik

#pragma once

#include <string>

#include "framework/capability_grant.h"
#include "framework/dialog_service.h"
#include "framework/event_hub.h"
#include "framework/invocation.h"
#include "framework/kept_shapes.h"
#include "framework/opener.h"
#include "framework/process_control.h"
#include "framework/resource_folder.h"
#include "framework/windows.h"

namespace pondrik {

// What the framework's own services ("plugin:…" calls) work with.
struct FrameworkServices {
    Windows& windows;
    EventHub& events;
    DialogService& dialogs;
    Opener& opener;
    ProcessControl& process;
    const ResourceFolder& resources;
    const CapabilityGrant& grant;
    // The shapes the pages gave their windows by number (plugin:window|set_shape).
    KeptShapes shapes{};
};

// Decides what happens to each call a page makes through the bridge. Main thread only.
//  - Calls from a page that is not one of the application's own pages are refused.
//  - "plugin:…" calls are checked against the grant (calling window's label and command) and then
//    served here.
//  - Every other name goes to the application's command handler; when it does not know the name,
//    the call is rejected with command_not_found_error().
class PageCalls {
public:
    PageCalls(FrameworkServices services, CommandHandler handler);

    // `page_uri` is the address of the page that made the call.
    void handle(Invocation& call, const char* page_uri);

    // The window's page is gone (it loads another, or the window closed): what was kept for it
    // goes too.
    void forget_page(const std::string& label);

private:
    void handle_checked(Invocation& call, const char* page_uri);
    void serve_framework(Invocation& call);

    FrameworkServices services_;
    CommandHandler handler_;
};

// Text of the refusal of a call from a foreign page.
std::string foreign_page_error();

// True for a page address that a new window may be given: a path of the application's own pages
// ("index.html", "/?view=intent"), never an address with a scheme or a host.
bool is_own_page_path(const std::string& url);

}  // namespace pondrik

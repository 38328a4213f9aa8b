#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace pondrik {

// Answers one call from a page exactly once: with the JSON text of the result (resolve) or with an
// error text (reject). The first answer wins; later ones are ignored. A responder that is dropped
// unanswered rejects the call, so a page's promise never hangs.
//
// Thread safety: resolve/reject may be called from any thread; the reply function given to the
// constructor is called on that same thread and must itself be safe to call there (the platform
// layer's reply hops to the main loop).
class CommandResponder {
public:
    // ok is true for a result (text is JSON), false for an error (text is the error text).
    using Reply = std::function<void(bool ok, std::string text)>;

    CommandResponder(std::string command, Reply reply);
    ~CommandResponder();
    CommandResponder(const CommandResponder&) = delete;
    CommandResponder& operator=(const CommandResponder&) = delete;

    // json_result must be one JSON value ("null" for a command without result).
    void resolve(std::string json_result);
    void reject(std::string error_text);
    bool answered() const;

private:
    void answer(bool ok, std::string text);

    std::string command_;
    mutable std::mutex mutex_;
    Reply reply_;  // empty once answered
};

// One call of an application command from a page, as the command handler receives it.
struct Invocation {
    // Label of the calling window ("main", "ui-preferences", ...).
    std::string window_label;
    // The command's name exactly as the page sent it (compare byte for byte).
    std::string command;
    // The call's arguments as JSON text; normally an object ("{}" when the page gave none). It is
    // the page's own value re-serialised by the webview, so read it with the JSON layer's reader.
    std::string args_json;
    // Answers the call. Shared so that a command may keep it beyond the handler's return.
    std::shared_ptr<CommandResponder> responder;
};

// The application's command handler. Called on the main thread, once per call that passed the
// framework's checks (page of the application's own pages, not a "plugin:" name). Returns false
// when it does not know the command; the framework then rejects the call with
// command_not_found_error(). When it returns true, it has answered or will answer the responder.
using CommandHandler = std::function<bool(Invocation&)>;

// The framework's rejection texts, for callers that must produce the same words.
std::string command_not_found_error(const std::string& command);
std::string command_not_answered_error(const std::string& command);

}  // namespace pondrik

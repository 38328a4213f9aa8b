#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "framework/app_handle.h"
#include "framework/invocation.h"
#include "json/record.h"
#include "json/value.h"
#include "result.h"

// How the dispatcher obtains a command's parameters from one call and answers it. A command is a
// plain function; its table entry lists the function's parameters in order, each one of:
//
//     state<ConfigManager>("config")   the managed object, passed as ConfigManager&
//     app()                            the application, passed as AppHandle&
//     window()                         the calling window, passed as CallingWindow
//     arg<std::uint64_t>("durationSecs")            a required argument, passed by value
//     optional_arg<std::string>("focusMode")        none when missing or null
//
// Parameters are obtained in that order; the first one that cannot be had rejects the call and
// the command does not run.

namespace pondrik {

// Where a command runs once its parameters are had. Parameters are always obtained on the calling
// thread, so a rejection is immediate and a command that cannot run changes nothing.
enum class Lane {
    caller,          // at once, on the calling thread
    language_model,  // waits for the companion
    files,           // reads many day files or writes a picture
};

// One call being answered. Main thread only; the command itself may run on a worker lane, and
// then answers through the responder it keeps.
class CommandCall {
public:
    CommandCall(AppHandle& app, Invocation& invocation, Lane lane = Lane::caller)
        : app_(app), invocation_(invocation), lane_(lane) {}

    AppHandle& app() { return app_; }
    const std::string& command() const { return invocation_.command; }
    const std::string& window_label() const { return invocation_.window_label; }
    const std::shared_ptr<CommandResponder>& responder() const { return invocation_.responder; }

    // The argument object, parsed on first use; null when the payload is no JSON object.
    const json::Value* arguments();

    void resolve(std::string json_result);
    void reject(std::string error_text);

    // Runs the command's task on its lane: at once without worker lanes (or on Lane::caller),
    // else queued behind the lane's earlier tasks.
    void run(std::function<void()> task);

private:
    AppHandle& app_;
    Invocation& invocation_;
    Lane lane_;
    bool parsed_ = false;
    std::optional<json::Value> arguments_;
};

// The window whose page made the call.
struct CallingWindow {
    std::string label;
    Windows* windows = nullptr;  // never null once obtained
};

// The rejection texts of parameters that cannot be had.
std::string missing_argument_error(std::string_view command, std::string_view key);
std::string invalid_argument_error(std::string_view command, std::string_view key,
                                   std::string_view complaint);
std::string arguments_not_object_error(std::string_view command, std::string_view key);

namespace params {

template <class T>
struct State {
    using Held = std::shared_ptr<T>;
    const char* key;

    std::optional<Held> obtain(CommandCall& call) const {
        if (auto object = call.app().state.try_get<T>()) {
            return object;
        }
        call.reject(state_not_managed_error(key, call.command()));
        return std::nullopt;
    }
    static T& pass(Held& held) { return *held; }
};

struct App {
    // A copy, so that a command on a worker lane does not depend on the caller's handle.
    using Held = std::shared_ptr<AppHandle>;

    std::optional<Held> obtain(CommandCall& call) const {
        return std::make_shared<AppHandle>(call.app());
    }
    static AppHandle& pass(Held& held) { return *held; }
};

struct Window {
    using Held = CallingWindow;

    std::optional<Held> obtain(CommandCall& call) const;
    static CallingWindow pass(Held& held) { return held; }
};

// Finds `key` in the call's argument object: `value` is null when the key is missing, or holds
// null and `null_is_absent` is set. False, with the call rejected, when the payload is no object.
bool read_argument_value(CommandCall& call, std::string_view key, bool null_is_absent,
                         const json::Value*& value);

template <class T>
std::optional<T> read_argument(CommandCall& call, std::string_view key, const json::Value& value) {
    json::ReadContext cx(json::Form::value);
    T out{};
    if (!json::Codec<T>::read(value, out, cx)) {
        call.reject(invalid_argument_error(call.command(), key, cx.error()));
        return std::nullopt;
    }
    return out;
}

template <class T>
struct Arg {
    using Held = T;
    const char* key;

    std::optional<Held> obtain(CommandCall& call) const {
        const json::Value* value = nullptr;
        if (!read_argument_value(call, key, false, value)) {
            return std::nullopt;
        }
        if (value == nullptr) {
            call.reject(missing_argument_error(call.command(), key));
            return std::nullopt;
        }
        return read_argument<T>(call, key, *value);
    }
    static T pass(Held& held) { return std::move(held); }
};

template <class T>
struct OptionalArg {
    using Held = std::optional<T>;
    const char* key;

    std::optional<Held> obtain(CommandCall& call) const {
        const json::Value* value = nullptr;
        if (!read_argument_value(call, key, true, value)) {
            return std::nullopt;
        }
        if (value == nullptr) {
            // Constructed in place: g++ 12 flags a moved-from temporary here as
            // maybe-uninitialized.
            return std::optional<Held>(std::in_place);
        }
        std::optional<T> read = read_argument<T>(call, key, *value);
        if (!read) {
            return std::nullopt;
        }
        return Held{std::move(*read)};
    }
    static Held pass(Held& held) { return std::move(held); }
};

template <class>
struct is_result : std::false_type {};
template <class T>
struct is_result<Result<T>> : std::true_type {};

template <class R>
void answer(CommandResponder& responder, R&& result) {
    using V = std::decay_t<R>;
    if constexpr (is_result<V>::value) {
        if (!result) {
            responder.reject(result.error());
        } else if constexpr (std::is_same_v<V, Result<void>>) {
            responder.resolve("null");
        } else {
            responder.resolve(json::to_text(*result));
        }
    } else {
        responder.resolve(json::to_text(result));
    }
}

}  // namespace params

template <class T>
params::State<T> state(const char* key) {
    return {key};
}
inline params::App app() {
    return {};
}
inline params::Window window() {
    return {};
}
template <class T>
params::Arg<T> arg(const char* key) {
    return {key};
}
template <class T>
params::OptionalArg<T> optional_arg(const char* key) {
    return {key};
}

// Runs one call: obtains `readers` in order on the calling thread, then calls `fn` with them on
// the call's lane and answers with its result. `fn` must be a plain function (or copyable).
template <class Fn, class... Readers>
void run_command(CommandCall& call, const Fn& fn, const Readers&... readers) {
    using Held = std::tuple<std::optional<typename Readers::Held>...>;
    auto held = std::make_shared<Held>();
    bool obtained = [&]<std::size_t... I>(std::index_sequence<I...>) {
        // && stops at the first parameter that cannot be had.
        return ((std::get<I>(*held) = readers.obtain(call)).has_value() && ...);
    }
    (std::index_sequence_for<Readers...>{});
    if (!obtained) {
        return;
    }
    call.run([fn, held, responder = call.responder()] {
        auto invoke = [&]<std::size_t... I>(std::index_sequence<I...>)->decltype(auto) {
            return fn(Readers::pass(*std::get<I>(*held))...);
        };
        using R = decltype(invoke(std::index_sequence_for<Readers...>{}));
        if constexpr (std::is_void_v<R>) {
            invoke(std::index_sequence_for<Readers...>{});
            responder->resolve("null");
        } else {
            params::answer(*responder, invoke(std::index_sequence_for<Readers...>{}));
        }
    });
}

}  // namespace pondrik

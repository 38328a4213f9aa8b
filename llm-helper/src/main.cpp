// pondrik-llm: answers the main program's language-model requests, one JSON line each, over
// standard input and output. This system has no on-device model, so it reports the device as not
// eligible and answers every model operation without a text.
#include <csignal>
#include <cstdio>

#include "model.h"
#include "request_loop.h"

int main() {
    // The answers are the main program's to read; a closed pipe must not end the program early.
    std::signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    pondrik::llm::NoModel model;
    pondrik::llm::run_request_loop(stdin, stdout, model);
    return 0;
}

// pondrik-llm: answers the main program's language-model requests, one JSON line each, over
// standard input and output. The model is one that a local model server on this computer offers
// (PONDRIK_MODEL_URL, PONDRIK_MODEL); without one, the device reads as not eligible and every
// model operation answers without a text.
#include <curl/curl.h>

#include <csignal>
#include <cstdio>

#include "http_client.h"
#include "local_server_model.h"
#include "request_loop.h"

int main() {
    // The answers are the main program's to read; a closed pipe must not end the program early.
    std::signal(SIGPIPE, SIG_IGN);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    pondrik::llm::LoopbackHttpClient http;
    pondrik::llm::LocalServerModel model(pondrik::llm::LocalServerSettings::from_environment(),
                                         http);
    pondrik::llm::run_request_loop(stdin, stdout, model);
    curl_global_cleanup();
    return 0;
}

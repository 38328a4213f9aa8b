#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

#include "model.h"
#include "records.h"

namespace pondrik::llm {

// The answer to one request line (its line ending already removed), or nothing for an empty line,
// which gets no answer at all.
std::optional<Response> answer_request(std::string_view line, LanguageModel& model);

// Answers request lines from `in`, one at a time and in order, until the input ends. Each answer is
// written to `out` as one line and flushed before the next request is read.
void run_request_loop(std::FILE* in, std::FILE* out, LanguageModel& model);

}  // namespace pondrik::llm

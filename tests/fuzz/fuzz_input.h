#pragma once

// What every fuzz target shares: how an input stands for a reply, and a check that stops the run.
//
// An input is a reply as a client sees it: an HTTP status of three digits and one space in front when the
// bytes start that way ("404 {...}"), then the body. Without that prefix the status is 200, so a bare body
// (a seed taken straight from a reply) is a reply of the common kind.

#include "core/services/backend_http.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline BackendReply replyFrom(const uint8_t *data, size_t size) {
    BackendReply reply;
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto digit = [&](qsizetype i) { return bytes.at(i) >= '0' && bytes.at(i) <= '9'; };
    if (bytes.size() >= 4 && digit(0) && digit(1) && digit(2) && bytes.at(3) == ' ') {
        reply.status = (bytes.at(0) - '0') * 100 + (bytes.at(1) - '0') * 10 + (bytes.at(2) - '0');
        bytes.remove(0, 4);
    } else {
        reply.status = 200;
    }
    reply.body = std::move(bytes);
    return reply;
}

// A broken promise of the code under test: print where and stop, so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char *what, const char *file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

} // namespace fuzz

#define FUZZ_CHECK(condition)                                                                                  \
    do {                                                                                                       \
        if (!(condition))                                                                                      \
            ::fuzz::fail(#condition, __FILE__, __LINE__);                                                      \
    } while (false)

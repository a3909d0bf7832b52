/*
 * Runs a list of named test functions and turns failed checks into one PASS or FAIL line per test
 * and a count of failed tests. The macros compare values where they are written and hand a message
 * to Fail, which prints it and raises one counter shared by the whole program. Run reads that
 * counter before and after each test body, so a test fails when the counter has moved. REQUIRE
 * also throws, and Run catches that, so it belongs in code that Run calls on the same thread.
 */
#pragma once

// A small test harness for the Win32 programs: no Qt Test for mingw. Each test is a function; CHECK records
// a failure and goes on, REQUIRE ends the test. The program's exit code is the number of failed tests.

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace wintest {

struct Context {
    int failedChecks = 0;
};

// The static local of an inline function is one object for the whole program, so source files that
// include this header count into the same total.
inline Context &context()
{
    static Context c;
    return c;
}

// Carries no message: REQUIRE has already called Fail before throwing, so Run swallows it without
// counting the failure twice.
struct RequireFailed {};

// Flushes at once, so the line is already out if a later step of the test crashes the process.
inline void Fail(const char *file, int line, const std::string &what)
{
    ++context().failedChecks;
    std::fprintf(stdout, "  FAIL %s:%d: %s\n", file, line, what.c_str());
    std::fflush(stdout);
}

// T needs an operator<< into a stream. The string branch is dropped at compile time for other
// types, so its loop over characters need not compile for them.
template <typename T>
std::string Show(const T &value)
{
    std::ostringstream out;
    if constexpr (std::is_same_v<T, std::string>) {
        out << '"';
        // Reading bytes as unsigned matters for the hex form: 0xC3 prints as \xc3, while a
        // negative char would reach %02x as ffffffc3.
        for (unsigned char c : value) {
            if (c < 0x20 || c >= 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out << hex;
            } else {
                out << c;
            }
        }
        out << '"';
    } else {
        out << value;
    }
    return out.str();
}

struct Test {
    const char *name;
    std::function<void()> body;
};

// With `only` null every test runs; otherwise just those whose name matches exactly, and a name
// that matches none gives 0.
inline int Run(const std::vector<Test> &tests, const char *only = nullptr)
{
    int failedTests = 0;
    for (const Test &test : tests) {
        if (only != nullptr && std::strcmp(only, test.name) != 0)
            continue;
        // The counter is not reset between tests. If it goes from 3 to 5 during one body, that
        // test adds 1 to the result, not 2.
        const int before = context().failedChecks;
        try {
            test.body();
        } catch (const RequireFailed &) {
        } catch (const std::exception &error) {
            // An unexpected exception counts as a failed check, and the remaining tests still run.
            // The place printed is this line, not where it was thrown.
            Fail(__FILE__, __LINE__, std::string("exception: ") + error.what());
        }
        const bool failed = context().failedChecks != before;
        failedTests += failed ? 1 : 0;
        std::fprintf(stdout, "%s %s\n", failed ? "FAIL" : "PASS", test.name);
        std::fflush(stdout);
    }
    std::fprintf(stdout, "%d failed\n", failedTests);
    return failedTests;
}

} // namespace wintest

// The do/while wrapper makes the macro a single statement, so it can stand under an if without
// braces.
#define CHECK(condition)                                                                                          \
    do {                                                                                                          \
        if (!(condition))                                                                                         \
            ::wintest::Fail(__FILE__, __LINE__, #condition);                                                      \
    } while (0)

// Each argument is evaluated once, and the references keep temporaries alive until the message is
// built. An argument with commas inside braces needs its own parentheses.
#define CHECK_EQ(actual, expected)                                                                                \
    do {                                                                                                          \
        const auto &actualValue_ = (actual);                                                                      \
        const auto &expectedValue_ = (expected);                                                                  \
        if (!(actualValue_ == expectedValue_))                                                                    \
            ::wintest::Fail(__FILE__, __LINE__,                                                                   \
                            std::string(#actual " == " #expected ": got ") + ::wintest::Show(actualValue_)        \
                                + ", expected " + ::wintest::Show(expectedValue_));                               \
    } while (0)

// `row` names the table row in the message, as in "[cjk] actual: got ...", since all rows fail at
// the same source line.
#define CHECK_EQ_AT(row, actual, expected)                                                                        \
    do {                                                                                                          \
        const auto &actualValue_ = (actual);                                                                      \
        const auto &expectedValue_ = (expected);                                                                  \
        if (!(actualValue_ == expectedValue_))                                                                    \
            ::wintest::Fail(__FILE__, __LINE__,                                                                   \
                            std::string("[") + (row) + "] " #actual ": got " + ::wintest::Show(actualValue_)      \
                                + ", expected " + ::wintest::Show(expectedValue_));                               \
    } while (0)

#define REQUIRE(condition)                                                                                        \
    do {                                                                                                          \
        if (!(condition)) {                                                                                       \
            ::wintest::Fail(__FILE__, __LINE__, "required: " #condition);                                         \
            throw ::wintest::RequireFailed{};                                                                     \
        }                                                                                                         \
    } while (0)

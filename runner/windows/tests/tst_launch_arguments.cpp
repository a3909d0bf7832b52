// Command-line arguments as the application receives them: UTF-8, without the program path.

#include "launch_utils.h"
#include "test_support.h"

#include <optional>

namespace {

std::string Repeat(size_t count, char c)
{
    return std::string(count, c);
}

// Null and ill-formed input both give an empty string, and longer input is cut to 32767 UTF-16
// units before it is converted.
void WideToUtf8Table()
{
    struct Row {
        const char *name;
        // nullopt stands for a null pointer, which is a different case from an empty string.
        std::optional<std::wstring> input;
        std::string expected;
    };
    // An emoji takes two UTF-16 units: 32765 + 2 fits the limit exactly, while 32766 + 2 loses the
    // second half, and the whole result is then empty. Some literals are split before "b" because
    // b is a hex digit and would be read as part of the escape.
    const std::vector<Row> rows = {
        {"null", std::nullopt, ""},
        {"empty", L"", ""},
        {"ascii", L"--shot=channels", "--shot=channels"},
        {"two-byte", L"caf\u00e9", "caf\xc3\xa9"},
        {"cjk", L"\u4e2d\u6587\u65b0\u95fb", "\xe4\xb8\xad\xe6\x96\x87\xe6\x96\xb0\xe9\x97\xbb"},
        {"non-bmp pair", L"a\U0001F600b", "a\xf0\x9f\x98\x80" "b"},
        {"unpaired high surrogate", L"a\xD83D" L"b", ""},
        {"unpaired low surrogate", L"\xDE00", ""},
        {"pair in wrong order", L"\xDE00\xD83D", ""},
        {"exactly 32767", std::wstring(32767, L'a'), Repeat(32767, 'a')},
        {"cut at 32767", std::wstring(40000, L'a'), Repeat(32767, 'a')},
        {"pair ending at the cut", std::wstring(32765, L'a') + L"\U0001F600", Repeat(32765, 'a') + "\xf0\x9f\x98\x80"},
        // The cut splits the pair: what is left is ill-formed.
        {"cut splits a pair", std::wstring(32766, L'a') + L"\U0001F600", ""},
    };
    for (const Row &row : rows) {
        const std::string actual = WideToUtf8(row.input ? row.input->c_str() : nullptr);
        CHECK_EQ_AT(row.name, actual, row.expected);
    }
}

// The program path is dropped and the rest follows the Windows quoting rules, so x.exe "a b" c
// gives two arguments.
void CommandLineTable()
{
    struct Row {
        const char *name;
        std::wstring commandLine;
        std::vector<std::string> expected;
    };
    // Empty and ill-formed arguments keep their place as "", so the positions of those after them
    // do not shift.
    const std::vector<Row> rows = {
        {"program path only", L"tidranews.exe", {}},
        {"empty command line", L"", {}},
        {"quoted program path with spaces", L"\"C:\\Program Files\\Tidra News\\tidranews.exe\" --shot=channels",
         {"--shot=channels"}},
        {"quoted option", L"tidranews.exe \"--shot=channels\"", {"--shot=channels"}},
        {"two words stay two arguments, in order", L"tidranews.exe --shot= channels", {"--shot=", "channels"}},
        {"quoted spaces", L"x.exe \"a b\" c", {"a b", "c"}},
        {"empty argument is kept", L"x.exe \"\" last", {"", "last"}},
        {"escaped quote", L"x.exe a\\\"b", {"a\"b"}},
        {"backslashes before a space are literal", L"x.exe C:\\dir\\ end", {"C:\\dir\\", "end"}},
        {"non-ascii", L"x.exe \u4e2d\u6587 \U0001F600", {"\xe4\xb8\xad\xe6\x96\x87", "\xf0\x9f\x98\x80"}},
        {"ill-formed argument becomes empty and is still passed", L"x.exe a \xD800 b", {"a", "", "b"}},
    };
    for (const Row &row : rows) {
        const std::vector<std::string> actual = ArgumentsFromCommandLine(row.commandLine.c_str());
        // A wrong count is recorded but does not stop the test, so the loop below must stop at the
        // shorter of the two lists.
        CHECK_EQ_AT(row.name, actual.size(), row.expected.size());
        for (size_t i = 0; i < actual.size() && i < row.expected.size(); ++i)
            CHECK_EQ_AT(row.name, actual[i], row.expected[i]);
    }
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    (void)argc;
    (void)argv;
    // Arguments to this program are ignored: no name filter is passed, so both tables run.
    return wintest::Run({
        {"WideToUtf8Table", WideToUtf8Table},
        {"CommandLineTable", CommandLineTable},
    });
}

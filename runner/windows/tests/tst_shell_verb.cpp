// Printing and opening through the shell's verbs, as the article's print action does on Windows: a file type
// registered for the test, whose verbs start a recorder; a path with the characters a command
// interpreter would expand or split on must reach the handler whole.

#include "features/article/shell_verb.h"
#include "test_support.h"

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Two file types: the first gets a print and an open verb, the second only an open verb, so that a
// missing print verb can be told from a missing file type.
constexpr wchar_t kExtension[] = L".tnverbtest";
constexpr wchar_t kOpenOnlyExtension[] = L".tnopenonly";
constexpr wchar_t kProgId[] = L"TidraNews.VerbTest";
constexpr wchar_t kOpenOnlyProgId[] = L"TidraNews.OpenOnlyTest";

std::wstring Folder()
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// With length -1 the size includes the terminating zero, so the string is made one shorter: a
// single Chinese character needs 3 bytes, size is 4 and out holds 3. A size of 0 (failure) or 1
// (empty text) gives an empty string. Conversion stops at the first zero character.
std::string Utf8(const std::wstring &text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

// Straight into the classes root: wine's shell reads no per-user classes (Software\Classes of the user).
bool SetDefault(const std::wstring &key, const std::wstring &value)
{
    // A null value name writes the key's default value, where the shell looks for the ProgId and
    // the command. The size is in bytes and includes the terminator: two characters give (2 + 1) *
    // 2 = 6.
    return ::RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)))
           == ERROR_SUCCESS;
}

// Removes the key with everything below it. The result is ignored because the key may never have
// been created if registration stopped halfway.
void RemoveKey(const std::wstring &key)
{
    ::RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
}

// The two file types for the length of a test, removed afterwards.
struct Registration {
    std::wstring recorder = Folder() + L"verb_recorder.exe";
    // Initialised from recorder, so recorder must stay declared before it.
    std::wstring log = recorder + L".log";

    Registration()
    {
        ::DeleteFileW(log.c_str());
        const std::wstring command = L"\"" + recorder + L"\" ";
        // Stops at the first key that can't be written and leaves ok false; the destructor still
        // removes whatever was created. The quotes around %1 keep a path with spaces together as
        // one argument.
        ok = SetDefault(kExtension, kProgId) && SetDefault(std::wstring(kProgId) + L"\\shell\\print\\command", command + L"print \"%1\"")
             && SetDefault(std::wstring(kProgId) + L"\\shell\\open\\command", command + L"open \"%1\"")
             && SetDefault(kOpenOnlyExtension, kOpenOnlyProgId)
             && SetDefault(std::wstring(kOpenOnlyProgId) + L"\\shell\\open\\command", command + L"open \"%1\"");
    }
    ~Registration()
    {
        for (const wchar_t *key : {kExtension, kProgId, kOpenOnlyExtension, kOpenOnlyProgId})
            RemoveKey(key);
        ::DeleteFileW(log.c_str());
    }

    // The recorder's lines once it has written `count` of them (it runs as a process of its own).
    std::vector<std::string> Lines(size_t count) const
    {
        std::vector<std::string> lines;
        const ULONGLONG end = ::GetTickCount64() + 10000;
        // The file is read from the start on each pass, because the recorder may not have created
        // or finished it yet. After ten seconds whatever is there is returned, so the result can
        // be shorter than count and callers must check its size.
        do {
            lines.clear();
            std::ifstream in(log.c_str(), std::ios::binary);
            std::string line;
            while (std::getline(in, line))
                lines.push_back(line);
            if (lines.size() >= count)
                break;
            ::Sleep(20);
        } while (::GetTickCount64() < end);
        return lines;
    }

    // This initialiser runs before the constructor body, although it is declared last, so the
    // result assigned there is kept.
    bool ok = false;
};

// The folder may already exist from an earlier call, so a failed CreateDirectoryW is not an error.
// The path is returned even if the file could not be created. The 9 bytes written are the header
// and its newline, without the terminating zero.
std::wstring MakeFile(const std::wstring &folder, const std::wstring &name)
{
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\" + name;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ::WriteFile(file, "%PDF-1.4\n", 9, &written, nullptr);
        ::CloseHandle(file);
    }
    return path;
}

// GetTempPathW ends its path with a backslash, so the name can follow directly. The result has no
// trailing separator; MakeFile adds one.
std::wstring TempFolder(const wchar_t *name)
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name;
}

void VerbsReachTheHandlerWithTheWholePath()
{
    Registration registration;
    REQUIRE(registration.ok);
    // What cmd would expand (%TEMP%, !x!), split on (&, ^, parentheses) or end a quote with.
    const std::wstring folder = TempFolder(L"TidraNews 100% sure! a&b ^c (x) \u4e2d\u6587");
    const std::wstring path = MakeFile(folder, L"print %TEMP% !x! & more.tnverbtest");

    CHECK_EQ(InvokeShellVerb(L"print", path.c_str()), 0UL);
    CHECK_EQ(InvokeShellVerb(L"open", path.c_str()), 0UL);
    // Two calls with two lines each, the verb and then the path it received, make four.
    const std::vector<std::string> lines = registration.Lines(4);
    REQUIRE(lines.size() == 4);
    CHECK_EQ(lines[0], std::string("print"));
    CHECK_EQ(lines[1], Utf8(path));
    CHECK_EQ(lines[2], std::string("open"));
    CHECK_EQ(lines[3], Utf8(path));

    ::DeleteFileW(path.c_str());
    ::RemoveDirectoryW(folder.c_str());
}

// Each failing row isolates one cause: the type exists but lacks the verb, the type is unknown, or
// the type can print but the file is gone.
void MissingHandlersAreReported()
{
    Registration registration;
    REQUIRE(registration.ok);
    const std::wstring folder = TempFolder(L"TidraNews verbs");
    const std::wstring openOnly = MakeFile(folder, L"a.tnopenonly");
    const std::wstring unknown = MakeFile(folder, L"a.tnnohandlerregistered");
    struct Row {
        const char *name;
        const wchar_t *verb;
        std::wstring path;
        bool handled;
    };
    const std::vector<Row> rows = {
        {"type without a print verb", L"print", openOnly, false},
        {"its open verb, the fallback", L"open", openOnly, true},
        {"type nobody handles", L"print", unknown, false},
        {"file that does not exist", L"print", folder + L"\\gone.tnverbtest", false},
    };
    // Only success or failure is compared, since a result of 0 means the verb was started; which
    // error code comes back is left open.
    for (const Row &row : rows)
        CHECK_EQ_AT(row.name, InvokeShellVerb(row.verb, row.path.c_str()) == 0, row.handled);
    // Only the open row is handled, and it writes two lines, so two is the whole expected log.
    const std::vector<std::string> lines = registration.Lines(2);
    CHECK_EQ(lines.size(), size_t(2));
    ::DeleteFileW(openOnly.c_str());
    ::DeleteFileW(unknown.c_str());
    ::RemoveDirectoryW(folder.c_str());
}

} // namespace

int wmain()
{
    return wintest::Run({
        {"VerbsReachTheHandlerWithTheWholePath", VerbsReachTheHandlerWithTheWholePath},
        {"MissingHandlersAreReported", MissingHandlersAreReported},
    });
}

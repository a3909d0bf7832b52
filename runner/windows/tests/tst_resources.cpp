// The executable's own resources: what Explorer, the task bar and the loader read from tidranews.exe.

#include "resources/resource_ids.h"
#include "test_support.h"

#include <windows.h>

#include <string>

namespace {

// The test program and tidranews.exe must lie in the same folder, because the path is built from
// the test's own location. The + 1 keeps the separator: for "C:\b\t.exe" the last one is at index
// 4, so substr(0, 5) gives "C:\b\".
std::wstring RunnerPath()
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"tidranews.exe";
}

// Lossy on purpose of comparison with plain ASCII text: each UTF-16 unit from 0x80 up becomes one
// '?', so an unexpected character shows up as a mismatch. A null pointer gives an empty string.
std::string Narrow(const wchar_t *text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// The pointers that VerQueryValueW hands back point into block, so block must stay alive and
// unchanged until the last row has been compared.
void VersionBlock()
{
    const std::wstring path = RunnerPath();
    DWORD unused = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &unused);
    REQUIRE(size > 0);
    std::vector<unsigned char> block(size);
    REQUIRE(::GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT fixedSize = 0;
    REQUIRE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &fixedSize));
    // 1.5.25+30 as four numbers.
    CHECK_EQ(fixed->dwFileVersionMS, static_cast<DWORD>((1u << 16) | 5u));
    // Each DWORD packs two 16-bit numbers, the first in the high half: 25 and 30 become
    // 0x0019001E. A version bump has to change these numbers and the strings in rows together.
    CHECK_EQ(fixed->dwFileVersionLS, static_cast<DWORD>((25u << 16) | 30u));
    CHECK_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    CHECK_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    CHECK_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    struct Translation {
        WORD language;
        WORD codePage;
    } *translation = nullptr;
    UINT translationSize = 0;
    REQUIRE(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation),
                             &translationSize));
    REQUIRE(translationSize >= sizeof(Translation));
    wchar_t prefix[64];
    // The string table is named by language and code page as four hex digits each, zero padding
    // included: 0x0409 and 0x04b0 would give "\StringFileInfo\040904b0\". Only the first pair of
    // the translation list is used.
    swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);

    struct Row {
        const wchar_t *key;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {L"FileVersion", "1.5.25+30"},
        {L"ProductVersion", "1.5.25+30"},
        {L"CompanyName", "Tidra News"},
        {L"ProductName", "Tidra News"},
        {L"FileDescription", "Tidra News desktop reader"},
        {L"InternalName", "TidraNews"},
        {L"OriginalFilename", "tidranews.exe"},
    };
    for (const Row &row : rows) {
        const std::wstring query = std::wstring(prefix) + row.key;
        wchar_t *value = nullptr;
        UINT valueSize = 0;
        const bool found = ::VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void **>(&value), &valueSize);
        // value is read only when the lookup succeeded; an absent string is compared as
        // "(missing)", which keeps it distinct from an empty one.
        CHECK_EQ_AT(Narrow(row.key), found ? Narrow(value) : std::string("(missing)"), row.expected);
    }
}

void IconAndManifest()
{
    // Mapped as data, so none of the runner's code runs and its imported libraries are not loaded;
    // only its resources can be reached through this handle.
    HMODULE module = ::LoadLibraryExW(RunnerPath().c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    REQUIRE(module != nullptr);

    CHECK(::FindResourceW(module, MAKEINTRESOURCEW(IDI_APP_ICON), RT_GROUP_ICON) != nullptr);
    // Loaded without LR_SHARED, so this handle belongs to the test and has to be destroyed here.
    HANDLE icon = ::LoadImageW(module, MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, 32, 32, 0);
    CHECK(icon != nullptr);
    if (icon != nullptr)
        ::DestroyIcon(static_cast<HICON>(icon));

    HRSRC manifestInfo = ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    REQUIRE(manifestInfo != nullptr);
    const char *bytes = static_cast<const char *>(::LockResource(::LoadResource(module, manifestInfo)));
    REQUIRE(bytes != nullptr);
    // Resource data carries no terminating zero to rely on, so the length comes from
    // SizeofResource. The string is a copy of the mapped bytes.
    const std::string manifest(bytes, ::SizeofResource(module, manifestInfo));
    const char *const expected[] = {
        "level=\"asInvoker\"",
        ">PerMonitorV2</dpiAwareness>",
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>", // Windows 10
    };
    // A literal text search: the same setting written with other spacing or quotes in the manifest
    // would not match.
    for (const char *text : expected)
        CHECK_EQ_AT(text, manifest.find(text) != std::string::npos, true);
    ::FreeLibrary(module);
}

} // namespace

int wmain()
{
    return wintest::Run({
        {"VersionBlock", VersionBlock},
        {"IconAndManifest", IconAndManifest},
    });
}

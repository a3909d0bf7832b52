// Stands in for a PDF reader's print and open actions: writes the verb, the path it was given and the
// first bytes of that file, read while it runs, to the log beside itself.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t **argv) {
    if (argc < 3)
        return 2;
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring log = std::wstring(self, length) + L".log";
    std::string head = "missing";
    HANDLE file = ::CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        char bytes[5] = {};
        DWORD read = 0;
        ::ReadFile(file, bytes, sizeof(bytes), &read, nullptr);
        head.assign(bytes, read);
        ::CloseHandle(file);
    }
    const auto utf8 = [](const wchar_t *text) {
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        std::string out(size > 0 ? size - 1 : 0, '\0');
        if (size > 1)
            ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
        return out;
    };
    FILE *out = _wfopen(log.c_str(), L"ab");
    if (out == nullptr)
        return 1;
    std::fprintf(out, "%s\n%s\n%s\n", utf8(argv[1]).c_str(), utf8(argv[2]).c_str(), head.c_str());
    std::fclose(out);
    return 0;
}

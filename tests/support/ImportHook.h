#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

// Stand-ins for system functions in the Windows tests: the entry of a
// function in this program's import table is pointed at a replacement, so
// that the program's own code calls the replacement. Wine cannot start a
// program from a path longer than MAX_PATH, so a long executable path can
// only be made up this way.

// Calls visit(name, entry) for each function that this program imports by
// name from dll (case-insensitive), with the entry of its import table.
template <typename Visit>
void ForEachImport(const char* dll, Visit visit)
{
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const IMAGE_NT_HEADERS* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (const IMAGE_IMPORT_DESCRIPTOR* library =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        if (_stricmp(reinterpret_cast<const char*>(base + library->Name), dll) != 0) {
            continue;
        }
        const IMAGE_THUNK_DATA* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        IMAGE_THUNK_DATA* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const IMAGE_IMPORT_BY_NAME* name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            visit(reinterpret_cast<const char*>(name->Name), *addresses);
        }
    }
}

// Replaces the import of function from dll (case-insensitive) and returns the
// address it held, or nullptr when the program does not import it.
inline void* ReplaceImport(const char* dll, const char* function, void* replacement)
{
    void* previous = nullptr;
    ForEachImport(dll, [&](const char* name, IMAGE_THUNK_DATA& entry) {
        if (previous != nullptr || strcmp(name, function) != 0) {
            return;
        }
        DWORD protection = 0;
        VirtualProtect(&entry.u1.Function, sizeof(entry.u1.Function), PAGE_READWRITE, &protection);
        previous = reinterpret_cast<void*>(entry.u1.Function);
        entry.u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
        VirtualProtect(&entry.u1.Function, sizeof(entry.u1.Function), protection, &protection);
    });
    return previous;
}

// The names of the functions that this program imports by name from dll.
inline std::vector<std::string> ImportedFunctions(const char* dll)
{
    std::vector<std::string> functions;
    ForEachImport(dll, [&](const char* name, IMAGE_THUNK_DATA&) { functions.push_back(name); });
    return functions;
}

// The path GetModuleFileNameA gives while a FakeModulePath is in scope; it is
// cut as the system cuts a path that does not fit the buffer.
class FakeModulePath {
public:
    explicit FakeModulePath(const std::string& path)
    {
        Path() = path;
        m_Real = ReplaceImport("kernel32.dll", "GetModuleFileNameA", reinterpret_cast<void*>(&Fake));
    }
    ~FakeModulePath() { ReplaceImport("kernel32.dll", "GetModuleFileNameA", m_Real); }
    FakeModulePath(const FakeModulePath&) = delete;
    FakeModulePath& operator=(const FakeModulePath&) = delete;

    bool Installed() const { return m_Real != nullptr; }

private:
    static std::string& Path()
    {
        static std::string s_Path;
        return s_Path;
    }

    static DWORD WINAPI Fake(HMODULE, LPSTR buffer, DWORD size)
    {
        if (size == 0) {
            return 0;
        }
        const std::string& path = Path();
        const DWORD length = static_cast<DWORD>(path.size());
        const DWORD copied = length < size ? length : size - 1;
        memcpy(buffer, path.data(), copied);
        buffer[copied] = '\0';
        if (length >= size) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return size;
        }
        return length;
    }

    void* m_Real;
};

// Stand-ins for the profile functions while in scope: a read gives the
// default text, a write succeeds, and both keep the path they were given. For
// paths that the real functions could not open under Wine.
class ProfileStandIn {
public:
    ProfileStandIn()
    {
        LastPath().clear();
        m_RealRead = ReplaceImport("kernel32.dll", "GetPrivateProfileStringA", reinterpret_cast<void*>(&Read));
        m_RealWrite = ReplaceImport("kernel32.dll", "WritePrivateProfileStringA", reinterpret_cast<void*>(&Write));
    }
    ~ProfileStandIn()
    {
        ReplaceImport("kernel32.dll", "GetPrivateProfileStringA", m_RealRead);
        ReplaceImport("kernel32.dll", "WritePrivateProfileStringA", m_RealWrite);
    }
    ProfileStandIn(const ProfileStandIn&) = delete;
    ProfileStandIn& operator=(const ProfileStandIn&) = delete;

    bool Installed() const { return m_RealRead != nullptr && m_RealWrite != nullptr; }
    // The path of the last call; empty before the first.
    static std::string& LastPath()
    {
        static std::string s_Path;
        return s_Path;
    }

private:
    static DWORD WINAPI Read(LPCSTR, LPCSTR, LPCSTR defaultText, LPSTR text, DWORD size, LPCSTR path)
    {
        LastPath() = path;
        const size_t length = strlen(defaultText) < size ? strlen(defaultText) : size - 1;
        memcpy(text, defaultText, length);
        text[length] = '\0';
        return static_cast<DWORD>(length);
    }

    static BOOL WINAPI Write(LPCSTR, LPCSTR, LPCSTR, LPCSTR path)
    {
        LastPath() = path;
        return TRUE;
    }

    void* m_RealRead;
    void* m_RealWrite;
};

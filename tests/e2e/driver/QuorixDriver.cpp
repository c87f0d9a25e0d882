// Test driver of the end-to-end tests: a console program, run under Wine in the prefix of the
// program under test, that finds its windows and reads and drives them as another process would.
// It reads one command per line from standard input and answers on standard output:
//   "ok [values]" or "ok N" followed by N record lines, or "err text".
// Window handles and numbers are written in hexadecimal; texts are written as hexadecimal bytes
// (so Windows-1252 texts arrive unchanged) and "-" stands for an empty text.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The limit of one message, not of one command: with SMTO_ABORTIFHUNG it bounds the wait on a
// window whose thread has stopped answering, so the driver can still reply.
const UINT kSendTimeoutMs = 5000;

// Words of an answer are separated by spaces, so an empty text needs the "-" or its word would
// vanish. The two bytes 0x41 0xE9 become "41e9".
std::string Hex(const char* text, size_t length)
{
    if (length == 0) {
        return "-";
    }
    std::string out;
    char byte[3];
    for (size_t i = 0; i < length; ++i) {
        // Without the cast a char of 0xE9 would be widened as a negative number, print as
        // "ffffffe9" and be cut to "ff" by the three-byte buffer.
        snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(text[i]));
        out += byte;
    }
    return out;
}

std::string Hex(const std::string& text)
{
    return Hex(text.data(), text.size());
}

// "-" is the empty text; otherwise pairs of hexadecimal digits.
bool Unhex(const std::string& hex, std::string* out)
{
    out->clear();
    if (hex == "-") {
        return true;
    }
    // An odd length has to be refused here, since the loop below takes two characters at a time.
    if (hex.size() % 2 != 0) {
        return false;
    }
    for (size_t i = 0; i < hex.size(); i += 2) {
        char pair[3] = {hex[i], hex[i + 1], 0};
        char* end = nullptr;
        long value = strtol(pair, &end, 16);
        // strtol stops at the first character that is no digit: "4g" ends after one character and
        // is refused.
        if (end != pair + 2) {
            return false;
        }
        out->push_back(static_cast<char>(value));
    }
    return true;
}

// Base 0 lets the prefix choose: "0x10" is 16, "10" is 10 and "010" is 8. Handle differs, reading
// base 16 with or without a prefix. The whole word must be used up, or the command that needs the
// number does not match in Run.
bool Number(const std::string& text, unsigned long* out)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    *out = strtoul(text.c_str(), &end, 0);
    return *end == 0;
}

// Window handles have 32 significant bits even in a 64-bit process, so unsigned long holds them.
// Text without digits gives the null handle.
HWND Handle(const std::string& text)
{
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(strtoul(text.c_str(), nullptr, 16)));
}

// The form that Handle reads back. Null becomes "0", which is how find, item, foreground and prop
// report that nothing was found while still answering "ok".
std::string HandleText(const void* handle)
{
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%lx", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(handle)));
    return buffer;
}

std::string ClassOf(HWND window)
{
    char name[256] = {};
    int length = GetClassNameA(window, name, sizeof name);
    return std::string(name, length > 0 ? length : 0);
}

// WM_GETTEXT reaches controls of another process too (GetWindowText does not read their text).
std::string TextOf(HWND window)
{
    // The return value only tells whether the message was answered; the window's own result
    // arrives in length. A window that does not answer yields the same empty text as one without
    // text.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length)) {
        return std::string();
    }
    std::vector<char> buffer(length + 2, 0);
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied)) {
        return std::string();
    }
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

// For a window of another process this reads the title kept by the system and sends no message, so
// "top" does not wait on windows that are hung. Titles are cut at 1023 bytes.
std::string CaptionOf(HWND window)
{
    char buffer[1024] = {};
    int length = GetWindowTextA(window, buffer, sizeof buffer);
    return std::string(buffer, length > 0 ? length : 0);
}

// Visible, then enabled, each as 0 or 1. IsWindowVisible looks at the parents too, so a child of a
// hidden window reports 0 even if its own style has WS_VISIBLE.
std::string Flags(HWND window)
{
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%d %d", IsWindowVisible(window) ? 1 : 0, IsWindowEnabled(window) ? 1 : 0);
    return buffer;
}

// Passed through the LPARAM of the enumeration callbacks. Each entry must be a single line without
// its line break, because AnswerRecords announces the number of entries as the number of lines to
// read.
struct Records {
    std::vector<std::string> lines;
};

// Record: handle, process, visible, enabled, owner, class, caption. For example "10042 2c 1 1 0
// 233332373730 4f4b" is a visible, enabled window of process 44 without an owner, of class
// "#32770" and titled "OK".
BOOL CALLBACK AddTopLevel(HWND window, LPARAM records)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char head[96];
    snprintf(head, sizeof head, "%s %lx %s %s ", HandleText(window).c_str(), static_cast<unsigned long>(process),
             Flags(window).c_str(), HandleText(GetWindow(window, GW_OWNER)).c_str());
    reinterpret_cast<Records*>(records)->lines.push_back(head + Hex(ClassOf(window)) + " " + Hex(CaptionOf(window)));
    return TRUE;
}

// Record: handle, control id, style, visible, enabled, parent, class, text. EnumChildWindows also
// visits the children of children, so the parent is what lets a reader rebuild the tree.
BOOL CALLBACK AddChild(HWND window, LPARAM records)
{
    char head[128];
    // The mask keeps the id to 16 bits: a control with the id -1 is listed as ffff.
    snprintf(head, sizeof head, "%s %lx %lx %s %s ", HandleText(window).c_str(),
             static_cast<unsigned long>(GetDlgCtrlID(window)) & 0xffff,
             static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)), Flags(window).c_str(),
             HandleText(GetParent(window)).c_str());
    reinterpret_cast<Records*>(records)->lines.push_back(head + Hex(ClassOf(window)) + " " + Hex(TextOf(window)));
    return TRUE;
}

const DWORD kMenuAnswerSize = 65536;

// Menus and resource counts live inside their process under Wine: the hook library reads them in
// the window's own thread and answers in shared memory (see MenuHook.cpp). The hook stays
// installed per thread. query: the registered message that asks.
bool AskHook(HWND window, const char* query, std::string* answer)
{
    // Created at the first call and kept, with the view and the hook below, until the driver
    // exits. The name is what lets code in another process open the same memory.
    static HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMenuAnswerSize,
                                               "QuorixE2EMenuAnswer");
    static char* view = mapping ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kMenuAnswerSize))
                                : nullptr;
    static HMODULE library = nullptr;
    static HOOKPROC hook = nullptr;
    static DWORD hookedThread = 0;
    static HHOOK installed = nullptr;
    if (!view) {
        *answer = "err no shared memory";
        return false;
    }
    // The library is looked for beside the driver itself: the path is cut after its last backslash
    // and the file name appended. It has to be a library because the system loads it into the
    // process that owns the hooked thread.
    if (!library) {
        char path[1024] = {};
        GetModuleFileNameA(nullptr, path, sizeof path);
        char* slash = strrchr(path, '\\');
        if (slash) {
            slash[1] = 0;
        }
        strncat(path, "quorix_e2e_hook.dll", sizeof path - strlen(path) - 1);
        library = LoadLibraryA(path);
        // GetProcAddress returns a generic function pointer; the export has the hook's signature.
        FARPROC address = library ? GetProcAddress(library, "QuorixE2EMenuHook") : nullptr;
        hook = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(address));
        if (!hook) {
            *answer = "err no hook library";
            return false;
        }
    }
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (!thread) {
        *answer = "err no window";
        return false;
    }
    // One thread is hooked at a time. Further queries to the same thread reuse the hook, and a
    // window of another thread moves it. After a failure hookedThread is 0, so the next query
    // tries again.
    if (thread != hookedThread) {
        if (installed) {
            UnhookWindowsHookEx(installed);
        }
        installed = SetWindowsHookExA(WH_CALLWNDPROC, hook, library, thread);
        hookedThread = installed ? thread : 0;
        if (!installed) {
            *answer = "err SetWindowsHookEx failed";
            return false;
        }
    }
    // Overwrites the answer of the previous query, which would otherwise be taken for the new one
    // if the message went through without the hook answering.
    snprintf(view, kMenuAnswerSize, "err no answer");
    DWORD_PTR result = 0;
    // The query must be sent, not posted: WH_CALLWNDPROC sees sent messages only, and the return
    // of the call tells that the view can be read. A registered name gives the same message number
    // in every process.
    if (!SendMessageTimeoutA(window, RegisterWindowMessageA(query), 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                             &result)) {
        *answer = "err not answered";
        return false;
    }
    *answer = std::string(view, strnlen(view, kMenuAnswerSize));
    return true;
}

// The first call only measures. Its size includes the terminating zero, so 1 means an empty text
// and 0 a failure.
std::string Narrow(const wchar_t* text)
{
    int size = WideCharToMultiByte(1252, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return std::string();
    }
    std::vector<char> out(size, 0);
    WideCharToMultiByte(1252, 0, text, -1, out.data(), size, nullptr, nullptr);
    return std::string(out.data());
}

// The lines first to last - 1 of a list box (all of them by default), after a summary of its count
// and selection. A list of tens of thousands of lines takes a minute to read whole.
bool ListBox(HWND list, Records* records, std::string* summary, DWORD_PTR first = 0,
             DWORD_PTR last = static_cast<DWORD_PTR>(-1))
{
    // The selection is printed as a signed decimal because LB_GETCURSEL gives -1 when nothing is
    // selected: twelve lines without a selection are summarised as "c -1".
    DWORD_PTR count = 0;
    DWORD_PTR selection = 0;
    if (!SendMessageTimeoutA(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &count) ||
        !SendMessageTimeoutA(list, LB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &selection)) {
        return false;
    }
    char head[64];
    snprintf(head, sizeof head, "%lx %ld", static_cast<unsigned long>(count), static_cast<long>(selection));
    *summary = head;
    for (DWORD_PTR i = first; i < count && i < last && static_cast<LONG_PTR>(count) > 0; ++i) {
        DWORD_PTR length = 0;
        SendMessageTimeoutA(list, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length);
        // LB_ERR is -1 and would break the buffer size below. The line still gets its record, "-"
        // if nothing is copied, so that record numbers keep matching list positions.
        if (static_cast<LONG_PTR>(length) < 0) {
            length = 0;
        }
        // Wine hands LB_GETTEXT across processes in UTF-16 whatever the caller's form: ask for
        // it so and convert to the program's code page.
        std::vector<wchar_t> buffer(length + 2, 0);
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                            kSendTimeoutMs, &copied);
        records->lines.push_back(Hex(Narrow(buffer.data())));
    }
    return true;
}

// Runs of spaces count as one separator, and a blank line gives no words, which main skips.
std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> words;
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) {
            end = line.size();
        }
        if (end > start) {
            words.push_back(line.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

// Output to a pipe is buffered in blocks; without the flush the other side would wait for an
// answer that is still in this process.
void Answer(const std::string& text)
{
    fputs(text.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

void AnswerRecords(const std::string& head, const Records& records)
{
    char count[32];
    snprintf(count, sizeof count, "ok %lx", static_cast<unsigned long>(records.lines.size()));
    std::string text = count;
    if (!head.empty()) {
        text += " " + head;
    }
    for (const std::string& line : records.lines) {
        text += "\n" + line;
    }
    Answer(text);
}

std::string Ok(unsigned long value)
{
    char buffer[32];
    snprintf(buffer, sizeof buffer, "ok %lx", value);
    return buffer;
}

// Runs one command; returns false for "quit".
bool Run(const std::vector<std::string>& w)
{
    // There must be at least one word, which main ensures. Word counts and numbers are part of the
    // conditions below, so a known command with the wrong arguments ends in "err unknown command".
    // Each path answers once, which keeps commands and answers in step.
    const std::string& command = w[0];
    size_t n = w.size();
    unsigned long a = 0;
    unsigned long b = 0;
    unsigned long c = 0;
    if (command == "quit") {
        Answer("ok");
        return false;
    }
    if (command == "find" && n == 3) {
        std::string className;
        std::string title;
        if (!Unhex(w[1], &className) || !Unhex(w[2], &title)) {
            Answer("err bad text");
            return true;
        }
        // The words are tested, not the decoded texts: "-" has to become a null pointer, which
        // matches any class or title, while an empty string would be compared as a title.
        HWND window = FindWindowA(w[1] == "-" ? nullptr : className.c_str(), w[2] == "-" ? nullptr : title.c_str());
        Answer("ok " + HandleText(window));
    } else if (command == "top" && n == 1) {
        Records records;
        EnumWindows(AddTopLevel, reinterpret_cast<LPARAM>(&records));
        AnswerRecords("", records);
    } else if (command == "children" && n == 2) {
        Records records;
        EnumChildWindows(Handle(w[1]), AddChild, reinterpret_cast<LPARAM>(&records));
        AnswerRecords("", records);
    } else if (command == "text" && n == 2) {
        Answer("ok " + Hex(TextOf(Handle(w[1]))));
    } else if (command == "caption" && n == 2) {
        Answer("ok " + Hex(CaptionOf(Handle(w[1]))));
    } else if (command == "class" && n == 2) {
        Answer("ok " + Hex(ClassOf(Handle(w[1]))));
    } else if (command == "alive" && n == 2) {
        HWND window = Handle(w[1]);
        Answer(std::string("ok ") + (IsWindow(window) ? "1 " + Flags(window) : "0 0 0"));
    } else if (command == "menu" && n == 2) {
        std::string answer;
        // When AskHook fails, answer already holds its "err" text and passes unchanged; other
        // unexpected text gets the prefix.
        if (!AskHook(Handle(w[1]), "QuorixE2EMenuQuery", &answer) || answer.compare(0, 2, "ok") != 0) {
            Answer(answer.compare(0, 3, "err") == 0 ? answer : "err " + answer);
        } else {
            Records records;
            // The first line of the hook's answer is dropped and each later line becomes a record:
            // "ok", "A", "B" gives the two records "A" and "B".
            size_t start = answer.find('\n');
            while (start != std::string::npos) {
                size_t end = answer.find('\n', start + 1);
                records.lines.push_back(answer.substr(start + 1, end == std::string::npos ? end : end - start - 1));
                start = end;
            }
            AnswerRecords("", records);
        }
    } else if (command == "resources" && n == 2) {
        // GDI objects, USER objects (windows, menus, icons and cursors, accelerator tables) and
        // private bytes of the window's process, counted inside it.
        std::string answer;
        // The result can be ignored, as answer is filled on success and on failure alike.
        AskHook(Handle(w[1]), "QuorixE2EResourceQuery", &answer);
        Answer(answer);
    } else if (command == "font" && n == 2) {
        // The font a window draws with, read inside its process (see MenuHook.cpp).
        std::string answer;
        AskHook(Handle(w[1]), "QuorixE2EFontQuery", &answer);
        Answer(answer);
    } else if (command == "item" && n == 3 && Number(w[2], &a)) {
        Answer("ok " + HandleText(GetDlgItem(Handle(w[1]), static_cast<int>(a))));
    } else if (command == "listbox" && (n == 2 || (n == 4 && Number(w[2], &a) && Number(w[3], &b)))) {
        Records records;
        std::string summary;
        if (!(n == 2 ? ListBox(Handle(w[1]), &records, &summary)
                     : ListBox(Handle(w[1]), &records, &summary, static_cast<DWORD_PTR>(a), static_cast<DWORD_PTR>(b)))) {
            Answer("err not answered");
        } else {
            AnswerRecords(summary, records);
        }
    } else if ((command == "post" || command == "send") && n == 5 && Number(w[2], &a) && Number(w[3], &b) &&
               Number(w[4], &c)) {
        HWND window = Handle(w[1]);
        // "post" returns once the message is queued; "send" waits for the result. A message that
        // opens a modal dialog is better posted, since a send would not return before the dialog
        // closes or the time runs out.
        if (command == "post") {
            Answer(PostMessageA(window, a, b, c) ? "ok" : "err PostMessage failed");
        } else {
            DWORD_PTR result = 0;
            if (SendMessageTimeoutA(window, a, b, c, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result)) {
                Answer(Ok(static_cast<unsigned long>(result)));
            } else {
                Answer("err not answered");
            }
        }
    } else if (command == "settext" && n == 3) {
        // A pointer into this process works for WM_SETTEXT because the system copies its text to
        // the receiving process.
        std::string text;
        DWORD_PTR result = 0;
        if (!Unhex(w[2], &text)) {
            Answer("err bad text");
        } else if (SendMessageTimeoutA(Handle(w[1]), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                                       SMTO_ABORTIFHUNG, kSendTimeoutMs, &result)) {
            Answer(Ok(static_cast<unsigned long>(result)));
        } else {
            Answer("err not answered");
        }
    } else if (command == "rect" && n == 2) {
        HWND window = Handle(w[1]);
        RECT outer = {};
        RECT client = {};
        POINT origin = {0, 0};
        // The client rectangle starts at 0,0, so its screen position comes from mapping the
        // origin. A window from 100,100 to 400,300 with borders of 4 and a title of 20 answers "ok
        // 100 100 400 300 104 124 292 172", in decimal because positions can be negative.
        if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client) || !ClientToScreen(window, &origin)) {
            Answer("err no window");
        } else {
            char buffer[128];
            snprintf(buffer, sizeof buffer, "ok %ld %ld %ld %ld %ld %ld %ld %ld", outer.left, outer.top, outer.right,
                     outer.bottom, origin.x, origin.y, client.right - client.left, client.bottom - client.top);
            Answer(buffer);
        }
    } else if (command == "move" && n == 4) {
        // Moves a top-level window to a screen position, keeping its size, order and activation.
        long x = strtol(w[2].c_str(), nullptr, 0);
        // Signed, since a position left of or above the main screen is negative.
        long y = strtol(w[3].c_str(), nullptr, 0);
        Answer(SetWindowPos(Handle(w[1]), nullptr, static_cast<int>(x), static_cast<int>(y), 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
                   ? "ok"
                   : "err SetWindowPos failed");
    } else if (command == "process" && n == 2) {
        DWORD process = 0;
        GetWindowThreadProcessId(Handle(w[1]), &process);
        Answer(Ok(process));
    } else if (command == "foreground" && n == 1) {
        Answer("ok " + HandleText(GetForegroundWindow()));
    } else if (command == "activate" && n == 2) {
        Answer(SetForegroundWindow(Handle(w[1])) ? "ok" : "err SetForegroundWindow failed");
    } else if (command == "prop" && n == 3) {
        std::string name;
        if (!Unhex(w[2], &name)) {
            Answer("err bad text");
        } else {
            Answer("ok " + HandleText(GetPropA(Handle(w[1]), name.c_str())));
        }
    } else if (command == "lock" && n == 2) {
        // Holds a file open without sharing, so that no other process of the prefix can open it.
        std::string path;
        if (!Unhex(w[1], &path)) {
            Answer("err bad text");
        } else {
            // The open itself fails if another process holds the file in a conflicting way. The
            // handle in the answer is what "unlock" needs; until then, or until the driver exits,
            // the file stays locked.
            HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            Answer(file == INVALID_HANDLE_VALUE ? "err CreateFile failed" : "ok " + HandleText(file));
        }
    } else if (command == "unlock" && n == 2) {
        Answer(CloseHandle(reinterpret_cast<HANDLE>(Handle(w[1]))) ? "ok" : "err CloseHandle failed");
    } else {
        Answer("err unknown command " + command);
    }
    return true;
}

}  // namespace

int main()
{
    char line[8192];
    // The end of the input stops the driver just as "quit" does, so it does not outlive a test
    // that closes the pipe.
    while (fgets(line, sizeof line, stdin)) {
        size_t length = strlen(line);
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) {
            line[--length] = 0;
        }
        std::vector<std::string> words = Split(line);
        if (words.empty()) {
            continue;
        }
        if (!Run(words)) {
            break;
        }
    }
    return 0;
}

#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Drives modal dialogs and message boxes from a thread timer, which their
// own message loops dispatch. Each step returns true once it has acted; a
// step that keeps returning false fails the script after about three seconds,
// and every open dialog of the thread is then ended so the test goes on.
class DialogScript {
public:
    using Step = std::function<bool()>;

    explicit DialogScript(std::vector<Step> steps);
    ~DialogScript();

    // Empty when every step ran; otherwise what went wrong.
    std::string Failure() const;

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void Advance();

    std::vector<Step> m_Steps;
    size_t m_Next = 0;
    int m_Attempts = 0;
    bool m_Running = false;
    std::string m_Failure;
    UINT_PTR m_Timer = 0;
};

// The visible, enabled top-level window of this thread with the class and
// owner given (any owner for nullptr), or nullptr.
HWND FindThreadWindow(const char* className, HWND owner);

// The window's text.
std::string WindowText(HWND window);

// Texts of a message box: its message and whether it offers OK, Yes and No.
struct MessageBoxInfo {
    std::string text;
    std::string caption;
    HWND owner = nullptr;
    bool hasOk = false;
    bool hasYesNo = false;
    HICON icon = nullptr;
};
MessageBoxInfo ReadMessageBox(HWND box);

// Posts a button click (WM_COMMAND with the button's id) to a dialog.
void Click(HWND dialog, int id);

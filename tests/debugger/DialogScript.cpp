/*
 * Plays a list of steps against modal dialogs while the test itself is blocked inside them. A
 * thread timer calls OnTimer, which passes control to Advance through the global g_Script; Advance
 * runs the current step and moves on once it returns true. After a failure, each tick ends the
 * open dialogs instead, so the blocked call can return. The remaining functions find windows, read
 * them and click their buttons.
 */
#include "DialogScript.h"

namespace {

// A timer callback without a window gets no user pointer, so the script is reached through this
// global. Only one script can be active at a time.
DialogScript* g_Script;

constexpr UINT TIMER_PERIOD = 20;
// Counted per step: the 151st false result fails it, after about 151 * 20 ms = 3 s.
constexpr int MAX_ATTEMPTS = 150;

struct WindowQuery {
    const char* className;
    HWND owner;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter)
{
    WindowQuery* query = reinterpret_cast<WindowQuery*>(parameter);
    char className[64];
    GetClassNameA(window, className, sizeof className);
    // A dialog that has opened another modal one is disabled, so this passes over it and finds the
    // one on top.
    if (lstrcmpiA(className, query->className) != 0 || !IsWindowVisible(window) || !IsWindowEnabled(window)) {
        return TRUE;
    }
    if (query->owner && GetWindow(window, GW_OWNER) != query->owner) {
        return TRUE;
    }
    query->found = window;
    return FALSE;
}

BOOL CALLBACK EndOpenDialog(HWND window, LPARAM)
{
    char className[64];
    GetClassNameA(window, className, sizeof className);
    // Only the enabled dialog is ended; its owner becomes enabled again as it closes and is ended
    // on a later tick.
    if (lstrcmpA(className, "#32770") == 0 && IsWindowEnabled(window)) {
        EndDialog(window, 0);
    }
    return TRUE;
}

BOOL CALLBACK ReadMessageBoxChild(HWND child, LPARAM parameter)
{
    MessageBoxInfo* info = reinterpret_cast<MessageBoxInfo*>(parameter);
    char className[64];
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") != 0 || !IsWindowVisible(child)) {
        return TRUE;
    }
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        info->icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    } else if (info->text.empty()) {
        info->text = WindowText(child);   // the first static with text is the message
    }
    return TRUE;
}

} // namespace

DialogScript::DialogScript(std::vector<Step> steps) : m_Steps(std::move(steps))
{
    g_Script = this;
    // With no window the system ignores the id passed in and returns a new one, which KillTimer
    // needs.
    m_Timer = SetTimer(nullptr, 0, TIMER_PERIOD, OnTimer);
    if (!m_Timer) {
        m_Failure = "no timer";
    }
}

DialogScript::~DialogScript()
{
    KillTimer(nullptr, m_Timer);
    g_Script = nullptr;
}

std::string DialogScript::Failure() const
{
    if (!m_Failure.empty()) {
        return m_Failure;
    }
    if (m_Next < m_Steps.size()) {
        return "step " + std::to_string(m_Next) + " of " + std::to_string(m_Steps.size()) + " never ran";
    }
    return "";
}

void CALLBACK DialogScript::OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    // A step may run a message loop of its own, which dispatches this timer again. The flag keeps
    // the same step from starting a second time inside itself.
    if (g_Script && !g_Script->m_Running) {
        g_Script->m_Running = true;
        g_Script->Advance();
        g_Script->m_Running = false;
    }
}

void DialogScript::Advance()
{
    if (!m_Failure.empty()) {
        EnumThreadWindows(GetCurrentThreadId(), EndOpenDialog, 0);
        return;
    }
    if (m_Next >= m_Steps.size()) {
        return;
    }
    if (m_Steps[m_Next]()) {
        ++m_Next;
        m_Attempts = 0;
    } else if (++m_Attempts > MAX_ATTEMPTS) {
        m_Failure = "step " + std::to_string(m_Next) + " found nothing to act on";
    }
}

HWND FindThreadWindow(const char* className, HWND owner)
{
    WindowQuery query = {className, owner, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

std::string WindowText(HWND window)
{
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

MessageBoxInfo ReadMessageBox(HWND box)
{
    MessageBoxInfo info;
    info.caption = WindowText(box);
    info.owner = GetWindow(box, GW_OWNER);
    info.hasOk = GetDlgItem(box, IDOK) != nullptr && IsWindowVisible(GetDlgItem(box, IDOK));
    info.hasYesNo = GetDlgItem(box, IDYES) != nullptr && IsWindowVisible(GetDlgItem(box, IDYES)) &&
                    GetDlgItem(box, IDNO) != nullptr && IsWindowVisible(GetDlgItem(box, IDNO));
    EnumChildWindows(box, ReadMessageBoxChild, reinterpret_cast<LPARAM>(&info));
    return info;
}

void Click(HWND dialog, int id)
{
    // Posted, so the step returns even if the click opens another modal dialog. Sending it would
    // hold the step, and with it the script, until that dialog closed.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

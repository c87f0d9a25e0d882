#pragma once

#include <windows.h>

#include "KeyNames.h"

// The options dialog "Optionen" and its key-capture window "keyclass".

extern int g_CaptureKeyIndex;
extern HWND g_OptionsDialog;

void OpenOptionsDialog();
INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK KeyCaptureWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterKeyCaptureClass();
void UnregisterKeyCaptureClass();

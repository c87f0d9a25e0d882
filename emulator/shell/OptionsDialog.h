#pragma once

#include <windows.h>

#include <cstddef>

// The options dialog "Optionen" and its key-capture window "keyclass".

extern int g_CaptureKeyIndex;
extern HWND g_OptionsDialog;

void OpenOptionsDialog();
INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK KeyCaptureWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterKeyCaptureClass();
void UnregisterKeyCaptureClass();

// The label of a key button: "Taste %X: %s" with the keypad key and the name
// of the bound scan code. 32 bytes hold the longest label.
constexpr size_t KEY_LABEL_SIZE = 32;
void FormatKeyLabel(char* buffer, size_t size, int keypadKey, int scanCode);

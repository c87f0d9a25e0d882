#pragma once

// Identifiers shared by the resource scripts and the code.

#define IDR_MAINMENU            101
#define IDD_DEBUGGER            102
#define IDD_INFO                103
#define IDD_OPTIONS             104
#define IDR_ACCELERATORS        105
#define IDI_QUORIX              106

// Menu and accelerator commands.
#define IDM_EXIT                40002
#define IDM_PAUSE               40003
#define IDM_DEBUGGER            40005
#define IDM_RESET               40006
#define IDM_OPENROM             40007
#define IDM_INFO                40009
#define IDM_OPTIONS             40010
#define IDM_SOUND               40011
#define IDM_SAVESTATE           40020
#define IDM_LOADSTATE           40021

// Debugger dialog.
#define IDC_DISASSEMBLY         1001
#define IDC_MEMORY              1002
#define IDC_REGISTERS           1003
#define IDC_DEBUG_RESET         1004
#define IDC_DEBUG_STEP          1005

// Options dialog; the key buttons are IDC_KEY0 + keypad key (0-15).
#define IDC_BACKCOLOR           1006
#define IDC_PIXELCOLOR          1007
#define IDC_DEFAULTS            1008
#define IDC_KEY0                1009
#define IDC_KEYF                1024
#define IDC_OPCODES             1025

#ifndef IDC_STATIC
#define IDC_STATIC              (-1)
#endif

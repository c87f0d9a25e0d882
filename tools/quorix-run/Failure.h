#pragma once

// Ends the tool with exit code 1 after "quorix-run: " and the text: a file
// that cannot be read or written, or that the machine refused.
[[noreturn]] void FileFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

#pragma once

// Ends the tool with exit code 1 after "quorix-run: " and the text: a file
// that cannot be read or written, or that the machine refused.
[[noreturn]] void FileFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the tool (FileFailure) unless path names a regular file that can be
// read: "cannot read WHAT PATH: REASON". It looks before it opens, so that a
// pipe without a writer cannot hold the tool up.
void CheckInputFile(const char* what, const char* path);

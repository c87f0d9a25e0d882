# Sourced by the scripts that build: the lines of a build log that report a
# fault (compiler, linker and resource compiler diagnostics, CMake errors and
# the make targets that failed), as an extended regular expression. A plain
# 'error' would match file names such as Errors.cpp.obj.
# shellcheck shell=bash
# shellcheck disable=SC2034
build_fault_lines=': (fatal )?error:|undefined reference to|multiple definition of|ld: cannot find|windres: |^CMake Error|^g?make(\[[0-9]+\])?: \*\*\*'

// Small pieces of the tools' command lines.
#pragma once

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

// The chart a tool draws when it is given no script.
inline const char* const kDefaultScript = "# the built-in chart\nz = sin(x)*cos(y)\n";

// An int at the start of text, at moved past it; false for no number or one
// beyond int. strtol says when a number is too large, where sscanf's %d
// would wrap it ("4294967297" read as 1).
inline bool ParseInt(const char*& at, int& value) {
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(at, &end, 10);
    if (end == at || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
    value = static_cast<int>(number);
    at = end;
    return true;
}

// Two integers with a separator between them: "640x480", "40,-10".
inline bool ParsePair(const char* text, char separator, int& a, int& b) {
    const char* at = text;
    if (!ParseInt(at, a) || *at != separator) return false;
    ++at;
    return ParseInt(at, b) && *at == '\0';
}

// Whether a file name ends in the (lower-case) extension, in either case.
inline bool EndsWith(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    for (size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - ending.size() + i])) != ending[i]) return false;
    return true;
}

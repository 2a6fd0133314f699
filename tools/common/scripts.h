// Scripts as the tools take them from their command lines (files or -e
// texts, at most three, into slots 0, 1, 2) and the report of one that does
// not compile: "script N, line L: what is wrong", N and L counted from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kMaxScripts = 3;

struct ScriptSource {
    std::string name;  // the file's path, or "-e"
    std::string text;  // as read: LF or CR LF line ends
    bool file = false;
    // Data in place of a script (talvex-plot's --data, --points, --curve):
    // "grid", "points" or "curve", read from the file name; "" for a script.
    std::string data;
    std::string dataX, dataY;  // a grid's coordinate files (--data-x, --data-y), when given
};

// The whole file; false when it cannot be read, and then reason (when given)
// says why in the system's words.
bool ReadTextFile(const std::string& path, std::string& text, std::string* reason = nullptr);

// Adds a script file (an error message with the system's reason when it
// cannot be read, or saying that it is a binary file) or a text.
std::string AddScriptFile(const std::string& path, std::vector<ScriptSource>& sources);
void AddScriptText(const std::string& text, std::vector<ScriptSource>& sources);

// what + " is a binary file ..." when text holds a NUL byte, else "": the
// chart reads a script up to its first NUL byte and would draw it cut short.
std::string BinaryScriptProblem(const std::string& what, const std::string& text);

// Whether a script says nothing: white space, ';' and '#' comments alone. The
// chart would take it as a script of no name at all, which fails as one
// with three free variables.
bool IsBlankScript(const std::string& text);

// "script N is empty (path)" for the first script (not data) that says
// nothing, N counted from 1; "" when every one says something.
std::string FirstBlankScript(const std::vector<ScriptSource>& sources);

// Compiles text (LF, CR LF or CR line ends) into the chart's slot: "" when
// it compiles, otherwise the library's report of where and why it does not.
std::string SetChartScript(int32_t chart, size_t slot, const std::string& text);

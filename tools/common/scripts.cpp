/*
 * Turns command-line scripts into ScriptSource entries and passes script texts to the chart
 * library. A script file is read whole in binary mode by ReadTextFile and refused if it holds a
 * NUL byte; a -e text is appended as given. Before drawing, FirstBlankScript scans the list and
 * skips data entries. SetChartScript compiles one text into a slot and, when the library refuses
 * it, returns the library's report for that slot.
 */
#include "scripts.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "talvex.h"
#include "talvex_native.h"

bool ReadTextFile(const std::string& path, std::string& text, std::string* reason) {
    // A folder opens like a file here and only its reads fail.
    std::error_code ignored;
    // errno is set first so that a folder, which is never opened, reports EISDIR; otherwise the
    // reason is errno as the failed open left it, or EIO when that is zero.
    errno = std::filesystem::is_directory(path, ignored) ? EISDIR : 0;
    std::ifstream in;
    if (errno == 0) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        if (reason != nullptr) *reason = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    text = contents.str();
    return true;
}

std::string AddScriptFile(const std::string& path, std::vector<ScriptSource>& sources) {
    ScriptSource source;
    std::string reason;
    if (!ReadTextFile(path, source.text, &reason)) return "cannot read " + path + ": " + reason;
    if (std::string binary = BinaryScriptProblem(path, source.text); !binary.empty()) return binary;
    source.name = path;
    source.file = true;
    sources.push_back(source);
    return "";
}

void AddScriptText(const std::string& text, std::vector<ScriptSource>& sources) {
    // In the struct's order: name "-e", the text, file false, and no data or coordinate files.
    sources.push_back(ScriptSource{"-e", text, false, "", "", ""});
}

std::string BinaryScriptProblem(const std::string& what, const std::string& text) {
    if (text.find('\0') == std::string::npos) return "";
    return what + " is a binary file (it holds a NUL byte), not a script";
}

bool IsBlankScript(const std::string& text) {
    bool comment = false;
    for (const char c : text) {
        // A line end closes a '#' comment, so "# a\n;" is blank but "# a\nx" is not.
        if (c == '\n' || c == '\r') comment = false;
        else if (c == '#') comment = true;
        else if (!comment && c != ' ' && c != '\t' && c != ';') return false;
    }
    return true;
}

std::string FirstBlankScript(const std::vector<ScriptSource>& sources) {
    for (size_t i = 0; i < sources.size(); ++i) {
        if (!sources[i].data.empty() || !IsBlankScript(sources[i].text)) continue;
        return "script " + std::to_string(i + 1) + " is empty" + (sources[i].file ? " (" + sources[i].name + ")" : "");
    }
    return "";
}

std::string SetChartScript(int32_t chart, size_t slot, const std::string& text) {
    const auto index = static_cast<int32_t>(slot);
    if (talvex_set_script(chart, index, text.c_str()) == 0) return "";
    int32_t code = 0;
    char why[512] = "";
    // On refusal only the library's text for the slot is returned; the code it fills is not passed
    // on.
    talvex_get_slot_error(chart, index, &code, why, sizeof why);
    return why;
}

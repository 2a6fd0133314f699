// The files one run of a tool writes, replaced all together or not at all:
// each is written to a new file beside its target, and only when every one
// of them was written are they renamed over their targets. A run that fails
// leaves no new file behind and every file that was there as it was; so
// does one interrupted or killed by SIGINT, SIGTERM or SIGHUP.
#pragma once

#include <string>
#include <vector>

class StagedFiles {
public:
    StagedFiles() = default;
    // Removes every staged file that was not renamed into place.
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // A new, empty file beside target to write in its place: made now, so
    // that a missing folder, a folder without permission or a target that
    // is a folder is told before anything is drawn. "" and the reason, in
    // the system's words, when it cannot be made.
    std::string Stage(const std::string& target, std::string& reason);

    // Renames each staged file over its target; "" when all were, or the
    // name (as given) of the first that could not be, and the reason.
    std::string Commit(std::string& reason);

private:
    struct Staged {
        std::string name;    // as the user gave it
        std::string target;  // the file a link names, or the name itself
        std::string file;    // the one written
    };
    std::vector<Staged> staged_;
};

#include "staged_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

StagedFiles::~StagedFiles() {
    for (const Staged& s : staged_) unlink(s.file.c_str());
}

std::string StagedFiles::Stage(const std::string& target, std::string& reason) {
    std::string path = target;
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        // A link to a file: the file is replaced and the link stays.
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) {
            reason = std::strerror(errno);
            return "";
        }
        path = resolved;
    }
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        return "";
    }
    // A name of this process alone beside the target, so that the rename
    // stays within one file system.
    const std::string file = path + "." + std::to_string(getpid()) + "." + std::to_string(staged_.size()) + ".tmp";
    // The mode a new file gets (the umask applies), or that of the file it replaces.
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        reason = std::strerror(errno);
        return "";
    }
    if (exists) (void)fchmod(out, status.st_mode & 07777);
    close(out);
    staged_.push_back({target, path, file});
    return file;
}

std::string StagedFiles::Commit(std::string& reason) {
    while (!staged_.empty()) {
        const Staged& s = staged_.front();
        if (rename(s.file.c_str(), s.target.c_str()) != 0) {
            reason = std::strerror(errno);
            return s.name;
        }
        staged_.erase(staged_.begin());
    }
    return "";
}

#include "staged_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The staged files' names as the signal handler reads them: a run that is
// interrupted or killed (Ctrl-C, SIGTERM, a closed terminal) removes them
// too. Plain arrays, written before the handler is installed or while the
// signals are held: a handler may only read memory and call unlink.
constexpr int kMostStaged = 16;
char stagedNames[kMostStaged][PATH_MAX];
volatile sig_atomic_t stagedCount = 0;
constexpr int kRemovingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveStagedAndEnd(int signal) {
    for (int i = 0; i < stagedCount; ++i) unlink(stagedNames[i]);
    // The signal's own ending, as the shell expects of it (status 128 + n).
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Runs change with the removing signals held, so that the handler never
// sees the list half changed.
template <typename Change>
void WithSignalsHeld(Change&& change) {
    sigset_t held, before;
    sigemptyset(&held);
    for (const int signal : kRemovingSignals) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &before);
    change();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void Remember(const std::string& file) {
    static bool installed = false;
    if (!installed) {
        installed = true;
        for (const int signal : kRemovingSignals) {
            // A signal the caller ignores (nohup) stays ignored.
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
            std::signal(signal, RemoveStagedAndEnd);
        }
    }
    WithSignalsHeld([&] {
        if (stagedCount >= kMostStaged || file.size() >= PATH_MAX) return;
        std::memcpy(stagedNames[stagedCount], file.c_str(), file.size() + 1);
        stagedCount = stagedCount + 1;
    });
}

void Forget(const std::string& file) {
    WithSignalsHeld([&] {
        for (int i = 0; i < stagedCount; ++i) {
            if (file != stagedNames[i]) continue;
            std::memcpy(stagedNames[i], stagedNames[stagedCount - 1], sizeof stagedNames[i]);
            stagedCount = stagedCount - 1;
            return;
        }
    });
}

// Where a link leads, followed link by link, when the file at its end is
// still to be made (realpath wants it there); false and the reason when a
// link cannot be read or the links go round.
bool FollowLinks(std::string& path, std::string& reason) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length < 0) {
            reason = std::strerror(errno);
            return false;
        }
        target[length] = '\0';
        const size_t slash = path.rfind('/');
        path = target[0] == '/' || slash == std::string::npos ? std::string(target)
                                                              : path.substr(0, slash + 1) + target;
    }
    reason = std::strerror(ELOOP);
    return false;
}

}  // namespace

StagedFiles::~StagedFiles() {
    for (const Staged& s : staged_) {
        unlink(s.file.c_str());
        Forget(s.file);
    }
}

std::string StagedFiles::Stage(const std::string& target, std::string& reason) {
    std::string path = target;
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        // A link to a file: the file is replaced and the link stays. A link
        // to a file still to be made: the file is made where it leads.
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) != nullptr) {
            path = resolved;
        } else if (errno != ENOENT || !FollowLinks(path, reason)) {
            if (reason.empty()) reason = std::strerror(errno);
            return "";
        }
    }
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        return "";
    }
    // A hidden name of this process alone beside the target, so that the
    // rename stays within one file system; the target's name in it cut to
    // 200 bytes, so that a target whose own name is as long as a name may be
    // (255 bytes) can still be staged.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string file = folder + "." + base.substr(0, 200) + "." + std::to_string(getpid()) + "." +
                             std::to_string(staged_.size()) + ".tmp";
    // Remembered before it is made: a signal the moment after finds it
    // in the list (and one the moment before unlinks no file).
    Remember(file);
    // The mode a new file gets (the umask applies), or that of the file it replaces.
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        reason = std::strerror(errno);
        Forget(file);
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
        Forget(s.file);
        staged_.erase(staged_.begin());
    }
    return "";
}

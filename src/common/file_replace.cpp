#include "common/file_replace.h"

#include <algorithm>
#include <atomic>
#include <string>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace talvex::render {

namespace {

#if defined(_WIN32)
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

std::atomic<int> failingWrites{0};

bool TakeWriteFailure() {
    int left = failingWrites.load();
    while (left > 0)
        if (failingWrites.compare_exchange_weak(left, left - 1)) return true;
    return false;
}

#if defined(_WIN32)

// The target as it is now: absent, a regular file, or something else.
enum class Existing { None, File, Other };

Existing Examine(const std::string& path) {
    const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Existing::None : Existing::Other;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool file = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information) &&
                      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(handle);
    return file ? Existing::File : Existing::Other;
}

HResult Replace(const std::string& path, const std::vector<uint8_t>& bytes) {
    const Existing existing = Examine(path);
    if (existing == Existing::Other) return kNotAFile;
    const std::string temporary = TemporaryName(path, GetCurrentProcessId());
    const HANDLE out = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                   nullptr);
    if (out == INVALID_HANDLE_VALUE) return kCannotWriteFile;
    bool written = !TakeWriteFailure();
    for (size_t at = 0; written && at < bytes.size();) {
        DWORD done = 0;
        const auto chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1u << 20));
        written = WriteFile(out, bytes.data() + at, chunk, &done, nullptr) && done > 0;
        at += done;
    }
    written = written && FlushFileBuffers(out);
    written = CloseHandle(out) && written;
    if (written && MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return kOk;
    DeleteFileA(temporary.c_str());
    return kCannotWriteFile;
}

#else

HResult Replace(std::string path, const std::vector<uint8_t>& bytes) {
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        // A link to a picture: the picture is replaced, the link stays. A
        // link to nothing is left as it is rather than replaced by a file.
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) return kCannotWriteFile;
        path = resolved;
    }
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) return kNotAFile;
    const std::string temporary = TemporaryName(path, static_cast<unsigned long>(getpid()));
    // Created with the mode a new file gets (the umask applies), or with the
    // mode of the picture it replaces.
    const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) return kCannotWriteFile;
    bool written = !TakeWriteFailure();
    if (written && exists) written = fchmod(out, status.st_mode & 07777) == 0;
    for (size_t at = 0; written && at < bytes.size();) {
        const ssize_t done = write(out, bytes.data() + at, bytes.size() - at);
        if (done < 0 && errno == EINTR) continue;
        written = done > 0;
        if (written) at += static_cast<size_t>(done);
    }
    written = written && fsync(out) == 0;
    written = close(out) == 0 && written;
    if (written && rename(temporary.c_str(), path.c_str()) == 0) return kOk;
    unlink(temporary.c_str());
    return kCannotWriteFile;
}

#endif

}  // namespace

// Next to the target, so that the final rename stays on one file system,
// and a name no other save of this process or another one uses. The
// target's own name is cut short in it, so that a name near the file
// system's limit (255 bytes) still has room for what is added; cut at a
// whole UTF-8 character, as a name cut inside one is no name some file
// systems take.
std::string TemporaryName(const std::string& target, unsigned long process) {
    static std::atomic<unsigned> counter{0};
    constexpr size_t kKeptOfName = 200;
    const size_t separator = target.find_last_of(kSeparators);
    const size_t name = separator == std::string::npos ? 0 : separator + 1;
    size_t kept = std::min(target.size() - name, kKeptOfName);
    while (kept > 0 && name + kept < target.size() && (static_cast<unsigned char>(target[name + kept]) & 0xC0) == 0x80)
        --kept;
    return target.substr(0, name + kept) + "." + std::to_string(process) + "." + std::to_string(counter++) + ".tmp";
}

HResult WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes) {
    if (path == nullptr) return kInvalidCall;
    return Replace(path, bytes);
}

void FailNextPictureWrites(int count) { failingWrites = count; }

}  // namespace talvex::render

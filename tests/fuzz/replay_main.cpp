// Runs the fuzzing harness over files and directories of inputs without
// libFuzzer, so that any compiler and sanitizer build can replay a corpus.
//
// --shard=K/N replays only the K-th of N equal shares of the inputs (K from
// 1, the inputs in the order of their paths), so that a corpus whose replay
// is slow under a sanitizer runs as N tests side by side, each well within
// its timeout.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

// K and N of "--shard=K/N", false for anything else.
bool ParseShard(const char* argument, int& shard, int& shards) {
    constexpr const char kPrefix[] = "--shard=";
    if (std::strncmp(argument, kPrefix, sizeof kPrefix - 1) != 0) return false;
    char rest = 0;
    return std::sscanf(argument + sizeof kPrefix - 1, "%d/%d%c", &shard, &shards, &rest) == 2 && shards >= 1 &&
           shard >= 1 && shard <= shards;
}

}  // namespace

int main(int argc, char** argv) {
    int shard = 1, shards = 1;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0) {
            if (!ParseShard(argv[i], shard, shards)) {
                std::fprintf(stderr, "unknown option %s (--shard=K/N, K from 1 to N)\n", argv[i]);
                return 2;
            }
            continue;
        }
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else {
            inputs.push_back(path);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    int failures = 0, replayed = 0;
    for (size_t i = static_cast<size_t>(shard - 1); i < inputs.size(); i += static_cast<size_t>(shards)) {
        failures += RunFile(inputs[i]);
        ++replayed;
    }
    std::printf("replayed %d inputs\n", replayed);
    return failures == 0 && replayed > 0 ? 0 : 1;
}

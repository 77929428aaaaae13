// SPDX-License-Identifier: MIT
// Replays files through a fuzz target without libFuzzer, so the test build
// (g++, plain or under the sanitizers) runs the committed corpus the same
// way every time and fuzzes nothing new. Each argument is a file or a folder
// of files; a missing one, or none at all to replay, fails, so a moved folder
// cannot pass by testing nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// The files an argument names, in name order so every run is the same.
bool collect_files(const fs::path& path, std::vector<fs::path>* files)
{
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        files->push_back(path);
        return true;
    }
    if (!fs::is_directory(path, error)) return false;
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
        if (entry.is_regular_file(error)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    files->insert(files->end(), found.begin(), found.end());
    return !error;
}

// libFuzzer hands each input over in a heap block of exactly its size; so
// does this, so a read past the end is caught under the sanitizers.
bool replay_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    auto* copy = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!copy) return false;
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    // A crash names no file of its own, so the last name printed is the culprit.
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(copy, bytes.size());
    std::free(copy);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        if (!collect_files(argv[i], &files)) {
            std::fprintf(stderr, "replay: expected a file or folder, got \"%s\"\n", argv[i]);
            return 1;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "replay: expected files to replay, got none\n");
        return 1;
    }
    for (const fs::path& file : files) {
        if (!replay_file(file)) {
            std::fprintf(stderr, "replay: could not read %s\n", file.c_str());
            return 1;
        }
    }
    std::printf("replayed %zu files\n", files.size());
    return 0;
}

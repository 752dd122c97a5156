// Runs a fuzz target once on every file of the folders given, without libFuzzer: the
// committed corpora replayed as regression cases on the normal build. A first argument
// -malloc_limit_mb=N fails any single allocation above N MB, as libFuzzer does, in builds
// with a sanitizer.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));

namespace {

size_t g_mallocLimit = 0;

void CheckMalloc(const volatile void*, size_t size) {
    if (size > g_mallocLimit) {
        fprintf(stderr, "allocation of %zu bytes exceeds the limit\n", size);
        abort();
    }
}

// The hooks are only taken as a pair.
void IgnoreFree(const volatile void*) {}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return files;
    while (dirent* e = readdir(dir)) {
        const std::string path = folder + "/" + e->d_name;
        struct stat st;
        if (e->d_name[0] != '.' && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.push_back(path);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    const char kLimit[] = "-malloc_limit_mb=";
    if (argc > 1 && strncmp(argv[1], kLimit, sizeof kLimit - 1) == 0) {
        g_mallocLimit = strtoull(argv[1] + sizeof kLimit - 1, nullptr, 10) << 20;
        if (__sanitizer_install_malloc_and_free_hooks != nullptr)
            __sanitizer_install_malloc_and_free_hooks(CheckMalloc, IgnoreFree);
        first = 2;
    }
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    size_t count = 0;
    for (int i = first; i < argc; ++i) {
        const std::vector<std::string> files = FilesIn(argv[i]);
        if (files.empty()) {
            fprintf(stderr, "no inputs in %s\n", argv[i]);
            return 1;
        }
        for (const std::string& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++count;
        }
    }
    printf("%zu inputs replayed\n", count);
    return 0;
}

// A fuzz target without the fuzzing engine: runs the target once on the empty input and once on every file of
// the corpus folders (or files) named on the command line, in name order, each in a heap block of exactly its
// size so that the sanitizers see a read past its end. This is how the seed corpora run as plain tests in every
// build. A fault in the target aborts as it would under the fuzzer; a folder that is missing or holds no input
// ends with status 2, so a corpus that went astray cannot pass unnoticed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Targets that set something up once define it; the others leave it out.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

void runOnce(const std::string& bytes) {
    // new[] of zero bytes still gives a distinct pointer, as the fuzzer hands the empty input.
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), block.get());
    LLVMFuzzerTestOneInput(block.get(), bytes.size());
}

std::vector<fs::path> inputsOf(const fs::path& place) {
    std::vector<fs::path> inputs;
    if (fs::is_regular_file(place)) {
        inputs.push_back(place);
    } else if (fs::is_directory(place)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(place))
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
    }
    return inputs;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize) {
        int initArgc = argc;
        char** initArgv = argv;
        LLVMFuzzerInitialize(&initArgc, &initArgv);
    }
    runOnce(std::string());
    for (int i = 1; i < argc; ++i) {
        const std::vector<fs::path> inputs = inputsOf(argv[i]);
        if (inputs.empty()) {
            std::fprintf(stderr, "replay: no inputs in %s (missing or empty)\n", argv[i]);
            return 2;
        }
        for (const fs::path& input : inputs) {
            std::ifstream in(input, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (!in.good() && !in.eof()) {
                std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
                return 2;
            }
            runOnce(bytes);
        }
        std::printf("replay: %zu inputs of %s passed\n", inputs.size(), argv[i]);
    }
    return 0;
}

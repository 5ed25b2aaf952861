// Runs a fuzz target once on each file named on the command line (or each
// file in each directory named), without the fuzzing engine: the kept corpus,
// and every input that once found a fault, become an ordinary test.
#include "FuzzEntry.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main (int argc, char** argv)
{
    namespace fs = std::filesystem;
    int inputs = 0;

    auto run = [&inputs] (const fs::path& file) {
        std::ifstream stream (file, std::ios::binary);
        const std::vector<char> bytes { std::istreambuf_iterator<char> (stream), {} };
        LLVMFuzzerTestOneInput (reinterpret_cast<const uint8_t*> (bytes.data()), bytes.size());
        ++inputs;
    };

    for (int i = 1; i < argc; ++i)
    {
        if (fs::is_directory (argv[i]))
        {
            for (const auto& entry : fs::directory_iterator (argv[i]))
                if (entry.is_regular_file())
                    run (entry.path());
        }
        else
        {
            run (argv[i]);
        }
    }

    std::printf ("%d inputs replayed\n", inputs);
    return inputs > 0 ? 0 : 1;
}

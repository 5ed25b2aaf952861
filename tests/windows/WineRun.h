#pragma once

// Runs a Windows host program of the Windows build under wine, in a scratch
// folder of its own, and reads the facts it prints.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace vesk::wine
{
/** Runs one program of the Windows build, named by an environment variable
    (the Windows build's checks set them), in a folder of its own for the
    files passed between the two sides: the program runs in it, so plain file
    names reach it. */
class WineRun
{
public:
    explicit WineRun (const char* programVariable)
        : program (std::getenv (programVariable) != nullptr ? std::getenv (programVariable) : "")
    {
        folder = std::filesystem::temp_directory_path() / ("vesk-wine-" + std::to_string (getpid()) + "-" + std::to_string (++runs));
        std::filesystem::create_directories (folder);
    }

    ~WineRun() { std::filesystem::remove_all (folder); }

    /** Runs the program with the arguments; its stdout. succeeded() then
        says whether it exited cleanly. */
    std::string run (const std::string& arguments = {})
    {
        const auto command = "cd '" + folder.string() + "' && wine '" + program + "' " + arguments;
        std::string output;
        status = -1;

        if (auto* pipe = popen (command.c_str(), "r"))
        {
            char chunk[4096];

            for (size_t n; (n = fread (chunk, 1, sizeof (chunk), pipe)) > 0;)
                output.append (chunk, n);

            status = pclose (pipe);
        }

        return output;
    }

    bool succeeded() const { return WIFEXITED (status) && WEXITSTATUS (status) == 0; }

    /** Whether there is a program to run at all. */
    bool found() const { return std::filesystem::is_regular_file (program); }

    std::string path (const std::string& name) const { return (folder / name).string(); }

private:
    static inline int runs = 0;
    std::string program;
    std::filesystem::path folder;
    int status = -1;
};

using Words = std::vector<std::string>;

/** The words of each output line, by its first word. */
inline std::map<std::string, Words> facts (const std::string& output)
{
    std::map<std::string, Words> byKey;
    std::istringstream lines (output);

    for (std::string line; std::getline (lines, line);)
    {
        std::istringstream words (line);
        std::string key;
        words >> key;
        auto& values = byKey[key];

        for (std::string word; words >> word;)
            values.push_back (word);
    }

    return byKey;
}

} // namespace vesk::wine

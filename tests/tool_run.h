#pragma once
// Running a command-line program as a test does: its exit status and what it printed on standard
// output and standard error, each kept apart. A program that hangs fails the test instead of
// stopping it (timeout's status is 124).
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dodari::test {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The argument as one word for the shell.
inline std::string quoted(const std::string& arg)
{
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string slurp(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs program with args; its output goes through two files in scratchDir.
inline ToolRun runTool(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& scratchDir)
{
    std::string command = "timeout 60 " + quoted(program);
    for (const auto& arg : args)
        command += " " + quoted(arg);
    const std::filesystem::path out = scratchDir / "stdout.txt";
    const std::filesystem::path err = scratchDir / "stderr.txt";
    command += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
    ToolRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = slurp(out);
    run.err = slurp(err);
    return run;
}

} // namespace dodari::test

#pragma once
// The one error type of the archive store. Every message names the file it is about and what is
// wrong with it, so the window and the command-line tool can show it as it stands.
#include <stdexcept>
#include <string>

namespace dodari {

class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const std::string& message) : std::runtime_error(message) {}
    ArchiveError(const std::string& file, const std::string& problem)
        : std::runtime_error(file + ": " + problem) {}
};

} // namespace dodari

#include "platform/temp_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/cp1252.h"

namespace dodari {
namespace {

namespace fs = std::filesystem;

class SessionFolder {
public:
    SessionFolder()
    {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string pattern = (base / "dodari-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        // mkdtemp creates the folder with mode 0700 and a name nobody else can have reserved.
        if (::mkdtemp(buffer.data()) == nullptr) {
            throw std::runtime_error("Cannot create a temporary folder under \"" + base.string()
                                     + "\": " + std::strerror(errno));
        }
        path_ = buffer.data();
        owner_ = ::getpid();
    }
    ~SessionFolder()
    {
        // A forked child that exits normally must not take its parent's folder with it.
        if (::getpid() != owner_)
            return;
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    SessionFolder(const SessionFolder&) = delete;
    SessionFolder& operator=(const SessionFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    pid_t owner_ = 0;
};

} // namespace

const std::string& sessionTempDir()
{
    static SessionFolder folder; // a failed creation throws and is tried again on the next call
    return folder.path();
}

std::string sessionTempFilePath(const std::string& fileName)
{
    if (fileName.empty() || fileName == "." || fileName == ".."
        || fileName.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
        throw std::runtime_error("\"" + fileName + "\" is not a valid temporary file name");
    }
    return sessionTempDir() + '/' + utf8FromCp1252(fileName);
}

} // namespace dodari

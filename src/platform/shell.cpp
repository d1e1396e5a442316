/*
 * Opens files with the desktop's opener and moves files or folders into the user's home trash.
 * moveToTrash checks the item and finds the trash through homeTrashDir and homeDir. It creates the
 * trash, files and info folders with makePrivateDir, then tries candidate names in turn. Each
 * attempt reserves an info record with an exclusive create and writes the percent-encoded path and
 * local deletion date into it; only then is the item renamed, or copied, into files. Every failure
 * goes through failTrash, which throws, and fileUrlForPath builds the URL that openWithDesktop
 * passes to xdg-open.
 */
#include "platform/shell.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace dodari {
namespace {

namespace fs = std::filesystem;

// HOME wins when it is set and not empty; otherwise the password entry of the real user id is
// used. An empty result means no home is known, which homeTrashDir passes on as an empty trash
// path.
std::string homeDir()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return {};
}

// Every trash failure leaves through here as a std::runtime_error naming the path as given, e.g.
// Cannot move "a.bmp" to the trash: No such file or directory.
[[noreturn]] void failTrash(const std::string& path, const std::string& why)
{
    throw std::runtime_error("Cannot move \"" + path + "\" to the trash: " + why);
}

// Creates dir (mode 0700, as the freedesktop.org Trash standard asks) if missing; its parents get
// the usual mode.
void makePrivateDir(const std::string& item, const std::string& dir)
{
    std::error_code ec;
    fs::create_directories(fs::path(dir).parent_path(), ec);
    if (ec)
        failTrash(item, "cannot create the folder \"" + fs::path(dir).parent_path().string() + "\" (" + ec.message() + ")");
    // EEXIST is accepted so an existing trash folder is reused; its mode is left as it is.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        failTrash(item, "cannot create the trash folder \"" + dir + "\" (" + std::strerror(errno) + ")");
    struct stat st {};
    // stat follows symlinks, so a link to a folder passes, while a plain file at this path is
    // refused.
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        failTrash(item, "\"" + dir + "\" is not a folder");
}

std::string deletionDate()
{
    // Local time with no zone, in the form YYYY-MM-DDThh:mm:ss.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Candidate names for the n-th attempt: "door.bmp", "door.2.bmp", "door.3.bmp" ...
std::string candidateName(const std::string& name, int attempt)
{
    if (attempt == 1)
        return name;
    // rfind takes the last dot, so "archive.tar.gz" at attempt 2 gives "archive.tar.2.gz", and
    // ".hidden" (dot at 0) gives ".hidden.2".
    const std::size_t dot = name.rfind('.');
    const std::string suffix = "." + std::to_string(attempt);
    if (dot == std::string::npos || dot == 0)
        return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

// Writes again after short writes and EINTR; any other error returns false with errno left for the
// caller.
bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string fileUrlForPath(const std::string& nativePath)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(nativePath, ec);
    // If absolute() fails, the path is used as given; lexically_normal drops "." and ".." segments
    // without touching the disk, e.g. "a/../b.bmp" becomes <cwd>/b.bmp.
    const std::string path = ec ? nativePath : absolute.lexically_normal().string();
    return QUrl::fromLocalFile(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

bool openWithDesktop(const std::string& nativePath)
{
    std::error_code ec;
    // A failing existence check counts as missing, so false comes back without starting anything.
    if (nativePath.empty() || !fs::exists(nativePath, ec))
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"),
                                   {QString::fromStdString(fileUrlForPath(nativePath))});
}

std::string homeTrashDir()
{
    // Only an absolute XDG_DATA_HOME is used; a relative or empty value falls back to the home
    // folder.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return std::string(data) + "/Trash";
    const std::string home = homeDir();
    if (home.empty())
        return {};
    return home + "/.local/share/Trash";
}

std::string percentEncodePath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : path) {
        const auto b = static_cast<unsigned char>(c);
        // Each byte is tested alone, so one UTF-8 character of two bytes becomes two %XX groups;
        // "my file" becomes "my%20file".
        const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')
                          || b == '-' || b == '_' || b == '.' || b == '~' || b == '/';
        if (keep) {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

std::string moveToTrash(const std::string& nativePath)
{
    if (nativePath.empty())
        failTrash(nativePath, "no file was named");
    struct stat st {};
    // lstat does not follow a link, so a symlink is trashed as itself, even when it dangles.
    if (::lstat(nativePath.c_str(), &st) != 0)
        failTrash(nativePath, std::strerror(errno));

    std::error_code ec;
    const fs::path absolute = fs::absolute(nativePath, ec).lexically_normal();
    if (ec)
        failTrash(nativePath, ec.message());
    const std::string name = absolute.filename().string();
    // A path whose last component is empty, "." or ".." after normalising has no name to store
    // under.
    if (name.empty() || name == "." || name == "..")
        failTrash(nativePath, "it is not a file or folder name");

    const std::string trash = homeTrashDir();
    if (trash.empty())
        failTrash(nativePath, "no home folder is known for the trash");
    const std::string filesDir = trash + "/files";
    const std::string infoDir = trash + "/info";
    // The trash is made first so files and info are created inside a folder that already exists.
    makePrivateDir(nativePath, trash);
    makePrivateDir(nativePath, filesDir);
    makePrivateDir(nativePath, infoDir);

    // Built once, so every attempt records the same path and date.
    const std::string info = "[Trash Info]\nPath=" + percentEncodePath(absolute.string())
                             + "\nDeletionDate=" + deletionDate() + "\n";

    // The info file is created exclusively first: it reserves the name against other programs
    // trashing at the same moment, as the freedesktop.org Trash standard asks.
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string trashName = candidateName(name, attempt);
        const std::string infoPath = infoDir + "/" + trashName + ".trashinfo";
        // O_EXCL makes the create fail with EEXIST when the record exists, which moves on to the
        // next candidate.
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            failTrash(nativePath, "cannot write \"" + infoPath + "\" (" + std::strerror(errno) + ")");
        }
        const bool written = writeAll(fd, info);
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            // errno is saved before unlink can change it.
            const int err = errno;
            ::unlink(infoPath.c_str());
            failTrash(nativePath, "cannot write \"" + infoPath + "\" (" + std::strerror(err) + ")");
        }

        const std::string target = filesDir + "/" + trashName;
        struct stat existing {};
        // Any entry, even a dangling link, counts as taken.
        if (::lstat(target.c_str(), &existing) == 0) {
            // A stray item without its info record: leave it alone and take the next name.
            ::unlink(infoPath.c_str());
            continue;
        }
        // rename works only within one file system; EXDEV means the item lies on another.
        if (::rename(absolute.c_str(), target.c_str()) == 0)
            return trashName;
        if (errno != EXDEV) {
            const int err = errno;
            ::unlink(infoPath.c_str());
            failTrash(nativePath, std::strerror(err));
        }
        // Another file system: copy into the home trash, then remove the original.
        fs::copy(absolute, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        // The partial copy and its record are both removed, so the trash holds no half item.
        if (ec) {
            std::error_code ignore;
            fs::remove_all(target, ignore);
            ::unlink(infoPath.c_str());
            failTrash(nativePath, "copying to the trash failed (" + ec.message() + ")");
        }
        // The complete copy stays in the trash even if the original cannot be removed entirely, so
        // nothing is lost whatever happens next.
        fs::remove_all(absolute, ec);
        // The record stays, since the copy in files is complete and can be restored.
        if (ec) {
            failTrash(nativePath, "a copy is in the trash as \"" + trashName
                                      + "\" but the original could not be removed (" + ec.message()
                                      + ")");
        }
        return trashName;
    }
    // Reached only when all 9999 candidate names were taken.
    failTrash(nativePath, "no free name is left in the trash");
}

} // namespace dodari

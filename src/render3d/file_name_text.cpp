/*
 * Splits catalogue paths at their last separator and edits the name part after it. NameStart
 * treats '\', '/' and ':' as separators, so a dot inside a folder name is never taken for the
 * extension.
 */
#include "render3d/file_name_text.h"

#include "render3d/text_util.h"

namespace dodari {

namespace {

std::size_t NameStart(const std::string& path)
{
    // ':' counts as a separator here, so for "C:x.tga" the name starts after the drive letter.
    const auto slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

std::string ChangeFileExt(const std::string& path, const std::string& ext)
{
    const std::size_t start = NameStart(path);
    const auto dot = path.rfind('.');
    // A dot before the name start belongs to a folder: "a.b\c" with ".x" gives "a.b\c.x", not
    // "a.x".
    if (dot == std::string::npos || dot < start)
        return path + ext;
    return path.substr(0, dot) + ext;
}

std::string UpperFileExt(const std::string& path)
{
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || dot < NameStart(path))
        return {};
    return UpperAscii(path.substr(dot));
}

std::string ExtractFilePath(const std::string& path)
{
    // Unlike NameStart, ':' is not a separator here: "dir\f.tga" gives "dir\", and "C:f.tga" gives
    // an empty string.
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace dodari

/*
 * Replaces libjpeg's exit-on-error behaviour. Errors, and the end-of-data warning when
 * prematureEndIsError is set, format the library's message into the manager's buffer and longjmp
 * back to the caller's setjmp point.
 */
#include "archive/image/jpeg_error.h"

#include <cstring>

#include <jerror.h>

namespace dodari {
namespace {

[[noreturn]] void jumpBack(j_common_ptr cinfo)
{
    // The cast is valid only because pub is the first member of JpegErrorManager.
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

void onError(j_common_ptr cinfo)
{
    jumpBack(cinfo);
}

void onMessage(j_common_ptr cinfo, int level)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    // A negative level is a warning; zero and above are trace messages.
    if (level < 0) {
        if (manager->prematureEndIsError && cinfo->err->msg_code == JWRN_JPEG_EOF)
            jumpBack(cinfo);
        ++cinfo->err->num_warnings;
    }
    // Trace messages and the remaining warnings are not shown anywhere.
}

} // namespace

jpeg_error_mgr* useJpegErrorManager(JpegErrorManager& manager, bool prematureEndIsError)
{
    jpeg_error_mgr* pub = jpeg_std_error(&manager.pub);
    pub->error_exit = onError;
    pub->emit_message = onMessage;
    std::memset(manager.message, 0, sizeof manager.message);
    manager.prematureEndIsError = prematureEndIsError;
    return pub;
}

} // namespace dodari

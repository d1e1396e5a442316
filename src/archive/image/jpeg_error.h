#pragma once
// Error handling for libjpeg calls. libjpeg's default handler ends the process; this one records
// the library's message and jumps back to the setjmp point of the caller. Code between that
// setjmp and the libjpeg calls must hold no C++ objects with destructors (the jump skips them), so
// callers keep the setjmp and the libjpeg calls in small functions that touch only plain data.
#include <csetjmp>
#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>

namespace dodari {

struct JpegErrorManager {
    jpeg_error_mgr pub;  // first member: libjpeg sees a jpeg_error_mgr*
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // A decoder that reaches the end of its data before the image is complete gets a warning only
    // and fills the rest with grey; with this set it is an error instead.
    bool prematureEndIsError;
};

// Sets `manager` up as the error handler of a (de)compression object; call before
// jpeg_create_decompress / jpeg_create_compress.
jpeg_error_mgr* useJpegErrorManager(JpegErrorManager& manager, bool prematureEndIsError);

} // namespace dodari

#pragma once
// PKWARE Data Compression Library "implode" codec: the contract every other library codes against.
//
// Stream format: byte 0 = literal mode (0 binary, 1 ASCII), byte 1 = dictionary size code
// (4, 5, 6 for 1024, 2048, 4096 bytes), then a little-endian bit stream of literals (flag bit 0)
// and length/distance copies (flag bit 1) coded with the format's fixed tables, ended by the
// end-of-stream length code (length 519). Bytes after the end code are ignored.
//
// Two interfaces: the library's documented callback form (implode / explode with read and write
// callbacks, a work buffer and a parameter) and a plain buffer-to-buffer form.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dcl {

// Return codes of both interfaces.
enum ResultCode : int {
    CMP_NO_ERROR = 0,
    CMP_INVALID_DICTSIZE = 1, // dictionary size code not 4, 5 or 6 (or a size not 1024/2048/4096)
    CMP_INVALID_MODE = 2,     // literal mode not 0 or 1
    CMP_BAD_DATA = 3,         // the bit stream decodes to something impossible (distance before start)
    CMP_ABORT = 4,            // a callback asked to stop
    CMP_TRUNCATED = 5,        // the input ended before the end-of-stream code
};

enum LiteralMode : unsigned { CMP_BINARY = 0, CMP_ASCII = 1 };

// Work-buffer sizes of the callback interface.
inline constexpr std::size_t CMP_BUFFER_SIZE = 36312; // implode
inline constexpr std::size_t EXP_BUFFER_SIZE = 12596; // explode

// Read callback: fill up to *size bytes of buf, return how many were filled (0 = end of input).
using ReadCallback = unsigned (*)(char* buf, unsigned* size, void* param);
// Write callback: take *size bytes from buf.
using WriteCallback = void (*)(char* buf, unsigned* size, void* param);

// The library's documented entry points. work_buf must hold at least the sizes above.
unsigned implode(ReadCallback read, WriteCallback write, char* work_buf, void* param,
                 unsigned* type, unsigned* dsize);
unsigned explode(ReadCallback read, WriteCallback write, char* work_buf, void* param);

// How hard implode searches. Default is the archive writer's mode; Best is the exact optimal parse.
enum class ImplodeLevel { Default, Best };

// Human-readable text of a return code, for error messages.
const char* resultText(int code);

// Buffer-to-buffer form. explodeBuffer appends what it decoded to out, also on error (what was
// decoded before the fault is kept), and returns a ResultCode.
int explodeBuffer(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);
// implodeBuffer returns the whole compressed stream. dictSize is 1024, 2048 or 4096.
// Throws std::invalid_argument on a bad mode or dictionary size.
std::vector<std::uint8_t> implodeBuffer(std::span<const std::uint8_t> in,
                                        LiteralMode mode = CMP_BINARY, unsigned dictSize = 4096,
                                        ImplodeLevel level = ImplodeLevel::Default);

} // namespace dcl

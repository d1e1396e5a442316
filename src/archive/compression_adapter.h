#pragma once
// Runs the codec's callback interface over in-memory byte buffers.
//
// The current input and output sit in process-wide slots for the duration of one call (cleared
// afterwards, also when an exception passes); the adapter is not re-entrant. Unlike a silent
// adapter, a codec error is never turned into short data: it raises ArchiveError.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dcl/dcl.h"

namespace dodari {

// Decompresses in[inPos..] into out starting at outPos, overwriting what is there and growing out
// when needed; bytes of out beyond what was written keep their value. Returns the byte count
// written. Throws ArchiveError (without a file name: the caller adds it) on damaged or truncated
// data.
std::size_t ExplodeStream(const std::vector<std::uint8_t>& in, std::size_t inPos, std::vector<std::uint8_t>& out,
                          std::size_t outPos);

// Compresses the whole input (binary literal mode) and appends the stream to out. dictSize is
// 1024, 2048 or 4096.
void ImplodeStream(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out, unsigned dictSize = 4096,
                   dcl::ImplodeLevel level = dcl::ImplodeLevel::Default);

// The content test: at least 2 bytes, byte 0 = 0 (binary literals), byte 1 = 4, 5 or 6.
bool looksImploded(const std::uint8_t* data, std::size_t size);

} // namespace dodari

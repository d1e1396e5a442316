#pragma once
// The one application object of a window test program, created before the first test and
// destroyed after the last; plus helpers every window test needs.
#include <QString>

namespace dodari::test {

// $DODARI_TEST_OUTPUT (created when missing), else the system's temporary folder: where a failing
// test leaves its pictures.
QString testOutputDir();

} // namespace dodari::test

// The writers' lock file and the recognition of temporary files left by killed writers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "platform/file_lock.h"
#include "platform/native_file.h"
#include "platform/stale_temporaries.h"
#include "platform_test_support.h"

namespace dodari {
namespace {

TEST(FileLock, ASecondHolderWaitsThenFailsNamingTheFirst)
{
    test::ScratchDir dir;
    // The lock file is kept in the scratch folder, so nothing it leaves outlives the test.
    const std::string lockFile = dir.path() + "/.a.pak.lock";
    {
        // A zero wait means a single try, and with no other holder that try succeeds at once.
        const FileLock first = FileLock::acquire(lockFile, "a.pak", std::chrono::milliseconds(0));
        EXPECT_TRUE(first.held());
        // lockHolder reads back the process id recorded in the lock file, here this very process.
        EXPECT_EQ(lockHolder(lockFile), static_cast<long long>(::getpid()));
        const auto start = std::chrono::steady_clock::now();
        try {
            // The same process asking again is refused as well, so the lock does not count repeat
            // holders. The 200 ms is how long it keeps trying before it gives up.
            FileLock::acquire(lockFile, "a.pak", std::chrono::milliseconds(200));
            ADD_FAILURE() << "locked twice";
        } catch (const std::runtime_error& e) {
            // rfind at position 0 is a starts-with check: the message must begin with the display
            // name and the holder's id, whatever follows the comma.
            EXPECT_EQ(std::string(e.what()).rfind("a.pak: another program is writing it (process " +
                                                      std::to_string(::getpid()) + ",",
                                                  0),
                      0u)
                << e.what();
        }
        // The refusal comes only after the full wait, not at the first failed try.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    }
    // Released with its holder; the id is gone with it.
    EXPECT_EQ(lockHolder(lockFile), 0);
    // Once released, the lock can be taken again at once.
    EXPECT_TRUE(FileLock::acquire(lockFile, "a.pak", std::chrono::milliseconds(0)).held());
}

TEST(StaleTemporaries, NamesOfThisSystemsTemporaryFiles)
{
    // Each pair is a file name and the process id it yields, with 0 for a name that is not such a
    // temporary. Digits must follow the dash and come before it, nothing may follow them, and the
    // marker needs a name in front of it. Where two dotted parts could match, the last one counts.
    const std::pair<const char*, long long> cases[] = {
        {"data.pak.~new123-4", 123},  {"data.~pak.~new77-1", 77}, {"door.bmp.part9-12", 9},
        {"data.pak.~new123-", 0},     {"data.pak.~new-4", 0},     {"data.pak.~newabc-4", 0},
        {".~new5-1", 0},              {"data.pak", 0},            {"data.pak.~new12x-4", 0},
        {"part.txt", 0},              {"a.part1-2.txt", 0},
    };
    for (const auto& [name, pid] : cases)
        EXPECT_EQ(temporaryFileOwner(name), pid) << name;
}

TEST(NativeFile, TemporaryFilesAppearOnlyWhenPublished)
{
    test::ScratchDir dir;
    const std::string target = dir.path() + "/out.bin";
    {
        NativeFile file = NativeFile::createTemporaryFor(target, ".part");
        const std::uint8_t bytes[] = {1, 2, 3};
        // writeAt takes an offset and a span of bytes, and the array converts to the span.
        file.writeAt(0, bytes);
        // Dropped unpublished: nothing is left, whether the file had a name or not.
    }
    // The dropped temporary was removed, so the folder holds nothing.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    // The third argument gives the new file's permission bits.
    NativeFile file = NativeFile::createTemporaryFor(target, ".part", 0600);
    const std::uint8_t bytes[] = {4, 5};
    file.writeAt(0, bytes);
    // Publishing puts the written bytes under the target name.
    file.publish(target);
    file.close();
    EXPECT_EQ(std::filesystem::file_size(target), 2u);
    // Publishing over an existing file replaces it.
    NativeFile again = NativeFile::createTemporaryFor(target, ".part");
    again.writeAt(0, std::span<const std::uint8_t>(bytes, 1));
    again.publish(target);
    again.close();
    EXPECT_EQ(std::filesystem::file_size(target), 1u);
    // Counting every entry shows that the second temporary did not stay behind beside out.bin.
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(dir.path()))
        ++names;
    EXPECT_EQ(names, 1u);
}

} // namespace
} // namespace dodari

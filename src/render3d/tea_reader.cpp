/*
 * Parses the bytes of a TEA entry into the TTeaFile held in a TeaReadResult, reading them in
 * sequence through a TRecordReader. Reader keeps references to the result's file and problem list,
 * so keys and messages land there directly. run reads the fixed header, then calls readKey once
 * per stored key frame. readKey reads the key header, the flagged blocks and the group transforms,
 * then hands the sound and trailer to readSoundAndTrailer. A size check comes before each read.
 * The first problem that prevents further reading stops the pass, and the keys already pushed stay
 * in the result.
 */
#include "render3d/tea_reader.h"

#include "render3d/record_reader.h"


namespace dodari {

namespace {

class Reader {
public:
    // path_ is kept as a reference; this is sound here because ReadTea's path outlives the
    // temporary Reader.
    Reader(std::span<const std::uint8_t> bytes, const std::string& path, bool keepSounds, TeaReadResult& result)
        : in_(bytes), path_(path), keepSounds_(keepSounds), result_(result), file_(result.file)
    {
    }

    void run()
    {
        TTeaHeader& h = file_.header;
        // A too-short entry leaves the header at its defaults and the key list empty.
        if (!in_.has(TeaHeaderSize)) {
            problem("shorter than the " + std::to_string(TeaHeaderSize) + "-byte header (" +
                    std::to_string(in_.left()) + " bytes)");
            return;
        }
        in_.raw(h.head);
        h.version = in_.i32();
        in_.raw(h.name);
        h.frameCount = in_.i32();
        h.groupCount = in_.i32();
        h.keyFrameCount = in_.i32();
        // A negative count would become a huge size_t when cast before the group-size check, so
        // reading stops before any key.
        if (h.groupCount < 0) {
            problem("negative group count " + std::to_string(h.groupCount) + "; no key frame read");
            return;
        }
        if (h.keyFrameCount < 0) {
            problem("negative key frame count " + std::to_string(h.keyFrameCount));
            return;
        }
        // The stored count is only an upper bound: each key checks its own bytes, so an inflated
        // count ends at the first truncated key.
        for (std::int32_t k = 0; k < h.keyFrameCount; ++k)
            if (!readKey(k))
                return;
        // Trailing bytes are reported, but the keys read are still returned.
        if (in_.left() > 0)
            problem(std::to_string(in_.left()) + " bytes after the last key frame");
    }

private:
    // Reads key k. Returns false when reading cannot go on (what was read of the key is kept when
    // its pose is complete).
    bool readKey(std::int32_t k)
    {
        const TTeaHeader& h = file_.header;
        const std::size_t start = in_.pos();
        // Version 2015 and later gives 288 bytes, earlier versions 32. The whole key header is
        // checked once here, so the fields below are read without further checks.
        const std::size_t headerSize = h.LongKeyHeaders() ? TeaLongKeyHeaderSize : TeaShortKeyHeaderSize;
        if (!in_.has(headerSize))
            return truncated(k, start, "its header");
        TTeaKeyRecord key;
        TTeaKeyHeader& kh = key.header;
        kh.frame = in_.i32();
        kh.kept1 = in_.i32();
        // The 256-byte field sits at offset 8, between kept1 and kept2, which puts kept2 at 264 in
        // the long form.
        if (h.LongKeyHeaders())
            in_.raw(key.longHeaderField);
        kh.kept2 = in_.i32();
        kh.kept3 = in_.i32();
        kh.translationFlag = in_.i32();
        kh.blockBFlag = in_.i32();
        kh.blockCFlag = in_.i32();
        kh.kept4 = in_.i32();

        // Only the flag's low byte counts, so a flag of 256 reads no translation and
        // key.translation keeps its default.
        if (kh.HasTranslation()) {
            if (!in_.has(TeaTranslationSize))
                return truncated(k, start, "its translation");
            key.translation = in_.vec3();
        }
        if (kh.HasBlockB()) {
            if (!in_.has(TeaBlockBSize))
                return truncated(k, start, "block B");
            in_.raw(key.blockB);
        }
        if (kh.HasBlockC()) {
            if (!in_.has(TeaBlockCSize))
                return truncated(k, start, "block C");
            in_.raw(key.blockC);
        }
        const auto groups = static_cast<std::size_t>(h.groupCount);
        // Checked before allocating, so a wild group count costs nothing.
        if (in_.left() / TeaGroupTransformSize < groups)
            return truncated(k, start, "its " + std::to_string(groups) + " group transforms");
        key.groups.resize(groups);
        for (TTeaGroupTransform& g : key.groups) {
            in_.raw(g.unexamined);
            g.rotation.w = in_.f32();
            g.rotation.x = in_.f32();
            g.rotation.y = in_.f32();
            g.rotation.z = in_.f32();
            g.translation = in_.vec3();
            g.zoom = in_.vec3();
        }

        // From here on the pose is complete: a damaged sound block or trailer keeps the key.
        const bool goOn = readSoundAndTrailer(k, key);
        // The key is kept even when goOn is false, because its pose is already complete.
        file_.keys.push_back(std::move(key));
        return goOn;
    }

    bool readSoundAndTrailer(std::int32_t k, TTeaKeyRecord& key)
    {
        if (!in_.has(4)) {
            problem("key frame " + std::to_string(k) + ": sound marker missing at byte " + std::to_string(in_.pos()));
            return false;
        }
        const std::size_t markerPos = in_.pos();
        key.soundMarker = in_.i32();
        if (key.HasSound()) {
            // The 256-byte sound header and the 4-byte size must both be present.
            if (!in_.has(TeaSoundHeaderSize + 4)) {
                // Resetting the marker makes the kept key carry no sound, so nothing half-read is
                // stored.
                key.soundMarker = TeaNoSound;
                problem("key frame " + std::to_string(k) + ": sound block truncated at byte " +
                        std::to_string(markerPos));
                return false;
            }
            in_.raw(key.soundHeader);
            const std::int32_t size = in_.i32();
            // Example: a size of 1000 with 400 bytes left is rejected before anything is
            // allocated.
            if (size < 0 || static_cast<std::size_t>(size) > in_.left()) {
                key.soundMarker = TeaNoSound;
                key.soundHeader = {};
                problem("key frame " + std::to_string(k) + ": sound of " + std::to_string(size) +
                        " bytes, but " + std::to_string(in_.left()) + " bytes are left");
                return false;
            }
            // When sounds are skipped, the marker and header stay but soundData is empty, so
            // WriteTea would write that sound with a size of 0.
            if (keepSounds_) {
                key.soundData.resize(static_cast<std::size_t>(size));
                in_.raw(key.soundData.data(), key.soundData.size());
            } else {
                in_.skip(static_cast<std::size_t>(size));
            }
        }
        // A missing trailer still keeps the key, but it ends the pass.
        if (!in_.has(TeaKeyTrailerSize)) {
            problem("key frame " + std::to_string(k) + ": last 4 bytes missing");
            return false;
        }
        in_.raw(key.trailer);
        return true;
    }

    // Always returns false, so callers can return its result directly. The count it reports covers
    // only the keys completed before key k.
    bool truncated(std::int32_t k, std::size_t start, const std::string& what)
    {
        problem("key frame " + std::to_string(k) + " of " + std::to_string(file_.header.keyFrameCount) +
                " (at byte " + std::to_string(start) + ") truncated in " + what + "; " +
                std::to_string(file_.keys.size()) + " key frames read");
        return false;
    }

    void problem(const std::string& text) { result_.problems.push_back(path_ + ": " + text); }

    TRecordReader in_;
    const std::string& path_;
    bool keepSounds_;
    TeaReadResult& result_;
    TTeaFile& file_;
};

} // namespace

TeaReadResult ReadTea(std::span<const std::uint8_t> bytes, const std::string& path, bool keepSounds)
{
    TeaReadResult result;
    Reader(bytes, path, keepSounds, result).run();
    return result;
}

} // namespace dodari

#pragma once
#include "map/map_files.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A snapshot of the history as a file: its name, which says all that finding, ordering, pruning
// and comparing need, and its contents, a short text record (time, reason, working folder, size,
// objects, the two files' lengths and a checksum), a blank line, then the bytes of "Map0.inf"
// and "Map0.nlr" as the game reads them. Encoding and decoding only: no file is touched here.

namespace mapedit {

enum class TSnapshotReason { Overwritten, Discarded, Autosave };
// "overwritten", "discarded", "autosave".
std::string_view SnapshotReasonName(TSnapshotReason reason);

// Which file of the pair was not there when the pair was kept.
enum class TMissingFile { None, Inf, Nlr };

// One snapshot as a listing shows it, in plain fields a JSON writer takes as they are.
struct TSnapshotInfo {
    // Given when the map is kept and never changed or given again while the history holds it:
    // listings and restores name a map by it, whatever is kept or removed meanwhile.
    std::uint64_t Id = 0;
    std::int64_t TimeMs = 0; // milliseconds since 1970-01-01 UTC
    std::string Time;        // the same as ISO 8601 in UTC: "2026-12-16T06:49:45.123Z"
    std::string Reason;      // SnapshotReasonName
    std::string Folder;      // the working folder's absolute path, as bytes ("" when unknown)
    int Width = 0;           // 0 x 0 when the pair holds no valid size
    int Height = 0;
    int Objects = 0;        // cells whose code is not 0
    std::string Missing;    // "Map0.inf" or "Map0.nlr" when that file was not there, else ""
    std::string Unloadable; // why the editor cannot load the pair ("" when it can)
    std::string Damaged;    // why the snapshot file cannot be read back ("" when it is whole)
    std::string File;       // the snapshot's file name in the history folder
};

namespace detail {

// A kept file is never larger than this: "Map0.nlr" of the largest map is 20,480 bytes, and the
// game reads no more of a file than its size asks for.
constexpr std::size_t MaxKeptFileBytes = 1u << 20;
constexpr std::size_t MaxSnapshotBytes = 2 * MaxKeptFileBytes + std::size_t{64} * 1024;
// Ids have at most 18 digits; a file claiming a higher one is not a snapshot of ours.
constexpr std::uint64_t MaxId = 999'999'999'999'999'999ull;

// A snapshot's file name: "<id>-<folder hash>-<content hash>.snapshot" (or ".autosave"), the id
// at least 10 decimal digits counting up, the hashes 16 hex digits. Only names in exactly this
// form are ours: everything else in the folder is left alone.
struct TName {
    std::uint64_t Id = 0;
    std::uint64_t FolderHash = 0;
    std::uint64_t ContentHash = 0;
    bool Autosave = false;
    std::string File;
};
std::string FormatName(const TName& name);
std::optional<TName> ParseName(std::string_view file);

// The checksum of a pair, in its snapshot's name and record.
std::uint64_t ContentHash(std::string_view inf, std::string_view nlr);

// Digits of base 10 or 16 (lower case), at least one; false for anything else.
bool ParseDigits(std::string_view text, int base, std::uint64_t& value);

// "2026-12-16T06:49:45.123Z" for milliseconds since 1970-01-01 UTC.
std::string IsoTime(std::int64_t timeMs);

// "Map0.inf", "Map0.nlr", or "" for none.
std::string_view MissingFileName(TMissingFile missing);

// Fills in what a listing shows of a pair: its size, when the pair is one the editor loads, and
// the number of non-zero codes among its cells; otherwise why it does not load.
void DescribePair(std::string_view inf, std::string_view nlr, TSnapshotInfo& info);

// The whole snapshot file for the record `info` (time, reason, folder, missing) and the pair.
std::string EncodeSnapshot(const TSnapshotInfo& info, std::string_view inf, std::string_view nlr);

// Reads a whole snapshot back. Returns "" when it is one, or why not; the record's fields read
// before the fault stay in `info`, so a damaged snapshot can still say whose it was.
std::string DecodeSnapshot(std::string_view bytes, TSnapshotInfo& info, std::string& inf,
                           std::string& nlr);

} // namespace detail

} // namespace mapedit

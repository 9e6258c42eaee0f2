#include "map/snapshot_record.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

// Sections: reasons - names and checksums - records

namespace mapedit {

using detail::ParseDigits;

namespace {

constexpr std::string_view Magic = "mapedit snapshot 1";
constexpr std::string_view SnapshotExtension = ".snapshot";
constexpr std::string_view AutosaveExtension = ".autosave";

std::string Hex16(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The working folder's path goes on one line: backslashes and control characters are escaped.
std::string EscapeLine(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            escaped += "\\\\";
        } else if (byte < 32 || byte == 127) {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::optional<std::string> UnescapeLine(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            plain += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            plain += '\\';
            ++i;
            continue;
        }
        std::uint64_t byte = 0;
        if (i + 3 < text.size() && text[i + 1] == 'x' &&
            ParseDigits(text.substr(i + 2, 2), 16, byte)) {
            plain += static_cast<char>(byte);
            i += 3;
            continue;
        }
        return std::nullopt;
    }
    return plain;
}

bool ParseInt(std::string_view text, std::int64_t& value) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    if (text.size() > 18 || !ParseDigits(text, 10, magnitude)) {
        return false;
    }
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Reasons

std::string_view SnapshotReasonName(TSnapshotReason reason) {
    switch (reason) {
    case TSnapshotReason::Overwritten:
        return "overwritten";
    case TSnapshotReason::Discarded:
        return "discarded";
    case TSnapshotReason::Autosave:
        return "autosave";
    }
    return "unknown";
}

namespace detail {

// ---------------------------------------------------------------------------------------------
// Names and checksums

std::uint64_t ContentHash(std::string_view inf, std::string_view nlr) {
    // The length of "Map0.inf" goes in too, so bytes moved from one file to the other differ.
    return Fnv1a(nlr, Fnv1a(std::to_string(inf.size()) + ":", Fnv1a(inf)));
}

std::string FormatName(const TName& name) {
    char id[24];
    std::snprintf(id, sizeof id, "%010llu", static_cast<unsigned long long>(name.Id));
    std::string file = id;
    file += '-';
    file += Hex16(name.FolderHash);
    file += '-';
    file += Hex16(name.ContentHash);
    file += name.Autosave ? AutosaveExtension : SnapshotExtension;
    return file;
}

bool ParseDigits(std::string_view text, int base, std::uint64_t& value) {
    value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        }
        if (digit < 0) {
            return false;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return !text.empty();
}

std::optional<TName> ParseName(std::string_view file) {
    TName name;
    std::string_view stem = file;
    if (stem.ends_with(SnapshotExtension)) {
        stem.remove_suffix(SnapshotExtension.size());
    } else if (stem.ends_with(AutosaveExtension)) {
        stem.remove_suffix(AutosaveExtension.size());
        name.Autosave = true;
    } else {
        return std::nullopt;
    }
    const std::size_t idDigits = stem.find('-');
    if (idDigits < 10 || idDigits > 18 || stem.size() != idDigits + 1 + 16 + 1 + 16 ||
        stem[idDigits + 17] != '-' || !ParseDigits(stem.substr(0, idDigits), 10, name.Id) ||
        !ParseDigits(stem.substr(idDigits + 1, 16), 16, name.FolderHash) ||
        !ParseDigits(stem.substr(idDigits + 18, 16), 16, name.ContentHash) || name.Id == 0) {
        return std::nullopt;
    }
    // One id, one spelling, as FormatName writes it: "00000000012-..." is not ours, so no two
    // names share an id by their zeros.
    if (idDigits > 10 && stem.front() == '0') {
        return std::nullopt;
    }
    name.File = file;
    return name;
}

// ---------------------------------------------------------------------------------------------
// Records

std::string IsoTime(std::int64_t timeMs) {
    const std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
    std::tm utc{};
#ifdef _WIN32
    if (::gmtime_s(&utc, &seconds) != 0) {
#else
    if (!::gmtime_r(&seconds, &utc)) {
#endif
        return "?";
    }
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(timeMs % 1000));
    return text;
}

std::string_view MissingFileName(TMissingFile missing) {
    switch (missing) {
    case TMissingFile::Inf:
        return MapInfName;
    case TMissingFile::Nlr:
        return MapNlrName;
    case TMissingFile::None:
        break;
    }
    return {};
}

// What a listing shows of a pair: its size, when the pair is one the editor loads, and the
// number of non-zero codes among its cells; otherwise why it does not load.
void DescribePair(std::string_view inf, std::string_view nlr, TSnapshotInfo& info) {
    info.Width = info.Height = info.Objects = 0;
    info.Unloadable.clear();
    const TResult<TMapData> map = DecodeMapPair(inf, nlr);
    if (!map) {
        info.Unloadable = map.Error().empty() ? std::string("not a map") : map.Error();
        return;
    }
    info.Width = map->Width;
    info.Height = map->Height;
    info.Objects = static_cast<int>(
        std::count_if(map->Codes.begin(), map->Codes.end(), [](auto c) { return c != 0; }));
}

std::string EncodeSnapshot(const TSnapshotInfo& info, std::string_view inf, std::string_view nlr) {
    std::string text;
    text.reserve(256 + info.Folder.size() + inf.size() + nlr.size());
    text += Magic;
    text += "\ntime ";
    text += std::to_string(info.TimeMs);
    text += " ";
    text += info.Time;
    text += "\nreason ";
    text += info.Reason;
    text += "\nfolder ";
    text += EscapeLine(info.Folder);
    text += "\nsize " + std::to_string(info.Width) + " " + std::to_string(info.Height);
    text += "\nobjects " + std::to_string(info.Objects);
    if (!info.Missing.empty()) {
        text += "\nmissing " + info.Missing;
    }
    text += "\ninf " + std::to_string(inf.size());
    text += "\nnlr " + std::to_string(nlr.size());
    text += "\nchecksum " + Hex16(ContentHash(inf, nlr));
    text += "\n\n";
    text += inf;
    text += nlr;
    return text;
}

// Reads a whole snapshot back. Returns "" when it is one, or why not; the record's fields read
// before the fault stay in `info`, so a damaged snapshot can still say whose it was.
std::string DecodeSnapshot(std::string_view bytes, TSnapshotInfo& info, std::string& inf,
                           std::string& nlr) {
    const std::size_t end = bytes.find("\n\n");
    if (!bytes.starts_with(std::string(Magic) + "\n") || end == std::string_view::npos) {
        return "not a snapshot";
    }
    std::string_view header = bytes.substr(Magic.size() + 1, end - Magic.size());
    const std::string_view body = bytes.substr(end + 2);
    std::int64_t infBytes = -1;
    std::int64_t nlrBytes = -1;
    std::uint64_t checksum = 0;
    std::string fault;
    while (!header.empty()) {
        const std::size_t lineEnd = header.find('\n');
        const std::string_view line = header.substr(0, lineEnd);
        header.remove_prefix(lineEnd + 1);
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        std::int64_t number = 0;
        if (key == "time") {
            if (!ParseInt(value.substr(0, value.find(' ')), info.TimeMs) || info.TimeMs < 0) {
                fault = "a record that cannot be read";
                info.TimeMs = 0;
            } else {
                info.Time = IsoTime(info.TimeMs);
            }
        } else if (key == "reason") {
            // Only our own reasons: the text goes to a terminal as it is.
            for (const TSnapshotReason reason :
                 {TSnapshotReason::Overwritten, TSnapshotReason::Discarded,
                  TSnapshotReason::Autosave}) {
                if (value == SnapshotReasonName(reason)) {
                    info.Reason = value;
                }
            }
            if (info.Reason.empty()) {
                fault = "a record that cannot be read";
            }
        } else if (key == "folder") {
            std::optional<std::string> folder = UnescapeLine(value);
            if (folder) {
                info.Folder = std::move(*folder);
            } else {
                fault = "a record that cannot be read";
            }
        } else if (key == "missing" && (value == MapInfName || value == MapNlrName)) {
            info.Missing = value;
        } else if (key == "inf" && ParseInt(value, number)) {
            infBytes = number;
        } else if (key == "nlr" && ParseInt(value, number)) {
            nlrBytes = number;
        } else if (key == "checksum" && value.size() == 16) {
            ParseDigits(value, 16, checksum);
        }
    }
    if (!fault.empty()) {
        return fault;
    }
    if (infBytes < 0 || nlrBytes < 0 || infBytes > static_cast<std::int64_t>(MaxKeptFileBytes) ||
        nlrBytes > static_cast<std::int64_t>(MaxKeptFileBytes)) {
        return "a record that cannot be read";
    }
    const auto length = static_cast<std::uint64_t>(infBytes) + static_cast<std::uint64_t>(nlrBytes);
    if (body.size() < length) {
        return "cut short";
    }
    if (body.size() > length) {
        return "longer than its record says";
    }
    inf = body.substr(0, static_cast<std::size_t>(infBytes));
    nlr = body.substr(static_cast<std::size_t>(infBytes));
    if (ContentHash(inf, nlr) != checksum) {
        return "its checksum does not match";
    }
    // Size and objects are worked out from the pair itself rather than trusted from the text.
    DescribePair(inf, nlr, info);
    return {};
}

} // namespace detail

} // namespace mapedit

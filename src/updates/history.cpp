// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/history.h"

#include <zstd.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "io/text.h"
#include "updates/runrecord.h"

namespace dp {
namespace {

constexpr std::string_view kFirstLine = "DepthPost history entry 1";
constexpr std::string_view kLastLine = "end";
constexpr std::string_view kEntryPrefix = "run-";
constexpr std::string_view kPendingName = "run-new";
constexpr int kNumberDigits = 6;
constexpr int kMaxRunNumber = 999999;
// An entry's header is small (a line a file the run handled); a longer one is damaged.
constexpr std::size_t kMaxHeader = 1 << 20;
// The update files a run read: at most a league's teams' files of 1890 bytes, with their names.
constexpr std::int64_t kMaxUpdatesSize = 16 << 20;
constexpr std::int64_t kMaxGameFileSize = std::int64_t{1} << 30;
// Fast: an entry is made by every run, and the game files compress well even so.
constexpr int kCompressionLevel = 1;
constexpr io::FileMode kEntryMode = 0600;
constexpr io::FileMode kFolderMode = 0700;

// The words of a line after its field name, split at blanks.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t to = text.find(' ', from);
        if (to == std::string_view::npos) to = text.size();
        result.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    return result;
}

// A team's name in a header: "=" and the escaped name (so that an empty name is "=").
std::string nametext(const std::string& name) {
    return "=" + escapedpath(name);
}
bool parsename(std::string_view text, std::string& name) {
    if (text.empty() || text.front() != '=') return false;
    if (text.size() == 1) {
        name.clear();
        return true;
    }
    std::optional<std::string> parsed = unescapedpath(text.substr(1));
    if (!parsed) return false;
    name = std::move(*parsed);
    return true;
}

bool parsepath(std::string_view text, std::string& path) {
    std::optional<std::string> parsed = unescapedpath(text);
    if (!parsed) return false;
    path = std::move(*parsed);
    return true;
}

// The compressed sizes of the three frames and the update files' size, as the header has them.
struct Frames {
    std::int64_t league = 0;
    std::int64_t player = 0;
    std::int64_t updates = 0;
    std::int64_t updatesSize = 0;
};

std::string headertext(const HistoryEntry& entry, const Frames& frames) {
    std::string text(kFirstLine);
    text += "\ntime " + std::to_string(entry.time);
    text += "\nleague " + escapedpath(entry.leagueFile);
    text += "\nplayer " + escapedpath(entry.playerFile);
    text += "\nin " + escapedpath(entry.inputFolder);
    text += std::string("\noptions ") + (entry.verifyRosters ? "1 " : "0 ") +
            (entry.allowNameChanges ? "1 " : "0 ") + (entry.allowPositionChanges ? "1" : "0");
    text += "\nbefore " + printtext(entry.leagueBefore) + " " + printtext(entry.playerBefore);
    text += "\nafter " + printtext(entry.leagueAfter) + " " + printtext(entry.playerAfter);
    for (const HistoryFile& file : entry.files) {
        text += "\nfile " + std::to_string(file.team) + " " + std::to_string(file.outcome) + " " +
                std::to_string(file.reason) + " " + escapedpath(file.file) + " " +
                nametext(file.teamName);
    }
    text += "\nframes " + std::to_string(frames.league) + " " + std::to_string(frames.player) +
            " " + std::to_string(frames.updates) + " " + std::to_string(frames.updatesSize);
    text += "\n" + std::string(kLastLine) + "\n";
    return text;
}

// One header line into entry (and frames); false for a line that is not such a field.
bool parseheaderline(std::string_view line, HistoryEntry& entry, Frames& frames) {
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::string_view name = line.substr(0, blank);
    const std::string_view value = line.substr(blank + 1);
    const std::vector<std::string_view> parts = words(value);
    if (name == "time") return parsenumber(value, entry.time);
    if (name == "league") return parsepath(value, entry.leagueFile);
    if (name == "player") return parsepath(value, entry.playerFile);
    if (name == "in") return parsepath(value, entry.inputFolder);
    if (name == "options" && parts.size() == 3) {
        for (const std::string_view part : parts) {
            if (part != "0" && part != "1") return false;
        }
        entry.verifyRosters = parts[0] == "1";
        entry.allowNameChanges = parts[1] == "1";
        entry.allowPositionChanges = parts[2] == "1";
        return true;
    }
    if (name == "before") return parseprints(value, entry.leagueBefore, entry.playerBefore);
    if (name == "after") return parseprints(value, entry.leagueAfter, entry.playerAfter);
    if (name == "file" && parts.size() == 5) {
        HistoryFile file;
        const bool parsed = parsenumber(parts[0], file.team) &&
                            parsenumber(parts[1], file.outcome) &&
                            parsenumber(parts[2], file.reason) && parsepath(parts[3], file.file) &&
                            parsename(parts[4], file.teamName);
        if (parsed) entry.files.push_back(std::move(file));
        return parsed;
    }
    if (name == "frames" && parts.size() == 4) {
        return parsenumber(parts[0], frames.league) && frames.league > 0 &&
               parsenumber(parts[1], frames.player) && frames.player > 0 &&
               parsenumber(parts[2], frames.updates) && frames.updates > 0 &&
               parsenumber(parts[3], frames.updatesSize) && frames.updatesSize >= 0 &&
               frames.updatesSize <= kMaxUpdatesSize;
    }
    return false;
}

std::optional<HistoryEntry> parseheader(std::string_view bytes, std::size_t& headerLength,
                                        Frames& frames) {
    const std::string_view window = bytes.substr(0, std::min(bytes.size(), kMaxHeader));
    const std::string ending = "\n" + std::string(kLastLine) + "\n";
    const auto end = window.find(ending);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view text = window.substr(0, end);
    const auto first = text.find('\n');
    if (first == std::string_view::npos || text.substr(0, first) != kFirstLine) return std::nullopt;
    HistoryEntry entry;
    bool hasFrames = false;
    std::size_t from = first + 1;
    while (from <= text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string_view::npos) to = text.size();
        const std::string_view line = text.substr(from, to - from);
        if (!parseheaderline(line, entry, frames)) return std::nullopt;
        hasFrames = hasFrames || line.starts_with("frames ");
        from = to + 1;
    }
    if (!hasFrames || !entry.leagueBefore.known() || !entry.playerBefore.known()) {
        return std::nullopt;
    }
    headerLength = end + ending.size();
    return entry;
}

struct CompressContext {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ~CompressContext() { ZSTD_freeCCtx(context); }
};

// Appends to out one zstd frame of pieces, one after the other, without copying them into one
// buffer first. compress is set up once for all of an entry's frames.
Status compressinto(CompressContext& compress, const std::vector<std::string_view>& pieces,
                    std::string& out, std::int64_t& frameSize) {
    std::size_t total = 0;
    for (const std::string_view piece : pieces) total += piece.size();
    ZSTD_CCtx_reset(compress.context, ZSTD_reset_session_only);
    ZSTD_CCtx_setPledgedSrcSize(compress.context, total);
    const std::size_t start = out.size();
    std::string chunk(ZSTD_CStreamOutSize(), '\0');
    const auto drain = [&](ZSTD_inBuffer& in, ZSTD_EndDirective mode) {
        for (;;) {
            ZSTD_outBuffer to{chunk.data(), chunk.size(), 0};
            const std::size_t left = ZSTD_compressStream2(compress.context, &to, &in, mode);
            if (ZSTD_isError(left)) return false;
            out.append(chunk.data(), to.pos);
            const bool finished = mode == ZSTD_e_end ? left == 0 : in.pos == in.size;
            if (finished) return true;
        }
    };
    for (const std::string_view piece : pieces) {
        ZSTD_inBuffer in{piece.data(), piece.size(), 0};
        if (!drain(in, ZSTD_e_continue)) return Status::error("the compression failed");
    }
    ZSTD_inBuffer none{nullptr, 0, 0};
    if (!drain(none, ZSTD_e_end)) return Status::error("the compression failed");
    frameSize = static_cast<std::int64_t>(out.size() - start);
    return Status::ok();
}

// Decompresses frame, which must hold exactly size bytes, into bytes.
bool decompress(std::string_view frame, std::int64_t size, io::FileBytes& bytes) {
    if (size < 0 || size > kMaxGameFileSize) return false;
    const unsigned long long content = ZSTD_getFrameContentSize(frame.data(), frame.size());
    if (content != static_cast<unsigned long long>(size)) return false;
    char* to = bytes.makeunfilled(static_cast<std::size_t>(size));
    const std::size_t made =
        ZSTD_decompress(to, static_cast<std::size_t>(size), frame.data(), frame.size());
    if (ZSTD_isError(made) || made != static_cast<std::size_t>(size)) {
        bytes.clear();
        return false;
    }
    return true;
}

std::string updatesarchive(const std::vector<KeptUpdateFile>& files) {
    std::string archive;
    for (const KeptUpdateFile& file : files) {
        archive += escapedpath(file.name) + " " + std::to_string(file.bytes.size()) + "\n";
        archive += file.bytes;
    }
    return archive;
}

bool parseupdatesarchive(std::string_view archive, std::vector<KeptUpdateFile>& files) {
    while (!archive.empty()) {
        const auto newline = archive.find('\n');
        if (newline == std::string_view::npos) return false;
        const std::vector<std::string_view> parts = words(archive.substr(0, newline));
        KeptUpdateFile file;
        std::size_t size = 0;
        if (parts.size() != 2 || !parsepath(parts[0], file.name) || !parsenumber(parts[1], size) ||
            size > archive.size() - newline - 1) {
            return false;
        }
        file.bytes = std::string(archive.substr(newline + 1, size));
        files.push_back(std::move(file));
        archive.remove_prefix(newline + 1 + size);
    }
    return true;
}

std::string entryname(int number) {
    std::string digits = std::to_string(number);
    if (digits.size() < kNumberDigits) digits.insert(0, kNumberDigits - digits.size(), '0');
    return std::string(kEntryPrefix) + digits;
}

// The numbers of the entries in folder, ascending.
Status entrynumbers(const std::string& folder, std::vector<int>& numbers) {
    numbers.clear();
    if (!io::isfolder(folder)) return Status::ok();
    std::vector<std::string> names;
    const std::string pattern = std::string(kEntryPrefix) + std::string(kNumberDigits, '?');
    if (Status listed = io::listfolder(folder, pattern, names); !listed) return listed;
    for (const std::string& name : names) {
        int number = 0;
        if (parsenumber(std::string_view(name).substr(kEntryPrefix.size()), number) && number > 0 &&
            entryname(number) == name) {
            numbers.push_back(number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return Status::ok();
}

}  // namespace

std::string pendingentrypath(const std::string& folder) {
    return io::withseparator(folder) + std::string(kPendingName);
}

Status historyentrybytes(const RunForHistory& run, std::string& bytes) {
    std::string frames;
    Frames sizes;
    const std::string archive = updatesarchive(run.updateFiles);
    sizes.updatesSize = static_cast<std::int64_t>(archive.size());
    CompressContext compress;
    if (compress.context == nullptr) return Status::error("cannot start the compression");
    ZSTD_CCtx_setParameter(compress.context, ZSTD_c_compressionLevel, kCompressionLevel);
    ZSTD_CCtx_setParameter(compress.context, ZSTD_c_checksumFlag, 1);
    Status made = compressinto(compress, run.leagueBefore, frames, sizes.league);
    if (made) made = compressinto(compress, run.playerBefore, frames, sizes.player);
    if (made) made = compressinto(compress, {archive}, frames, sizes.updates);
    if (!made) return made;
    bytes = headertext(run.entry, sizes) + frames;
    return Status::ok();
}

Status makependingentry(const std::string& folder, const RunForHistory& run) {
    std::string bytes;
    if (Status made = historyentrybytes(run, bytes); !made) {
        return Status::error(pendingentrypath(folder) + ": " + made.message());
    }
    return writependingentry(folder, bytes);
}

Status writependingentry(const std::string& folder, const std::string& bytes) {
    if (!io::isfolder(folder)) {
        if (Status made = io::makefolders(folder, kFolderMode); !made) return made;
    }
    if (Status trusted = io::checktrustedfolder(folder); !trusted) return trusted;
    // Flushed with its folder: the run's record, which says it is done next, counts on it.
    if (Status written = io::writewholefile(pendingentrypath(folder), bytes,
                                            io::FolderFlush::byCaller, kEntryMode);
        !written) {
        return written;
    }
    return io::flushfolder(folder);
}

bool pendingentrythere(const std::string& folder) {
    return !folder.empty() && io::isregularfile(pendingentrypath(folder));
}

Status placependingentry(const std::string& folder) {
    if (!pendingentrythere(folder)) return Status::ok();
    std::vector<int> numbers;
    if (Status listed = entrynumbers(folder, numbers); !listed) return listed;
    const int next = numbers.empty() ? 1 : numbers.back() + 1;
    if (next > kMaxRunNumber) {
        return Status::error(folder + ": the history holds run " + std::to_string(numbers.back()) +
                             ", the highest number it can give");
    }
    if (Status renamed =
            io::renamefile(pendingentrypath(folder), io::withseparator(folder) + entryname(next),
                           io::FolderFlush::byCaller);
        !renamed) {
        return renamed;
    }
    return io::flushfolder(folder);
}

Status discardpendingentry(const std::string& folder) {
    if (!pendingentrythere(folder)) return Status::ok();
    return io::removefile(pendingentrypath(folder));
}

Status prunehistory(const std::string& folder, int keep) {
    keep = std::clamp(keep, 1, kMaxKeptRuns);
    std::vector<int> numbers;
    if (Status listed = entrynumbers(folder, numbers); !listed) return listed;
    const std::size_t excess =
        numbers.size() > static_cast<std::size_t>(keep) ? numbers.size() - keep : 0;
    for (std::size_t i = 0; i < excess; ++i) {
        // Not flushed: a removal a crash takes away leaves an old entry, which the next run's
        // pruning removes.
        if (Status removed = io::removefile(io::withseparator(folder) + entryname(numbers[i]),
                                            io::FolderFlush::byCaller);
            !removed) {
            return removed;
        }
    }
    return Status::ok();
}

std::optional<HistoryEntry> parseentryheader(std::string_view bytes, std::size_t& headerLength) {
    Frames frames;
    std::optional<HistoryEntry> entry = parseheader(bytes, headerLength, frames);
    if (!entry) return std::nullopt;
    const auto framesTotal = static_cast<std::uint64_t>(frames.league) +
                             static_cast<std::uint64_t>(frames.player) +
                             static_cast<std::uint64_t>(frames.updates);
    if (framesTotal != bytes.size() - headerLength) return std::nullopt;
    entry->diskBytes = static_cast<std::int64_t>(bytes.size());
    return entry;
}

History readhistory(const std::string& folder) {
    History history;
    if (folder.empty() || !io::isfolder(folder)) return history;
    if (Status trusted = io::checktrustedfolder(folder); !trusted) {
        history.status = trusted;
        return history;
    }
    std::vector<int> numbers;
    if (Status listed = entrynumbers(folder, numbers); !listed) {
        history.status = listed;
        return history;
    }
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        const std::string path = io::withseparator(folder) + entryname(*it);
        std::string bytes;
        if (Status read = io::readownfile(path, bytes, kMaxGameFileSize); !read) {
            history.damaged.push_back(read.message());
            continue;
        }
        std::size_t headerLength = 0;
        std::optional<HistoryEntry> entry = parseentryheader(bytes, headerLength);
        if (!entry) {
            history.damaged.push_back(path + ": the entry is damaged");
            continue;
        }
        entry->number = *it;
        entry->path = path;
        history.entries.push_back(std::move(*entry));
    }
    return history;
}

Status readentry(const HistoryEntry& entry, EntryContents& contents) {
    std::string bytes;
    if (Status read = io::readownfile(entry.path, bytes, kMaxGameFileSize); !read) return read;
    std::size_t headerLength = 0;
    Frames frames;
    const std::optional<HistoryEntry> header = parseheader(bytes, headerLength, frames);
    const auto damaged = [&entry](const std::string& what) {
        return Status::error(entry.path + ": " + what +
                             ", so the league cannot be put back as it "
                             "was before run " +
                             std::to_string(entry.number));
    };
    if (!header || header->leagueBefore != entry.leagueBefore ||
        header->playerBefore != entry.playerBefore ||
        static_cast<std::uint64_t>(frames.league) + static_cast<std::uint64_t>(frames.player) +
                static_cast<std::uint64_t>(frames.updates) !=
            bytes.size() - headerLength) {
        return damaged("the entry is damaged or was changed since it was listed");
    }
    const std::string_view all(bytes);
    const std::string_view league = all.substr(headerLength, frames.league);
    const std::string_view player = all.substr(headerLength + frames.league, frames.player);
    const std::string_view updates =
        all.substr(headerLength + frames.league + frames.player, frames.updates);
    if (!decompress(league, entry.leagueBefore.size, contents.league) ||
        io::contentsprint(contents.league) != entry.leagueBefore) {
        return damaged("the league file it keeps is damaged");
    }
    if (!decompress(player, entry.playerBefore.size, contents.player) ||
        io::contentsprint(contents.player) != entry.playerBefore) {
        return damaged("the player file it keeps is damaged");
    }
    io::FileBytes archive;
    contents.updateFiles.clear();
    if (!decompress(updates, frames.updatesSize, archive) ||
        !parseupdatesarchive(archive, contents.updateFiles)) {
        return damaged("the update files it keeps are damaged");
    }
    return Status::ok();
}

std::string historytime(std::int64_t time) {
    const std::time_t when = static_cast<std::time_t>(time);
    std::tm parts{};
#ifdef _WIN32
    if (gmtime_s(&parts, &when) != 0) return "?";
#else
    if (gmtime_r(&when, &parts) == nullptr) return "?";
#endif
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts) == 0) return "?";
    return text;
}

}  // namespace dp

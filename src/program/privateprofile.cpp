// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/privateprofile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/filelock.h"
#include "io/files.h"
#include "io/text.h"

namespace dp {
namespace {

constexpr std::string_view kNewLine = "\r\n";

bool isspaceortab(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimleadingblanks(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && isspaceortab(text[start])) ++start;
    return text.substr(start);
}

std::string_view trimtrailingblanks(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && isspaceortab(text[end - 1])) --end;
    return text.substr(0, end);
}

std::string_view trimblanks(std::string_view text) {
    return trimtrailingblanks(trimleadingblanks(text));
}

// Without one pair of matching quotes (" or ') that encloses text.
std::string_view unquoted(std::string_view text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front()) {
        text = text.substr(1, text.size() - 2);
    }
    return text;
}

// A stored value as the reader hands it out: blanks at both ends removed, then the quotes.
std::string_view unquotedvalue(std::string_view text) {
    return unquoted(trimblanks(text));
}

// The caller's default as the reader hands it out: only its trailing blanks go.
std::string_view unquoteddefault(std::string_view text) {
    return unquoted(trimtrailingblanks(text));
}

enum class LineKind { blank, header, entry };

// One line of the file, as offsets into the file's bytes.
struct Line {
    std::size_t begin = 0;       // first byte of the line
    std::size_t contentEnd = 0;  // end of the line without its line ending
    std::size_t end = 0;         // after the line ending (== contentEnd on a last open line)
    LineKind kind = LineKind::blank;
    std::string_view name;  // section name or key, blanks at both ends removed
    // For an entry: where the text after its '=' starts; for a key without '=', the end of
    // the key.
    std::size_t valueBegin = 0;
    bool hasequals = false;

    bool hasending() const { return end > contentEnd; }
};

// The line that starts at begin (< text.size()): it ends at "\r\n", "\n", a lone "\r" or the
// end of the text.
Line nextline(std::string_view text, std::size_t begin) {
    Line line;
    line.begin = begin;
    const char* bytes = text.data();
    const std::size_t size = text.size();
    std::size_t at = begin;
    while (at < size && bytes[at] != '\n' && bytes[at] != '\r') ++at;
    line.contentEnd = at;
    if (at == size) {
        line.end = size;
    } else if (bytes[at] == '\r' && at + 1 < size && bytes[at + 1] == '\n') {
        line.end = at + 2;
    } else {
        line.end = at + 1;
    }
    return line;
}

// Sorts the line into blank, header or entry and finds its name and value.
void classify(std::string_view text, Line& line) {
    line.valueBegin = line.contentEnd;
    const std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
    const std::string_view stripped = trimleadingblanks(content);
    if (trimtrailingblanks(stripped).empty()) return;

    if (stripped.front() == '[') {
        const std::size_t close = stripped.rfind(']');
        if (close != std::string_view::npos && close > 0) {
            line.kind = LineKind::header;
            line.name = trimblanks(stripped.substr(1, close - 1));
            return;
        }
    }
    line.kind = LineKind::entry;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
        // A bare key: a write gives it its '=' right after the key.
        line.name = trimblanks(content);
        line.valueBegin = line.begin + static_cast<std::size_t>(line.name.data() - content.data()) +
                          line.name.size();
    } else {
        line.name = trimblanks(content.substr(0, equals));
        line.valueBegin = line.begin + equals + 1;
        line.hasequals = true;
    }
}

// Where an entry's value lies in the file: [valueBegin, contentEnd) of its line.
struct EntryAt {
    std::size_t valueBegin = 0;
    std::size_t contentEnd = 0;
    bool hasequals = false;
};

// A hash of a name that ignores the letter case of ASCII letters.
std::uint32_t foldedhash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(io::asciilower(c));
        hash *= 1099511628211ull;
    }
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// The keys of a section, each once, with its lines: the one a lookup reads (the first with an
// '='), and the one a store changes (the first of the key, a bare key included). A flat table
// of about 40 bytes a key, so that a section of millions of keys costs a few times its bytes.
// Offsets are 32 bits: a settings file is read only up to 1 GiB.
class KeyTable {
  public:
    struct Lines {
        std::optional<EntryAt> lookup;
        EntryAt store;
    };

    // The lines of the key called name, if the table holds it.
    std::optional<Lines> find(std::string_view text, std::string_view name) const {
        if (slots_.empty()) return std::nullopt;
        const std::uint64_t slot = slots_[slotof(text, name, foldedhash(name))];
        if (slot == 0) return std::nullopt;
        const std::uint32_t index = static_cast<std::uint32_t>(slot) - 1;
        const Key& key = keys_[index];
        Lines lines;
        lines.store = {key.valueBegin, key.contentEnd, key.hasequals};
        if (key.hasequals) {
            lines.lookup = lines.store;
        } else if (key.lookuplater) {
            lines.lookup = later_.at(index);
        }
        return lines;
    }

    // Takes in an entry line of the key called name (which lies in text).
    void add(std::string_view text, std::string_view name, const EntryAt& line) {
        const std::uint32_t hash = foldedhash(name);
        if ((keys_.size() + 1) * 2 > slots_.size()) grow();
        const std::size_t at = slotof(text, name, hash);
        if (slots_[at] != 0) {
            const std::uint32_t index = static_cast<std::uint32_t>(slots_[at]) - 1;
            Key& key = keys_[index];
            if (!key.hasequals && !key.lookuplater && line.hasequals) {
                later_.emplace(index, line);
                key.lookuplater = true;
            }
            return;
        }
        keys_.push_back({static_cast<std::uint32_t>(name.data() - text.data()),
                         static_cast<std::uint32_t>(name.size()),
                         static_cast<std::uint32_t>(line.valueBegin),
                         static_cast<std::uint32_t>(line.contentEnd), line.hasequals, false});
        slots_[at] = (std::uint64_t{hash} << 32) | keys_.size();
    }

  private:
    struct Key {
        std::uint32_t nameBegin;
        std::uint32_t nameSize;
        std::uint32_t valueBegin;
        std::uint32_t contentEnd;
        bool hasequals;
        bool lookuplater;  // its first line is bare; the lookup's line is in later_
    };

    // The slot that holds name, or the empty slot where it would go.
    std::size_t slotof(std::string_view text, std::string_view name, std::uint32_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint64_t slot = slots_[at];
            if (slot == 0) return at;
            if (static_cast<std::uint32_t>(slot >> 32) != hash) continue;
            const Key& key = keys_[static_cast<std::uint32_t>(slot) - 1];
            if (io::sameignoringcase(text.substr(key.nameBegin, key.nameSize), name)) return at;
        }
    }

    // Doubles the slots; at most half of them are ever used, so every search ends.
    void grow() {
        std::vector<std::uint64_t> old(std::max<std::size_t>(64, slots_.size() * 2), 0);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const std::uint64_t slot : old) {
            if (slot == 0) continue;
            std::size_t at = static_cast<std::uint32_t>(slot >> 32) & mask;
            while (slots_[at] != 0) at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }

    std::vector<Key> keys_;
    std::vector<std::uint64_t> slots_;  // hash << 32 | (index in keys_ + 1); 0: empty
    std::unordered_map<std::uint32_t, EntryAt> later_;
};

// From at (the start of a line), the start of the first line that is not blank (only spaces
// and tabs); the end of the text when there is none. Blank lines change nothing for a lookup
// or a store, so long runs of them cost one tight loop.
std::size_t skipblanklines(std::string_view text, std::size_t at) {
    std::size_t lineStart = at;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            lineStart = i + 1;
        } else if (c != ' ' && c != '\t') {
            return lineStart;
        }
    }
    return text.size();
}

// The first section of a name. Its lines are indexed as far as the lookups so far needed,
// never twice: a lookup continues where the last one stopped, so that all lookups together
// read each line of the section once at most, and a section whose entries are found at its
// top costs nothing for the rest.
class SectionIndex {
  public:
    bool found = false;

    // Starts the index of the section whose header is the line header.
    void start(std::string_view text, const Line& header) {
        text_ = text;
        found = true;
        scanned_ = header.end;
        insertAt_ = header.end;
        insertNeedsEnding_ = !header.hasending();
    }

    // The line a lookup of key reads (the first with an '='), when there is one.
    std::optional<EntryAt> lookupline(std::string_view key) {
        const auto lines = find(key, [](const KeyTable::Lines& l) { return l.lookup.has_value(); });
        return lines ? lines->lookup : std::nullopt;
    }

    // The line a store of key changes (the first of the key), when there is one.
    std::optional<EntryAt> storeline(std::string_view key) {
        const auto lines = find(key, [](const KeyTable::Lines&) { return true; });
        return lines ? std::optional<EntryAt>(lines->store) : std::nullopt;
    }

    // Where a new entry goes: after the section's last non-blank line (the header when it has
    // none), and whether that line lacks a line ending (the file's last line).
    std::size_t insertat() {
        while (scanline()) {
        }
        return insertAt_;
    }
    bool insertneedsending() {
        insertat();
        return insertNeedsEnding_;
    }

  private:
    // The key's lines once the index holds what enough says it needs, or the section's end.
    template <typename Enough>
    std::optional<KeyTable::Lines> find(std::string_view key, Enough enough) {
        if (!found) return std::nullopt;
        for (;;) {
            const auto known = keys_.find(text_, key);
            if (known && enough(*known)) return known;
            if (!scanline()) return known;
        }
    }

    // Indexes the section's next non-blank line; false at its end.
    bool scanline() {
        if (complete_) return false;
        const std::size_t at = skipblanklines(text_, scanned_);
        if (at == text_.size()) {
            complete_ = true;
            return false;
        }
        Line line = nextline(text_, at);
        classify(text_, line);
        if (line.kind == LineKind::header) {
            complete_ = true;
            return false;
        }
        scanned_ = line.end;
        insertAt_ = line.end;
        insertNeedsEnding_ = !line.hasending();
        keys_.add(text_, line.name, {line.valueBegin, line.contentEnd, line.hasequals});
        return true;
    }

    std::string_view text_;
    std::size_t scanned_ = 0;  // the body is indexed up to here
    bool complete_ = false;    // ... which is its end
    std::size_t insertAt_ = 0;
    bool insertNeedsEnding_ = false;
    KeyTable keys_;  // the keys indexed so far
};

// The value bytes of an entry line.
std::string_view valueof(std::string_view text, const EntryAt& entry) {
    return text.substr(entry.valueBegin, entry.contentEnd - entry.valueBegin);
}

bool holdslinebreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A key whose first non-blank byte is '[' would make its entry line read back as a section
// header, taking the entries below it away from their section.
bool startslikeheader(std::string_view key) {
    const std::size_t first = key.find_first_not_of(" \t");
    return first != std::string_view::npos && key[first] == '[';
}

bool endsinlineending(std::string_view text) {
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

}  // namespace

// A file's bytes and the sections looked at so far. Never moved once made: the indexes point
// into the bytes.
struct ProfileFile::Reading {
    std::string_view text;  // the bytes of read or of written
    io::FileBytes read;
    std::string written;
    Status status;  // of the read; failed: the file exists but could not be read

    // The index of the first section called name (blanks at both ends removed). The first
    // look at a name scans the file's headers up to that section; later looks cost nothing.
    SectionIndex& section(std::string_view name) {
        const std::string folded = io::asciilowercase(std::string(name));
        if (auto known = sections.find(folded); known != sections.end()) return known->second;
        SectionIndex& index = sections[folded];
        if (name.empty()) return index;  // finds no section, not even a "[]" one
        // Only a line whose first non-blank byte is '[' can be a header: the search jumps from
        // one '[' to the next.
        const char* const bytes = text.data();
        std::size_t at = 0;
        while (at < text.size()) {
            const void* found = std::memchr(bytes + at, '[', text.size() - at);
            if (found == nullptr) break;
            const std::size_t bracket =
                static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
            std::size_t begin = bracket;
            while (begin > 0 && isspaceortab(bytes[begin - 1])) --begin;
            if (begin > 0 && bytes[begin - 1] != '\n' && bytes[begin - 1] != '\r') {
                at = bracket + 1;  // a '[' inside a line
                continue;
            }
            Line line = nextline(text, begin);
            at = line.end;
            classify(text, line);
            if (line.kind == LineKind::header && io::sameignoringcase(line.name, name)) {
                index.start(text, line);
                break;
            }
        }
        return index;
    }

  private:
    std::unordered_map<std::string, SectionIndex> sections;
};

// By the writing rules, in one pass over the bytes.
std::string ProfileFile::withedits(Reading& reading, const std::vector<Edit>& edits) {
    const std::string_view text = reading.text;
    struct Splice {
        std::size_t at = 0;
        std::size_t skipTo = 0;  // the bytes [at, skipTo) are replaced
        int order = 0;           // at one place, a replaced value before added lines
        std::string bytes;
    };
    std::vector<Splice> splices;
    std::string newSections;

    // The edits grouped by section, in the order of each section's first edit.
    std::vector<bool> done(edits.size(), false);
    for (std::size_t first = 0; first < edits.size(); ++first) {
        if (done[first]) continue;
        const std::string_view name = trimblanks(edits[first].section);
        SectionIndex& section = reading.section(name);
        std::string added;
        for (std::size_t i = first; i < edits.size(); ++i) {
            const Edit& edit = edits[i];
            if (done[i] || !io::sameignoringcase(trimblanks(edit.section), name)) continue;
            done[i] = true;
            if (const auto at = section.storeline(trimblanks(edit.key))) {
                splices.push_back(
                    {at->valueBegin, at->contentEnd, 0, (at->hasequals ? "" : "=") + edit.value});
                continue;
            }
            added += edit.key;
            added += '=';
            added += edit.value;
            added += kNewLine;
        }
        if (!section.found) {
            newSections += '[';
            newSections += edits[first].section;
            newSections += ']';
            newSections += kNewLine;
            newSections += added;
        } else if (!added.empty()) {
            if (section.insertneedsending()) added.insert(0, kNewLine);
            const std::size_t at = section.insertat();
            splices.push_back({at, at, 1, std::move(added)});
        }
    }

    std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    std::size_t length = text.size() + newSections.size() + kNewLine.size();
    for (const Splice& splice : splices) length += splice.bytes.size();
    std::string out;
    out.reserve(length);
    std::size_t copied = 0;
    for (const Splice& splice : splices) {
        out.append(text.substr(copied, splice.at - copied));
        out += splice.bytes;
        copied = splice.skipTo;
    }
    out.append(text.substr(copied));
    if (!newSections.empty()) {
        if (!out.empty() && !endsinlineending(out)) out += kNewLine;
        out += newSections;
    }
    return out;
}

namespace {

Status notused(const std::string& path, const std::string& why) {
    return Status::error(path + ": DepthPost neither reads nor writes this settings file: " + why);
}

// Why the file that facts tell of (file: its path) is not the user's own settings file, after
// subject ("it", or what leads to it); empty when it is. On Windows a link (any reparse point)
// is the system's to follow, and owners are not compared there.
std::string notownsettings(const io::PathFacts& facts, const std::string& file,
                           const std::string& subject) {
    if (!facts.regular && !facts.link) return subject + " is not a regular file";
    if (!facts.ownedbyuser) {
        return subject + " belongs to another user (uid " + std::to_string(facts.owner) + ")";
    }
    if (facts.otherswrite) {
        return subject + " may be written by other users; make it yours alone (chmod go-w " + file +
               ")";
    }
    return std::string();
}

}  // namespace

Status checkprofilefile(const std::string& path, std::string& target) {
    target = path;
    if (path.empty()) return Status::ok();
    // Something else where the folder should be is no one's trust: the writes fail as writes.
    const std::string folder = io::folderofpath(path);
    Status trusted;
    if (io::isfolder(folder)) {
        trusted = io::checktrustedfolder(folder);
    } else if (!io::pathexists(folder)) {
        trusted = io::checkfoldertomake(folder);
    }
    if (!trusted) return notused(path, trusted.message());
    io::PathFacts facts;
    if (Status looked = io::pathfacts(path, facts); !looked) return looked;
    if (!facts.exists) return Status::ok();
    std::string subject = "it";
    if (facts.link) {
        if (Status resolved = io::resolvelinks(path, target); !resolved) return resolved;
        if (target != path) {
            // The file a link leads to is replaced by a rename in its own folder: another
            // user's folder could hand that user the file, or swap it.
            const std::string there = io::folderofpath(target);
            if (Status own = io::checktrustedfolder(there); !own) {
                return notused(path, "it is a link to " + target + ": " + own.message());
            }
            if (Status looked = io::pathfacts(target, facts); !looked) return looked;
            // A link that leads nowhere yet: its file is made in the trusted folder.
            if (!facts.exists) return Status::ok();
            subject = "it is a link to " + target + ", which";
        }
    }
    if (const std::string why = notownsettings(facts, target, subject); !why.empty()) {
        return notused(path, why);
    }
    return Status::ok();
}

// Something at path that is not a file (a named pipe, a folder), and a file that is not the
// user's own, is neither read nor replaced, and no path is no file.
std::unique_ptr<ProfileFile::Reading> ProfileFile::read(const std::string& path) {
    auto reading = std::make_unique<Reading>();
    std::string target;
    if (path.empty()) {
        reading->status = Status::error("no settings file");
    } else if (Status trusted = checkprofilefile(path, target); !trusted) {
        reading->status = std::move(trusted);
    } else if (io::pathexists(target)) {
        reading->status = io::readwholefile(target, reading->read, std::int64_t{1} << 30);
        reading->text = reading->read.view();
    }
    return reading;
}

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

ProfileFile::~ProfileFile() = default;

ProfileFile::Reading& ProfileFile::reading() const {
    if (!reading_) reading_ = read(path_);
    return *reading_;
}

std::optional<std::string_view> ProfileFile::stored(std::string_view section,
                                                    std::string_view key) const {
    section = trimblanks(section);
    key = trimblanks(key);
    for (const Edit& edit : edits_) {
        if (io::sameignoringcase(trimblanks(edit.section), section) &&
            io::sameignoringcase(trimblanks(edit.key), key)) {
            return std::string_view(edit.value);
        }
    }
    Reading& file = reading();
    const auto line = file.section(section).lookupline(key);
    if (!line) return std::nullopt;
    return valueof(file.text, *line);
}

std::string ProfileFile::get(const std::string& section, const std::string& key,
                             const std::string& defaultValue) const {
    if (const auto value = stored(section, key)) return std::string(unquotedvalue(*value));
    return std::string(unquoteddefault(defaultValue));
}

std::string ProfileFile::get(const std::string& section, const std::string& key,
                             const std::string& defaultValue, int size) const {
    if (size <= 0) return std::string();
    std::string value = get(section, key, defaultValue);
    value.resize(std::min(value.size(), static_cast<std::size_t>(size) - 1));
    return value;
}

Status ProfileFile::set(const std::string& section, const std::string& key,
                        const std::string& value) {
    return store(section, key, value, EqualsInKey::refuse);
}

Status ProfileFile::store(const std::string& section, const std::string& key,
                          const std::string& value, EqualsInKey equals) {
    const auto refused = [&](const char* why) {
        return Status::error(path_ + ": cannot store [" + section + "] " + key + ": " + why);
    };
    if (holdslinebreak(section) || holdslinebreak(key) || holdslinebreak(value)) {
        return refused("a line break cannot be stored");
    }
    if (trimblanks(section).empty()) return refused("the section has no name");
    if (startslikeheader(key)) return refused("the key would read as a section header");
    if (equals == EqualsInKey::refuse && key.find('=') != std::string::npos) {
        return refused("the key would read back as the key before its '='");
    }

    const std::string_view name = trimblanks(section);
    const std::string_view keyname = trimblanks(key);
    const std::string_view stripped = trimleadingblanks(value);
    auto edit = std::find_if(edits_.begin(), edits_.end(), [&](const Edit& e) {
        return io::sameignoringcase(trimblanks(e.section), name) &&
               io::sameignoringcase(trimblanks(e.key), keyname);
    });
    if (edit == edits_.end()) {
        edits_.push_back({std::string(trimleadingblanks(section)),
                          std::string(trimleadingblanks(key)), std::string()});
        edit = edits_.end() - 1;
    }
    edit->value = std::string(stripped);

    // A store that leaves the bytes read as they are is no change: saving the same settings
    // again is the common case, and it costs no lock and no write.
    if (reading_ && reading_->status) {
        const auto line = reading_->section(name).storeline(keyname);
        if (line && line->hasequals && valueof(reading_->text, *line) == stripped) {
            edits_.erase(edit);
        }
    }
    return Status::ok();
}

Status ProfileFile::save() {
    if (edits_.empty()) return Status::ok();
    if (path_.empty()) return Status::error("no settings file: the entries cannot be stored");
    if (reading_ && !reading_->status) {
        return Status::error(reading_->status.message() +
                             " (the file is left as it is, so that nothing in it is lost)");
    }
    // Written through a symbolic link to the user's own file: the link stays, its target gets
    // the bytes.
    std::string target;
    if (Status trusted = checkprofilefile(path_, target); !trusted) return trusted;
    bool created = false;
    if (!io::pathexists(target)) {
        if (Status made = io::createfileifmissing(target, created); !made) return made;
    }
    if (!io::isregularfile(target)) {
        return Status::error(target + ": cannot write: not a regular file");
    }
    // The lock keeps every other writer out from the read below to the write; the entries
    // they wrote before are in what the read finds. (An empty file made above and left
    // behind by a failure holds no entries: it reads as no file.)
    io::FileLocks locks;
    if (io::LockResult locked = locks.lockcurrentfile(target, io::LockKind::exclusive); !locked) {
        return locked.status;
    }
    reading_.reset();
    std::unique_ptr<Reading> now = read(target);
    if (!now->status) return now->status;
    std::string bytes = withedits(*now, edits_);
    if (bytes != now->text) {
        if (Status written = io::writewholefile(target, bytes); !written) {
            // The file made above is still the empty one: this save never happened.
            if (created && now->text.empty()) (void)io::removefile(target);
            return written;
        }
        now = std::make_unique<Reading>();
        now->written = std::move(bytes);
        now->text = now->written;
    }
    edits_.clear();
    reading_ = std::move(now);
    return Status::ok();
}

std::string getprivateprofilestring(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, int size,
                                    const std::string& path) {
    if (size <= 0) return std::string();
    return ProfileFile(path).get(section, key, defaultValue, size);
}

bool writeprivateprofilestring(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path) {
    // The platform writes a key that holds an '=' as it is (its line reads back as the key
    // before the '='); one store alone gives the same bytes here.
    ProfileFile file(path);
    return file.store(section, key, value, ProfileFile::EqualsInKey::keep) && file.save();
}

}  // namespace dp

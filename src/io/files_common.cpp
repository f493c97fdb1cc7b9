// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of files.h that are the same on every platform; files_posix.cpp and
// files_windows.cpp have the rest.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <system_error>

#include "io/faults.h"
#include "io/files.h"
#include "io/hash.h"
#include "io/native.h"
#include "io/text.h"

namespace dp::io {
namespace fs = std::filesystem;

namespace native {

Status injected(const std::string& path, const std::string& what) {
    return Status::error(shownbytes(path) + ": " + what + ": injected failure (operation " +
                         std::to_string(faults::count()) + ")");
}

// path + ".dp-" + 16 hexadecimal digits + ".tmp" (temporarypattern matches it).
std::string temporaryname(const std::string& path) {
    static std::mt19937_64 random{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".dp-%016llx.tmp",
                  static_cast<unsigned long long>(random()));
    return path + suffix;
}

// The listfolder pattern of the temporary names of path.
std::string temporarypattern(const std::string& path) {
    return nameofpath(path) + ".dp-????????????????.tmp";
}

}  // namespace native

using native::injected;
using native::temporarypattern;

Status readwholefile(const std::string& path, std::string& bytes, std::int64_t maxbytes) {
    bytes.clear();
    FileBytes read;
    Status status = readwholefile(path, read, maxbytes);
    if (status) bytes.assign(read.view());
    return status;
}

char* FileBytes::makeunfilled(std::size_t length) {
    data_.reset(new char[length == 0 ? 1 : length]);
    size_ = length;
    native::prefault(data_.get(), length);
    return data_.get();
}

Status makefolders(const std::string& folder, FileMode mode) {
    if (faults::injectfailure()) return injected(folder, "cannot create the folder");
    // Each missing folder is made in turn and then flushed in its parent, so that a crash cannot
    // take away a folder that files were already written into, and a failure names the folder
    // being made.
    const std::size_t root = pathrootlength(folder);
    std::size_t from = root;
    while (from < folder.size()) {
        std::size_t to = from;
        while (to < folder.size() && !ispathseparator(folder[to])) ++to;
        const std::string made = folder.substr(0, to);
        from = to + 1;
        if (made.size() <= root || ispathseparator(made.back()) || isfolder(made)) continue;
        if (Status status = native::makefolder(made, folder, mode); !status) return status;
        if (Status flushed = flushfolder(folderofpath(made)); !flushed) {
            return Status::error(folder + ": cannot create the folder: " + flushed.message());
        }
    }
    if (!isfolder(folder))
        return Status::error(folder + ": cannot create the folder: not a folder");
    return Status::ok();
}

ContentsPrint contentsprint(std::string_view bytes) {
    return ContentsPrint{static_cast<std::int64_t>(bytes.size()),
                         XXH3_64bits(bytes.data(), bytes.size())};
}

namespace {

// The pieces a print is taken in: the same print as of the whole bytes, without making (and
// faulting in) a buffer the size of the file.
constexpr std::size_t kPrintPiece = std::size_t{1} << 17;

// A print taken piece by piece.
class PiecePrint {
  public:
    PiecePrint() : state_(XXH3_createState()) {
        if (state_ != nullptr && XXH3_64bits_reset(state_) != XXH_OK) {
            XXH3_freeState(state_);
            state_ = nullptr;
        }
    }
    PiecePrint(const PiecePrint&) = delete;
    PiecePrint& operator=(const PiecePrint&) = delete;
    ~PiecePrint() { XXH3_freeState(state_); }
    bool ready() const { return state_ != nullptr; }
    void add(const char* data, std::size_t length) {
        (void)XXH3_64bits_update(state_, data, length);
        size_ += static_cast<std::int64_t>(length);
    }
    std::int64_t size() const { return size_; }
    ContentsPrint print() const { return ContentsPrint{size_, XXH3_64bits_digest(state_)}; }

  private:
    XXH3_state_t* state_;
    std::int64_t size_ = 0;
};

}  // namespace

Status printoffile(const std::string& path, ContentsPrint& print) {
    print = ContentsPrint{};
    PiecePrint pieces;
    if (!pieces.ready()) return Status::error(path + ": cannot read: out of memory");
    const Status read = native::readinpieces(
        path, kPrintPiece, [&](std::string_view piece) { pieces.add(piece.data(), piece.size()); });
    if (read) print = pieces.print();
    return read;
}

Status native::printinpieces(const std::string& path, const ReadAt& readat, ContentsPrint& print) {
    print = ContentsPrint{};
    PiecePrint pieces;
    if (!pieces.ready()) return Status::error(path + ": cannot read: out of memory");
    FileBytes buffer;
    char* data = buffer.makeunfilled(kPrintPiece);
    for (;;) {
        std::size_t got = 0;
        if (Status read = readat(data, kPrintPiece, pieces.size(), got); !read) return read;
        if (got == 0) break;
        pieces.add(data, got);
    }
    print = pieces.print();
    return Status::ok();
}

Status InPlaceFile::checkwhole() const {
    if (Status there = checkstillatpath(); !there) return there;
    std::int64_t now = -1;
    if (Status looked = currentsize(now); !looked) return looked;
    if (now != size_) {
        return Status::error(path_ + ": another program has " +
                             (now < size_ ? "cut the file short" : "made the file longer") +
                             " while it was written (the game saving the league?)");
    }
    return Status::ok();
}

Status InPlaceFile::readprint(ContentsPrint& taken) {
    taken = ContentsPrint{};
    FileStamp before;
    FileStamp after;
    Status status = currentstamp(before);
    if (status) status = print(taken);
    if (status) status = currentstamp(after);
    if (!status) {
        taken = ContentsPrint{};
        return status;
    }
    if (!(before == after)) {
        taken = ContentsPrint{};
        return Status::error(path_ +
                             ": cannot read: another program wrote the file while it was read");
    }
    readStamp_ = after;
    return Status::ok();
}

Status readownfile(const std::string& path, std::string& bytes, std::int64_t maxbytes) {
    FileBytes read;
    Status status = readownfile(path, read, maxbytes);
    bytes.assign(read.view());
    return status;
}

Status checktrustedfolder(const std::string& folder) {
    PathFacts facts;
    // The folder itself, through a link too: a link the user made to a folder of his own is his.
    std::string target;
    if (Status resolved = resolvelinks(folder, target); !resolved) return resolved;
    if (Status looked = pathfacts(target, facts); !looked) return looked;
    if (!facts.exists) return Status::error(folder + ": the folder is not there");
    if (!facts.folder) return Status::error(folder + ": not a folder");
    if (!facts.ownedbyuser && !facts.ownedbyroot) {
        return Status::error(folder + ": the folder belongs to another user (uid " +
                             std::to_string(facts.owner) +
                             "), who may change what DepthPost keeps there, so DepthPost keeps "
                             "nothing there; name a folder of your own");
    }
    if (facts.otherswrite && !facts.sticky) {
        return Status::error(folder +
                             ": other users can write in this folder, so DepthPost does not "
                             "trust what it finds there; make it yours alone (chmod go-w " +
                             folder + ")");
    }
    return Status::ok();
}

Status checkfoldertomake(const std::string& folder) {
    // The nearest part of the path that is there decides who could reach what is made below it.
    std::string nearest = folder;
    while (nearest.size() > pathrootlength(nearest) && ispathseparator(nearest.back())) {
        nearest.pop_back();
    }
    while (!pathexists(nearest)) {
        const std::string up = folderofpath(nearest);
        if (up == nearest) return Status::ok();  // nothing of it is there to look at
        nearest = up;
    }
    if (nearest.size() <= pathrootlength(nearest)) return Status::ok();  // a root: the system's
    Status trusted = checktrustedfolder(nearest);
    if (trusted || pathexists(folder)) return trusted;
    return Status::error(folder + ": cannot create the folder: " + trusted.message());
}

Status removestaletemporaries(const std::string& path) {
    std::vector<std::string> names;
    const std::string folder = folderofpath(path);
    if (Status listed = listfolder(folder, temporarypattern(path), names); !listed) return listed;
    for (const std::string& name : names) {
        // The pattern ignores letter case; a temporary name keeps path's own.
        if (name.compare(0, nameofpath(path).size(), nameofpath(path)) != 0) continue;
        if (Status removed = removefile(withseparator(folder) + name); !removed) return removed;
    }
    return Status::ok();
}

bool matchesfilepattern(std::string_view name, std::string_view pattern) {
    if (name.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (pattern[i] == '?') continue;
        if (asciilower(name[i]) != asciilower(pattern[i])) return false;
    }
    return true;
}

bool samefile(const std::string& a, const std::string& b) {
    native::FileIdentity first, second;
    const bool firstthere = native::fileidentity(a, first);
    const bool secondthere = native::fileidentity(b, second);
    if (firstthere || secondthere) return firstthere && secondthere && first == second;
    std::string one, other;
    return resolvedpath(a, one) && resolvedpath(b, other) && native::samepathtext(one, other);
}

namespace {

enum class EntryKind { regularFile, folder };

// Lists the entries of folder of the given kind whose names satisfy matches, in ascending byte
// order. On error names is left empty.
Status listmatching(const std::string& folder, EntryKind kind,
                    const std::function<bool(std::string_view)>& matches,
                    std::vector<std::string>& names) {
    names.clear();
    if (faults::injectfailure()) return injected(folder, "cannot list the folder");
    if (Status listed = native::listentries(folder, kind == EntryKind::folder, matches, names);
        !listed) {
        names.clear();
        return listed;
    }
    std::sort(names.begin(), names.end());
    return Status::ok();
}

}  // namespace

Status listfolder(const std::string& folder, const std::string& pattern,
                  std::vector<std::string>& names) {
    return listmatching(
        folder, EntryKind::regularFile,
        [&](std::string_view name) { return matchesfilepattern(name, pattern); }, names);
}

Status listsubfolders(const std::string& folder, std::vector<std::string>& names) {
    return listmatching(
        folder, EntryKind::folder, [](std::string_view) { return true; }, names);
}

Status listfilesnamed(const std::string& folder, std::string_view name, std::size_t anycharacters,
                      std::vector<std::string>& names) {
    return listmatching(
        folder, EntryKind::regularFile,
        [&](std::string_view candidate) {
            return candidate.size() == name.size() + anycharacters &&
                   sameignoringcase(candidate.substr(0, name.size()), name);
        },
        names);
}

}  // namespace dp::io

// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file at 20 MB, beside the plain work on it: the restore of a league's settings
// as an open makes it (reads only; the section is complete) against a plain read of the file,
// and a save of a league's entries (lock, read again, write safely) against a plain read and a
// plain safe write of the same bytes. Three shapes of file: blank lines before the league's
// section, many other leagues' sections before it, and many keys in the league's section. Each
// benchmark also reports the most heap memory it held at once, per byte of the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "benchleague.h"
#include "io/files.h"
#include "io/text.h"
#include "program/privateprofile.h"
#include "program/settings.h"
#include "updates/programstate.h"
#include "updates/reporter.h"

// The heap in use and its highest mark, counted by the global allocation functions.
namespace {
std::size_t heapNow = 0;
std::size_t heapPeak = 0;
}  // namespace

// GCC sees the std::free of a block from operator new once these are inlined into library code;
// here operator new is std::malloc, so the pair matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    heapNow += malloc_usable_size(block);
    if (heapNow > heapPeak) heapPeak = heapNow;
    return block;
}
void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    heapNow -= malloc_usable_size(block);
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
#pragma GCC diagnostic pop

namespace {

constexpr std::size_t kFileBytes = 20u << 20;

class SilentReporter : public dp::Reporter {
  public:
    void addline(const std::string&) override {}
    void messagebox(const std::string&, const std::string&, dp::BoxIcon) override { ++boxes; }
    int boxes = 0;
};

const std::string kSection =
    "[league:spring]\r\nvalidinpath=yes\r\ninpath=/league/in/\r\nvalidoutpath=yes\r\n"
    "outpath=/league/out/\r\nvalidlastteam=yes\r\nlastteam=3\r\n";

enum Shape { blankLines, otherLeagues, ownKeys };

std::string filebytes(Shape shape) {
    std::string bytes;
    bytes.reserve(kFileBytes + 4096);
    switch (shape) {
        case blankLines:
            while (bytes.size() < kFileBytes) bytes += "\r\n";
            bytes += kSection;
            break;
        case otherLeagues:
            for (int n = 0; bytes.size() < kFileBytes; ++n) {
                const std::string name = std::to_string(n);
                bytes += "[league:l" + name + "]\r\nvalidinpath=yes\r\ninpath=/leagues/" + name +
                         "/in/\r\nvalidoutpath=yes\r\noutpath=/leagues/" + name +
                         "/out/\r\nvalidlastteam=yes\r\nlastteam=2\r\n";
            }
            bytes += kSection;
            break;
        case ownKeys:
            bytes = kSection;
            for (int n = 0; bytes.size() < kFileBytes; ++n) {
                bytes += "note" + std::to_string(n) + "=x\r\n";
            }
            break;
    }
    return bytes;
}

const char* shapename(Shape shape) {
    switch (shape) {
        case blankLines:
            return "blank_lines";
        case otherLeagues:
            return "other_leagues";
        case ownKeys:
            return "own_keys";
    }
    return "";
}

// A folder of its own for each shape's file, made once per process and removed at its end.
const std::string& settingspath(Shape shape) {
    struct Files {
        std::string paths[3];
        ~Files() {
            for (const std::string& path : paths) {
                std::error_code ignored;
                if (!path.empty()) std::filesystem::remove_all(dp::io::folderofpath(path), ignored);
            }
        }
    };
    static Files files;
    std::string& path = files.paths[shape];
    if (path.empty()) {
        std::string folder = (std::filesystem::temp_directory_path() / "dp-settings-XXXXXX");
        if (::mkdtemp(folder.data()) == nullptr) std::abort();
        path = folder + "/depthpost.ini";
        if (!dp::io::writewholefile(path, filebytes(shape))) std::abort();
    }
    return path;
}

// A plain safe write with bare system calls: a temporary file written, flushed and renamed.
bool plainsafewrite(const std::string& path, const char* bytes, std::size_t size) {
    const std::string temp = path + ".plain";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < size;) {
        const ssize_t written = ::write(fd, bytes + done, size - done);
        ok = written > 0;
        if (ok) done += static_cast<std::size_t>(written);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok && ::rename(temp.c_str(), path.c_str()) == 0;
}

dp::ProgramState springstate() {
    dp::ProgramState state;
    state.league.leagueName = "Spring";
    for (int t = 1; t <= 4; ++t) state.league.teamList.push_back("Team " + std::to_string(t));
    state.inputFolder = "/current/in/";
    state.outputFolder = "/current/out/";
    return state;
}

// Runs body in the loop and reports the heap's highest mark above its level before, per byte
// of the settings file.
template <typename Body>
void measure(benchmark::State& state, Shape shape, Body body) {
    const std::string& path = settingspath(shape);
    state.SetLabel(shapename(shape));
    std::size_t most = 0;
    for (auto _ : state) {
        const std::size_t before = heapNow;
        heapPeak = heapNow;
        if (!body(path)) state.SkipWithError("the work failed");
        if (heapPeak - before > most) most = heapPeak - before;
    }
    state.counters["heap_per_file_byte"] =
        static_cast<double>(most) / static_cast<double>(std::filesystem::file_size(path));
}

void BM_PlainReadOfSettingsFile(benchmark::State& state) {
    measure(state, static_cast<Shape>(state.range(0)), [](const std::string& path) {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        const bool ok = dp::bench::plainread(path, bytes, size);
        benchmark::DoNotOptimize(bytes.get());
        return ok;
    });
}

// The restore of an open (the window's team selection saving the same six entries again).
void BM_RestoreLeagueSettings(benchmark::State& state) {
    measure(state, static_cast<Shape>(state.range(0)), [](const std::string& path) {
        SilentReporter reporter;
        dp::Settings settings(path, reporter);
        dp::ProgramState program = springstate();
        settings.restoreleaguesettings(program, [&](int) { settings.savestate(program); });
        return program.selectedPosition >= 2 && program.inputFolder == "/league/in/";
    });
}

// A league's first open (no section yet): the restore reads, then saves its new section.
void BM_RestoreNewLeagueSettings(benchmark::State& state) {
    static int league = 0;  // a league the file does not hold yet, in every repetition
    measure(state, static_cast<Shape>(state.range(0)), [&](const std::string& path) {
        SilentReporter reporter;
        dp::Settings settings(path, reporter);
        dp::ProgramState program = springstate();
        program.league.leagueName = "new" + std::to_string(++league);
        settings.restoreleaguesettings(program, [&](int) { settings.savestate(program); });
        return program.selectedPosition == 0 && reporter.boxes == 0;
    });
}

// The worst case of the index: a lookup of a key the league's section does not hold, which
// indexes every key of the section.
void BM_LookupOfAMissingKey(benchmark::State& state) {
    measure(state, static_cast<Shape>(state.range(0)), [](const std::string& path) {
        const dp::ProfileFile file(path);
        return file.get("league:spring", "missing", "none") == "none";
    });
}

void BM_PlainReadAndSafeWriteOfSettingsFile(benchmark::State& state) {
    measure(state, static_cast<Shape>(state.range(0)), [](const std::string& path) {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        return dp::bench::plainread(path, bytes, size) && plainsafewrite(path, bytes.get(), size);
    });
}

// A save that changes an entry: lock, read again, write the file back whole.
void BM_SaveLeagueSettings(benchmark::State& state) {
    static int team = 0;
    measure(state, static_cast<Shape>(state.range(0)), [&](const std::string& path) {
        SilentReporter reporter;
        dp::Settings settings(path, reporter);
        // 3 or 4: the restore above finds a team the drop-down offers either way.
        settings.checkvalid("Spring", "/league/in/", "/league/out/", 3 + (++team % 2));
        return true;
    });
}

void shapes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(blankLines)->Arg(otherLeagues)->Arg(ownKeys)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PlainReadOfSettingsFile)->Apply(shapes);
BENCHMARK(BM_RestoreLeagueSettings)->Apply(shapes);
BENCHMARK(BM_LookupOfAMissingKey)->Apply(shapes);
BENCHMARK(BM_PlainReadAndSafeWriteOfSettingsFile)->Apply(shapes);
BENCHMARK(BM_RestoreNewLeagueSettings)->Apply(shapes);
BENCHMARK(BM_SaveLeagueSettings)->Apply(shapes);

}  // namespace

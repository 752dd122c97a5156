// The filter as installed: whole processes on one-card jobs with the shipped configuration,
// next to Ghostscript rasterizing the same card page and the floor of reading the page with
// libcups and writing the filter's bytes into a pipe. CPU time (user + system) of the child,
// median of the runs.
//
// Usage: zavcp_process_bench FILTER PPD_DIR CONFIG_ROOT CARD_PS [RUNS]
#include <cups/raster.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// One benchmark job. `sides` decides how often the card page is rendered and is also the divisor
// that turns a run's CPU time into time per side; `options` goes to the filter unchanged as its
// fifth argument.
struct Case {
    const char* name;
    int model;
    unsigned dpi;
    int sides;
    const char* options;
};

const Case kCases[] = {
    {"120 YMCKO simplex, CMS on", 120, 300, 1, "Rbn=YMCKO CMS=True"},
    {"120 YMCKO simplex, CMS off", 120, 300, 1, "Rbn=YMCKO CMS=False"},
    {"120 YMCKO duplex, CMS on", 120, 300, 2, "Rbn=YMCKO DualSidePrinting=Duplex CMS=True"},
    {"120 YMCKO duplex, CMS off", 120, 300, 2, "Rbn=YMCKO DualSidePrinting=Duplex CMS=False"},
    {"240 YMCK duplex 600 dpi, CMS on", 240, 600, 2, "Rbn=YMCK DualSidePrinting=Duplex CMS=True"},
    {"240 YMCK duplex 600 dpi, CMS off", 240, 600, 2, "Rbn=YMCK DualSidePrinting=Duplex CMS=False"},
};

// The defaults describe a failed run, so returning `{}` anywhere in `RunChild` reads as not ok.
struct Usage {
    double cpuMs = 0;
    long maxRssKb = 0;
    bool ok = false;
};

// Milliseconds with the fraction kept: 1 s and 250000 us give 1000 + 250 = 1250.
double Ms(const timeval& t) {
    return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

// Runs `child` in a child process whose standard output is drained (and counted) here.
Usage RunChild(const std::function<void()>& child, size_t* outBytes = nullptr) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], 1);
        // The filter's and Ghostscript's messages are not what is measured.
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        // Standard output already holds a copy of the write end. Closing both originals leaves
        // that copy as the one that keeps the pipe open, so the parent sees end of file when the
        // child ends.
        close(pipeFd[0]);
        close(pipeFd[1]);
        child();
        // Reached only when `child` returns, as after a failed exec; 127 then makes the run not
        // ok. `_exit` also leaves alone the stdio text inherited from the parent, which `exit`
        // would flush into the counted pipe.
        _exit(127);
    }
    // Without this the parent would hold a writer itself and the read loop would never meet end of
    // file.
    close(pipeFd[1]);
    std::vector<char> buf(1 << 16);
    size_t total = 0;
    // Drained before waiting: a child that fills the pipe blocks in write, so waiting first would
    // deadlock.
    for (ssize_t got; (got = read(pipeFd[0], buf.data(), buf.size())) > 0;)
        total += static_cast<size_t>(got);
    close(pipeFd[0]);
    int status = 0;
    rusage ru{};
    // `wait4` reports the usage of this one child, where RUSAGE_CHILDREN would add up all runs so
    // far.
    if (wait4(pid, &status, 0, &ru) != pid)
        return {};
    if (outBytes != nullptr)
        *outBytes = total;
    return {Ms(ru.ru_utime) + Ms(ru.ru_stime), ru.ru_maxrss,
            WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// Replaces the process and returns only on failure. The strings are taken by value because `argv`
// points into them and needs writable characters. `execv` does not search PATH, so the first
// argument must be a usable path.
void Exec(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
}

// The landscape sample card turned onto the portrait card, as the page filters hand it on.
std::vector<std::string> GhostscriptArgs(const Case& c, const std::string& card,
                                         const std::string& out) {
    // Page size in points, chosen to land on whole pixels: 157.44 x 243.84 at 300 dpi is 656 x
    // 1016, and 158.88 x 253.44 at 600 dpi is 1324 x 2112.
    const bool fine = c.dpi == 600;
    const std::string w = fine ? "158.88" : "157.44", h = fine ? "253.44" : "243.84";
    std::vector<std::string> args = {"/usr/bin/gs",
                                     "-q",
                                     "-dSAFER",
                                     "-dBATCH",
                                     "-dNOPAUSE",
                                     "-sDEVICE=cups",
                                     "-r" + std::to_string(c.dpi),
                                     "-dcupsColorSpace=1",
                                     "-dcupsBitsPerColor=8",
                                     "-sOutputFile=" + out,
                                     "-c",
                                     "/setpagedevice { pop << /PageSize [" + w + " " + h +
                                         "] >> systemdict /setpagedevice get exec 0 " + h +
                                         " translate -90 rotate } bind def",
                                     "-f"};
    // The same card once per side, so a duplex raster holds two pages.
    for (int side = 0; side < c.sides; ++side)
        args.push_back(card);
    return args;
}

// Reads every page of the stream as the filter does, then writes `bytes` into standard output.
void Floor(const std::string& raster, size_t bytes) {
    int fd = open(raster.c_str(), O_RDONLY);
    cups_raster_t* r = cupsRasterOpen(fd, CUPS_RASTER_READ);
    cups_page_header2_t h;
    std::vector<unsigned char> page;
    while (r != nullptr && cupsRasterReadHeader2(r, &h)) {
        page.resize(static_cast<size_t>(h.cupsBytesPerLine) * h.cupsHeight);
        cupsRasterReadPixels(r, page.data(), static_cast<unsigned>(page.size()));
    }
    std::vector<unsigned char> out(1 << 20, 0x55);
    // A write may take fewer bytes than offered, so progress follows `put`, not `n`. For 2.5 MiB
    // the chunks offered are 1, 1 and 0.5 MiB when each is taken whole.
    for (size_t done = 0; done < bytes;) {
        size_t n = std::min(out.size(), bytes - done);
        ssize_t put = write(1, out.data(), n);
        if (put <= 0)
            _exit(1);
        done += static_cast<size_t>(put);
    }
    _exit(0);
}

// Sorts its own copy. Seven runs give index 3, the true middle; an even count gives the upper of
// the two middle values, and no runs give 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "Usage: %s FILTER PPD_DIR CONFIG_ROOT CARD_PS [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string filter = argv[1], ppdDir = argv[2], config = argv[3], card = argv[4];
    // Text that is not a number becomes 0 and is raised to 1, so at least one run takes place.
    const int runs = argc > 5 ? std::max(1, atoi(argv[5])) : 7;
    char tmpl[] = "/tmp/zavcp_process_benchXXXXXX";
    if (mkdtemp(tmpl) == nullptr)
        return 1;
    const std::string dir = tmpl;
    // Set in this process because the children inherit the environment through fork and exec.
    setenv("ZAVCP_CONFIG_ROOT", config.c_str(), 1);
    setenv("ZAVCP_LOG_DIR", (dir + "/log").c_str(), 1);
    setenv("ZAVCP_PAGE_PAUSE_MS", "0", 1);

    printf("Whole processes, CPU ms (user + system), median of %d runs\n", runs);
    // What every job pays before its first page: loading libcups and its libraries, reading
    // the PPD; the floor below leaves it out.
    {
        const std::string empty = dir + "/empty.ras";
        FILE* f = fopen(empty.c_str(), "wb");
        // Only the stream's four-byte sync word, with no page header after it.
        const bool made = f != nullptr && fputs("RaS2", f) >= 0;
        if (f != nullptr)
            fclose(f);
        setenv("PPD", (ppdDir + "/zv120.ppd").c_str(), 1);
        std::vector<double> start;
        for (int i = 0; i < runs && made; ++i) {
            Usage u = RunChild([&] { Exec({filter, "1", "bench", "card", "1", "", empty}); });
            start.push_back(u.cpuMs);
        }
        printf("filter start-up, a job of no page: %.2f\n", Median(start));
    }
    // The part of it no work of the filter's can save while it links libcups.
    const std::string idle =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zavcp_libcups_idle")
            .string();
    if (access(idle.c_str(), X_OK) == 0) {
        std::vector<double> start;
        for (int i = 0; i < runs; ++i)
            start.push_back(RunChild([&] { Exec({idle}); }).cpuMs);
        printf("a program that only loads libcups: %.2f\n", Median(start));
    }
    printf("%-34s %9s %9s %9s %7s %7s %7s\n", "case", "filter/s", "gs/page", "floor/s", "/gs",
           "/floor", "RSS MB");
    bool allOk = true;
    for (const Case& c : kCases) {
        const std::string raster =
            dir + "/page" + std::to_string(c.dpi) + "-" + std::to_string(c.sides) + ".ras";
        std::vector<double> gs, proc, floor;
        long rss = 0;
        size_t outBytes = 0;
        bool ok = true;
        // `ok` is shared by the three loops: the first failed run ends its loop and skips the
        // later ones. Each run rewrites the same raster, and the last one is what the filter
        // reads.
        for (int i = 0; i < runs && ok; ++i) {
            Usage u = RunChild([&] { Exec(GhostscriptArgs(c, card, raster)); });
            ok = u.ok;
            gs.push_back(u.cpuMs / c.sides);
        }
        setenv("PPD", (ppdDir + "/zv" + std::to_string(c.model) + ".ppd").c_str(), 1);
        for (int i = 0; i < runs && ok; ++i) {
            Usage u = RunChild(
                [&] {
                    Exec({filter, "1", "bench", "card", "1", c.options, raster});
                },
                &outBytes);
            // A filter that exits cleanly but writes nothing also fails the case, since the floor
            // needs its byte count.
            ok = u.ok && outBytes > 0;
            proc.push_back(u.cpuMs / c.sides);
            // Memory is the highest peak of the runs, unlike the times, which are medians.
            rss = std::max(rss, u.maxRssKb);
        }
        for (int i = 0; i < runs && ok; ++i) {
            Usage u = RunChild([&] { Floor(raster, outBytes); });
            ok = u.ok;
            floor.push_back(u.cpuMs / c.sides);
        }
        if (!ok) {
            printf("%-34s failed\n", c.name);
            allOk = false;
            continue;
        }
        const double p = Median(proc), g = Median(gs), f = Median(floor);
        printf("%-34s %9.2f %9.2f %9.2f %7.3f %7.1f %7.1f\n", c.name, p, g, f, p / g, p / f,
               rss / 1024.0);
    }
    // With an error code `remove_all` does not throw, so a failed cleanup cannot change the exit
    // status.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return allOk ? 0 : 1;
}

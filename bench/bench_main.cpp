// The benchmarks of the plug-in. What the plug-in and the floors print goes
// to /dev/null; the report goes to the standard output that the program was
// started with. Takes the options of Google Benchmark.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <streambuf>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

namespace {

// An output stream over a C stream.
class FileBuffer : public std::streambuf {
public:
    explicit FileBuffer(std::FILE *file) : file_(file) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        return std::fputc(c, file_) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char *s, std::streamsize n) override
    {
        return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), file_));
    }
    int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

private:
    std::FILE *file_;
};

} // namespace

int main(int argc, char **argv)
{
    // The records' times are shown in UTC, as in the tests.
    setenv("TZ", "UTC", 1);
    tzset();

    std::FILE *report = fdopen(dup(STDOUT_FILENO), "w");
    if (report == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::perror("standard output");
        return 1;
    }
    FileBuffer buffer(report);
    std::ostream out(&buffer);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    exlog::bench::RatioReporter reporter(out);
    const std::size_t run = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    out.flush();
    std::fclose(report);
    // A floor that prints another text than the plug-in fails its benchmark.
    return run == 0 || reporter.failed() ? 1 : 0;
}

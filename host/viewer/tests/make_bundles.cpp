// Makes the bundles that the viewer's cases read, with libarchive's own
// writer, from the files under inputs/bundle and inputs/bundle_cut:
//
//   make_bundles OUT BUNDLE BUNDLE_CUT
//
// OUT/fleet.{tar,zip,tar.gz,tar.xz,tar.zst,tar.bz2}: the bundle's files, a
//     directory entry among them;
// OUT/capture.txt.{gz,xz,zst,bz2}: switch-8's capture, compressed alone;
// OUT/nested.tar: fleet.tar.gz as site-a.tar.gz, and edge-3.json;
// OUT/with_text.tar: a text that holds no record, a symbolic link, a binary
//     record (which needs --type), then edge-3.json;
// OUT/deep.tar: switch-8's capture in a tar in a tar..., nine deep;
// OUT/empty_dir: a directory that holds nothing;
// OUT/cut.tar.gz: bundle_cut's files, switch-7's capture followed by 100 KiB
//     more of its session, stored without compression (so that the bytes
//     of its members stand in it as they are) and cut short at the text
//     CUT-HERE in its second member;
// OUT/bad_header.tar: switch-7's capture, then a header of blanks whose
//     check sum does not add up, then edge-3.json;
// OUT/zeros.bin.gz, OUT/zeros.tar.xz: 100 MiB of zeros, compressed alone and
//     as the one member of an archive;
// OUT/tree: a directory of files and directories, a compressed file and a
//     hidden file among them.
#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Member {
    std::string path;
    std::string bytes;
    enum Kind { file, directory, link } kind = file;
};

std::string slurp(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), {}};
}

void check(archive *a, int status, const std::string &what)
{
    if (status < ARCHIVE_WARN)
        throw std::runtime_error(what + ": " + (archive_error_string(a) ? archive_error_string(a) : "?"));
}

// The archive's bytes: `format` "tar", "zip" or "raw", and a compression
// filter or none, with `options` for libarchive ("gzip:compression-level=0").
std::string packed(const std::vector<Member> &members, const std::string &format, const std::string &filter,
                   const std::string &options = "")
{
    archive *a = archive_write_new();
    if (format == "tar")
        check(a, archive_write_set_format_ustar(a), "ustar");
    else if (format == "zip")
        check(a, archive_write_set_format_zip(a), "zip");
    else
        check(a, archive_write_set_format_raw(a), "raw");
    // Each filter by its own call: the call by name would link every one
    // that libarchive has, and the libraries they need.
    if (filter == "gzip")
        check(a, archive_write_add_filter_gzip(a), filter);
    else if (filter == "xz")
        check(a, archive_write_add_filter_xz(a), filter);
    else if (filter == "zstd")
        check(a, archive_write_add_filter_zstd(a), filter);
    else if (filter == "bzip2")
        check(a, archive_write_add_filter_bzip2(a), filter);
    if (!options.empty())
        check(a, archive_write_set_options(a, options.c_str()), options);
    // One block, as a tar made by hand ends: the cases need no padding.
    archive_write_set_bytes_in_last_block(a, 1);
    std::vector<char> out(1 << 20);
    std::size_t used = 0;
    check(a, archive_write_open_memory(a, out.data(), out.size(), &used), "open");
    for (const Member &m : members) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, m.path.c_str());
        archive_entry_set_mtime(e, 1751328000, 0);
        if (m.kind == Member::directory) {
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, 0755);
        } else if (m.kind == Member::link) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_perm(e, 0777);
            archive_entry_set_symlink(e, m.bytes.c_str());
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            archive_entry_set_size(e, static_cast<la_int64_t>(m.bytes.size()));
        }
        check(a, archive_write_header(a, e), m.path);
        if (m.kind == Member::file && !m.bytes.empty() &&
            archive_write_data(a, m.bytes.data(), m.bytes.size()) != static_cast<la_ssize_t>(m.bytes.size()))
            check(a, ARCHIVE_FATAL, m.path);
        archive_entry_free(e);
    }
    check(a, archive_write_close(a), "close");
    archive_write_free(a);
    return {out.data(), used};
}

void put(const fs::path &path, const std::string &bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// An archive of one member of `size` zeros, written as it is made.
void put_zeros(const fs::path &path, const std::string &format, const std::string &filter, const std::string &member,
               std::size_t size)
{
    archive *a = archive_write_new();
    check(a, format == "tar" ? archive_write_set_format_ustar(a) : archive_write_set_format_raw(a), format);
    check(a, filter == "xz" ? archive_write_add_filter_xz(a) : archive_write_add_filter_gzip(a), filter);
    // xz's decoder holds its dictionary, as large as the level chose (8 MiB
    // at the default level 6): level 1 needs 1 MiB.
    if (filter == "xz")
        check(a, archive_write_set_options(a, "xz:compression-level=1"), "xz level");
    check(a, archive_write_open_filename(a, path.c_str()), path.string());
    archive_entry *e = archive_entry_new();
    archive_entry_set_pathname(e, member.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(size));
    check(a, archive_write_header(a, e), member);
    const std::string zeros(std::size_t{1} << 16, '\0');
    for (std::size_t done = 0; done < size; done += zeros.size())
        if (archive_write_data(a, zeros.data(), zeros.size()) != static_cast<la_ssize_t>(zeros.size()))
            check(a, ARCHIVE_FATAL, member);
    archive_entry_free(e);
    check(a, archive_write_close(a), "close");
    archive_write_free(a);
}

struct Compression {
    const char *filter;
    const char *suffix;
};
constexpr Compression compressions[] = {{"gzip", "gz"}, {"xz", "xz"}, {"zstd", "zst"}, {"bzip2", "bz2"}};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_bundles OUT BUNDLE BUNDLE_CUT\n");
        return 2;
    }
    try {
        const fs::path out = argv[1];
        const fs::path bundle = argv[2];
        const fs::path bundle_cut = argv[3];
        fs::remove_all(out);
        fs::create_directories(out);
        const std::string switch_7 = slurp(bundle / "switch-7/show-tech.txt");
        const std::string switch_8 = slurp(bundle / "switch-8/show-tech.txt");
        const std::string edge_3 = slurp(bundle / "edge-3.json");
        const std::vector<Member> fleet = {
            {"switch-7/", "", Member::directory},
            {"switch-7/show-tech.txt", switch_7},
            {"switch-8/show-tech.txt", switch_8},
            {"edge-3.json", edge_3},
            {"notes/empty.txt", ""},
        };
        put(out / "fleet.tar", packed(fleet, "tar", ""));
        put(out / "fleet.zip", packed(fleet, "zip", ""));
        for (const Compression &c : compressions) {
            put(out / (std::string("fleet.tar.") + c.suffix), packed(fleet, "tar", c.filter));
            put(out / (std::string("capture.txt.") + c.suffix), packed({{"capture.txt", switch_8}}, "raw", c.filter));
        }
        put(out / "nested.tar",
            packed({{"site-a.tar.gz", packed(fleet, "tar", "gzip")}, {"edge-3.json", edge_3}}, "tar", ""));
        put(out / "with_text.tar",
            packed({{"notes/readme.txt", "switch# show clock\n12:00:01 UTC\n"},
                    {"latest", "edge-3.json", Member::link},
                    {"core.bin", std::string("\x40\x03\x00\x05", 4) + std::string(326, '\x01')},
                    {"edge-3.json", edge_3}},
                   "tar", ""));

        // libarchive decompresses 64 KiB ahead of what it gives: the first
        // member's capture is followed by more of the session, so that it
        // ends farther than that before the cut.
        std::string session = slurp(bundle_cut / "switch-7/show-tech.txt") + "switch-7# show running-config\n";
        for (int port = 1; session.size() < (std::size_t{100} << 10); ++port)
            session += "interface ethernet1/" + std::to_string(port) + "\n description uplink\n";
        const std::string stored =
            packed({{"switch-7/show-tech.txt", session},
                    {"switch-8/entries.jsonl", slurp(bundle_cut / "switch-8/entries.jsonl")}},
                   "tar", "gzip", "gzip:compression-level=0");
        const std::size_t cut = stored.find("CUT-HERE");
        if (cut == std::string::npos)
            throw std::runtime_error("CUT-HERE is not in the stored bundle");
        put(out / "cut.tar.gz", stored.substr(0, cut));

        std::string bad = packed({{"switch-7/show-tech.txt", switch_7}}, "tar", "");
        bad.resize(bad.size() - 1024); // without the end of the archive
        bad += std::string(257, ' ') + "ustar" + std::string(250, ' ');
        bad += packed({{"edge-3.json", edge_3}}, "tar", "");
        put(out / "bad_header.tar", bad);

        // 100 MiB of zeros, far more than the viewer's memory may hold.
        put_zeros(out / "zeros.bin.gz", "raw", "gzip", "zeros.bin", std::size_t{100} << 20);
        put_zeros(out / "zeros.tar.xz", "tar", "xz", "switch-9/zeros.bin", std::size_t{100} << 20);

        // Archives nine deep: one more than is opened.
        std::string deep = switch_8;
        for (int i = 0; i < 9; ++i)
            deep = packed({{"d.tar", deep}}, "tar", "");
        put(out / "deep.tar", deep);
        fs::create_directories(out / "empty_dir");

        const fs::path tree = out / "tree";
        put(tree / "a/deep/show-tech.txt", switch_7);
        put(tree / "a.json", edge_3);
        put(tree / "b.txt.gz", packed({{"b.txt", switch_8}}, "raw", "gzip"));
        put(tree / ".hidden", "not read");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_bundles: %s\n", e.what());
        return 1;
    }
    return 0;
}

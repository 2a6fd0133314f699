/*
 * Tests the picture encoder and its file writer from outside. EncodeBmp's bytes are read back with
 * the little-endian helpers and compared against hand-computed sizes, header fields and pixel
 * order. WriteBmpFile is then run against real paths in scratch directories, to show it writes the
 * whole file or leaves the target as it was. The failures come from an injected write failure, a
 * tiny tmpfs where mounting is allowed, device nodes, directories and a dangling link, and
 * TemporaryName is checked for the name of the file written beside the target.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <iterator>
#include <string>
#include <vector>

#include "../temp_path.h"
#include "common/bmp_file.h"
#include "common/file_replace.h"

namespace {

using namespace talvex::render;

// Reads four bytes little-endian. The top byte is widened to uint32_t before its shift, because a
// byte of 0x80 or more shifted by 24 as an int would overflow.
uint32_t Read32(const std::vector<uint8_t>& file, size_t at) {
    return file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) | (static_cast<uint32_t>(file[at + 3]) << 24);
}
uint32_t Read16(const std::vector<uint8_t>& file, size_t at) { return file[at] | (file[at + 1] << 8); }

bool Exists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f != nullptr) std::fclose(f);
    return f != nullptr;
}

TEST(BmpFile, SizesAndPadding) {
    // Each row holds three bytes per pixel, rounded up to a multiple of four. The file is 54
    // header bytes plus the rows plus two zero bytes, which bring the total to a multiple of four.
    // For example, 641 wide gives 1923 rounded up to 1924, and 54 + 480 × 1924 + 2 = 923576.
    const struct {
        int32_t width, height;
        size_t rowBytes, fileBytes;
    } cases[] = {{320, 240, 960, 230456}, {641, 480, 1924, 54 + 480 * 1924 + 2}, {1, 1, 4, 60}, {3, 3, 12, 92}};
    for (const auto& c : cases) {
        // White pixels encode as 0xFF bytes, so padding that is not zero cannot pass for pixel
        // data.
        std::vector<uint32_t> pixels(static_cast<size_t>(c.width * c.height), 0x00FFFFFF);
        const std::vector<uint8_t> file = EncodeBmp(c.width, c.height, pixels.data(), c.width);
        ASSERT_EQ(file.size(), c.fileBytes) << c.width << " x " << c.height;
        EXPECT_EQ(Read32(file, 2), c.fileBytes);
        EXPECT_EQ(file.size() % 4, 0u);
        // Padding bytes after the first row's pixels, and after the last row, are zero.
        for (size_t i = 54 + 3 * static_cast<size_t>(c.width); i < 54 + c.rowBytes; ++i) EXPECT_EQ(file[i], 0) << i;
        // The tail after the last row; for 320 × 240 these are bytes 230454 and 230455.
        for (size_t i = 54 + c.rowBytes * static_cast<size_t>(c.height); i < file.size(); ++i) EXPECT_EQ(file[i], 0);
    }
}

TEST(BmpFile, HeaderFields) {
    std::vector<uint32_t> pixels(320 * 240, 0);
    const std::vector<uint8_t> file = EncodeBmp(320, 240, pixels.data(), 320);
    // The signature is read as one little-endian 16-bit value.
    EXPECT_EQ(Read16(file, 0), 0x4D42u);
    // The fields of the 40-byte info header at their standard offsets. wide selects a four-byte
    // read; only the plane count at 26 and the bit depth at 28 are two bytes.
    const struct {
        size_t offset;
        uint32_t value;
        bool wide;
    } fields[] = {{2, 230456, true}, {6, 0, true},    {10, 54, true},   {14, 40, true},   {18, 320, true},
                  {22, 240, true},   {26, 1, false},  {28, 24, false},  {30, 0, true},    {34, 0, true},
                  {38, 2834, true},  {42, 2834, true}, {46, 0, true},   {50, 0, true}};
    for (const auto& f : fields)
        EXPECT_EQ(f.wide ? Read32(file, f.offset) : Read16(file, f.offset), f.value) << "offset " << f.offset;
}

TEST(BmpFile, PixelsBottomRowFirstInBlueGreenRed) {
    const uint32_t pixels[2 * 2] = {0x00112233, 0xFF445566, 0x00778899, 0x00AABBCC};  // top row, then bottom
    const std::vector<uint8_t> file = EncodeBmp(2, 2, pixels, 2);
    // Two pixels take 6 bytes per row, padded to 8, so the two rows are the 16 bytes from offset
    // 54.
    const std::vector<uint8_t> rows(file.begin() + 54, file.begin() + 54 + 16);
    // Traced: the bottom row comes first, and 0x00778899 is stored as 99 88 77, blue first. The
    // top byte of 0xFF445566 is dropped, leaving 66 55 44.
    const std::vector<uint8_t> expected = {0x99, 0x88, 0x77, 0xCC, 0xBB, 0xAA, 0, 0,
                                           0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0, 0};
    EXPECT_EQ(rows, expected);
}

TEST(BmpFile, WritesTheFileOrNothing) {
    const uint32_t pixels[4] = {1, 2, 3, 4};
    const std::string path = UniqueTempPath("bmp_test.bmp");
    ASSERT_EQ(WriteBmpFile(path.c_str(), 2, 2, pixels, 2), 0);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, EncodeBmp(2, 2, pixels, 2));
    std::remove(path.c_str());

    // A null path is refused as an invalid call. A path in a missing folder fails and must not
    // create the file.
    EXPECT_EQ(WriteBmpFile(nullptr, 2, 2, pixels, 2), talvex::kInvalidCall);
    const std::string unwritable = ::testing::TempDir() + "no-such-folder/chart.bmp";
    EXPECT_NE(WriteBmpFile(unwritable.c_str(), 2, 2, pixels, 2), 0);
    EXPECT_FALSE(Exists(unwritable));
}


std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Put(const std::string& path, const std::string& contents) { std::ofstream(path, std::ios::binary) << contents; }

// Entries of a directory whose names start with prefix.
int CountStartingWith(const std::string& directory, const std::string& prefix) {
    int n = 0;
    // rfind(prefix, 0) == 0 tests for a prefix, so an empty prefix counts every entry, including .
    // and .. itself; a directory that cannot be opened counts 0.
    if (DIR* d = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(d)) n += std::string(entry->d_name).rfind(prefix, 0) == 0;
        closedir(d);
    }
    return n;
}

// A directory of its own under the test temporary directory.
struct ScratchDirectory {
    ScratchDirectory() : path(UniqueTempPath("dir")) { mkdir(path.c_str(), 0755); }
    // Deletes the whole tree, so files, links and nodes a test leaves go with it.
    ~ScratchDirectory() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

TEST(BmpFile, FailedWriteLeavesTheOldPictureAndNoTemporary) {
    const ScratchDirectory dir;
    const std::string path = dir.path + "/chart.bmp";
    Put(path, "the old picture");
    const uint32_t pixels[4] = {1, 2, 3, 4};
    // Makes the next picture write fail, so the cleanup after a failed replace runs without
    // needing a full disk.
    FailNextPictureWrites(1);
    EXPECT_EQ(WriteBmpFile(path.c_str(), 2, 2, pixels, 2), talvex::kCannotWriteFile);
    EXPECT_EQ(Contents(path), "the old picture");
    // The temporary's name starts with the target's name, as TemporaryName below shows, so one
    // matching entry means only chart.bmp remains.
    EXPECT_EQ(CountStartingWith(dir.path, "chart.bmp"), 1) << "no temporary remains";
    // The mode is changed before the successful write, so that the check below can show the
    // replaced file keeps it.
    chmod(path.c_str(), 0640);
    ASSERT_EQ(WriteBmpFile(path.c_str(), 2, 2, pixels, 2), 0);
    const std::vector<uint8_t> file = EncodeBmp(2, 2, pixels, 2);
    EXPECT_EQ(Contents(path), std::string(file.begin(), file.end())) << "replaced whole";
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "the replaced picture keeps its mode";
    EXPECT_EQ(CountStartingWith(dir.path, "chart.bmp"), 1);
}

// A name at the file system's limit (255 bytes) is written: the temporary
// file beside it takes a shortened name.
TEST(BmpFile, ANameAtTheLimitIsWritten) {
    const ScratchDirectory dir;
    // 251 letters plus ".bmp" make 255 bytes, so a temporary that kept the whole name and added a
    // suffix would pass the limit.
    const std::string name = std::string(251, 'n') + ".bmp";
    const std::string path = dir.path + "/" + name;
    const uint32_t pixels[4] = {1, 2, 3, 4};
    ASSERT_EQ(WriteBmpFile(path.c_str(), 2, 2, pixels, 2), 0);
    const std::vector<uint8_t> file = EncodeBmp(2, 2, pixels, 2);
    EXPECT_EQ(Contents(path), std::string(file.begin(), file.end()));
    EXPECT_EQ(CountStartingWith(dir.path, "nnn"), 1) << "no temporary remains";
}

// The file beside a target keeps at most 200 bytes of the target's name,
// cut at a whole UTF-8 character, and the folder as given.
TEST(BmpFile, TheFileBesideKeepsWholeCharactersOfTheName) {
    // 83 three-byte characters are 249 bytes. Cut at 200 bytes, 66 whole characters (198 bytes)
    // fit. With a leading "n", 1 + 198 = 199 bytes leaves no room for a 67th character.
    const std::string han = "\xE6\xBC\xA2";  // three bytes
    std::string hans;
    for (int i = 0; i < 83; ++i) hans += han;
    const struct {
        std::string name, kept;
    } cases[] = {
        {"chart.bmp", "chart.bmp"},
        {std::string(251, 'n') + ".bmp", std::string(200, 'n')},
        {hans + ".bmp", hans.substr(0, 66 * 3)},
        {"n" + hans + ".bmp", "n" + hans.substr(0, 66 * 3)},
    };
    for (const auto& c : cases) {
        // The number passed appears between the kept name and the rest, the name ends in ".tmp",
        // and the folder stays as given.
        const std::string temporary = talvex::render::TemporaryName("some/dir/" + c.name, 7);
        const std::string start = "some/dir/" + c.kept + ".7.";
        EXPECT_EQ(temporary.compare(0, start.size(), start), 0) << temporary;
        EXPECT_EQ(temporary.substr(temporary.size() - 4), ".tmp") << temporary;
    }
}

// A disk that fills up during the write: a tiny tmpfs where the test may
// mount one (as root), else skipped (the injected failure above covers it).
TEST(BmpFile, FullDiskLeavesTheOldPicture) {
    const ScratchDirectory dir;
    // 200 × 200 pixels make 600-byte rows, so the file is 54 + 120000 + 2 = 120056 bytes, more
    // than the 64k tmpfs holds.
    if (mount("tmpfs", dir.path.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string path = dir.path + "/chart.bmp";
    Put(path, "the old picture");
    const std::vector<uint32_t> pixels(200 * 200, 0x123456);
    const HResult result = WriteBmpFile(path.c_str(), 200, 200, pixels.data(), 200);
    // Result, contents and entries are taken before unmounting, because once the tmpfs is detached
    // the path shows the empty directory beneath it.
    const std::string contents = Contents(path);
    const int entries = CountStartingWith(dir.path, "chart.bmp");
    umount2(dir.path.c_str(), MNT_DETACH);
    EXPECT_EQ(result, talvex::kCannotWriteFile);
    EXPECT_EQ(contents, "the old picture");
    EXPECT_EQ(entries, 1) << "no temporary remains";
}

bool IsCharacterDevice(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

TEST(BmpFile, DevicesAndDirectoriesAreRefusedUntouched) {
    const uint32_t pixels[4] = {1, 2, 3, 4};
    // /dev/null is refused before any write, and it must remain a character device rather than
    // become a regular file.
    EXPECT_EQ(WriteBmpFile("/dev/null", 2, 2, pixels, 2), talvex::kNotAFile);
    EXPECT_TRUE(IsCharacterDevice("/dev/null"));

    const ScratchDirectory dir;
    EXPECT_EQ(WriteBmpFile(dir.path.c_str(), 2, 2, pixels, 2), talvex::kNotAFile);
    struct stat status {};
    ASSERT_EQ(stat(dir.path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // An empty prefix counts every entry, so 2 means nothing was created inside the refused
    // directory.
    EXPECT_EQ(CountStartingWith(dir.path, ""), 2) << "only . and ..";

    // A link to nothing stays a link.
    const std::string dangling = dir.path + "/dangling.bmp";
    ASSERT_EQ(symlink((dir.path + "/nowhere/picture.bmp").c_str(), dangling.c_str()), 0);
    // Only a negative result is required. The link itself must stay a link, not be replaced by a
    // written file.
    EXPECT_LT(WriteBmpFile(dangling.c_str(), 2, 2, pixels, 2), 0);
    ASSERT_EQ(lstat(dangling.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(std::remove(dangling.c_str()), 0);

    // A device that fails every write, as /dev/full does; a copy of its node,
    // so that nothing of the system's is at stake.
    const std::string full = dir.path + "/full";
    // Making a device node needs privilege; without it the rest of the test is skipped.
    if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "cannot make a device node here";
    EXPECT_EQ(WriteBmpFile(full.c_str(), 2, 2, pixels, 2), talvex::kNotAFile);
    EXPECT_TRUE(IsCharacterDevice(full)) << "the node is still there";
    // The node is the only matching entry, so no temporary was left beside it.
    EXPECT_EQ(CountStartingWith(dir.path, "full"), 1);
}

}  // namespace

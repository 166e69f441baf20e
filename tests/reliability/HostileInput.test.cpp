// The real program given hostile pictures on its command line: it refuses them with a message
// that names what is wrong and goes on (or ends when told to), never freezing or aborting.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "HeadlessWorld.hpp"
#include "ProgramRunner.hpp"

namespace tessaro::test {
namespace {

// Appends one PNG chunk: length, type, data and checksum, both numbers with the high byte first,
// so a length of 13 becomes 0, 0, 0, 13. The length counts the data alone, while the checksum
// covers type and data. The type must have four characters.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    const auto n = static_cast<std::uint32_t>(data.size());
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(n >> s));
    std::string body = std::string(type, 4) + data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    out += body;
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(crc >> s));
}

// About a megabyte that declares a 16384 x 16384 RGBA picture.
std::string HugeDeclaredPng() {
    std::string out = "\x89PNG\r\n\x1a\n";
    // The explicit length keeps the zero bytes, at which a plain C string would end. Each side is
    // hex 4000, or 16384, followed by 8 bits a channel and colour type 6, RGBA.
    const std::string ihdr("\0\0\x40\0\0\0\x40\0\x08\x06\0\0\0", 13);
    PutChunk(out, "IHDR", ihdr);
    // These 64 rows' worth of zeros are 4 MiB, against the 1 GiB of pixels that the header
    // declares.
    std::vector<Bytef> raw(size_t{16384} * 4 * 64, 0);
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, raw.data(), static_cast<uLong>(raw.size()));
    // The buffer had the worst-case size; compress has put the real one into size, and the unused
    // tail must not enter the chunk.
    packed.resize(size);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", "");
    return out;
}

class HostileInput : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
    e2e::RunResult Run(std::vector<std::string> extra) {
        // The frame limit lets a game that goes on after a refusal end by itself.
        std::vector<std::string> args{"--windowed", "640x360",  "--fixed-step", "0.016",     "--frames",
                                      "90",         "--no-ads", "--data-dir",   Path("data")};
        args.insert(args.end(), extra.begin(), extra.end());
        return e2e::RunProgram(TESSARO_PROGRAM, args, dir_.path(), std::chrono::seconds(60));
    }
    TempDir dir_;
};

TEST_F(HostileInput, PicturesThatCannotBeOpenedAreRefusedAndTheGameGoesOn) {
    // Opening a pipe for reading normally waits for a writer, and none comes here, so a game that
    // simply opened it would hang.
    ASSERT_EQ(mkfifo(Path("pipe.png").c_str(), 0600), 0);
    std::ofstream(Path("huge.png"), std::ios::binary) << HugeDeclaredPng();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--image", Path("pipe.png")}, Path("pipe.png") + " is a named pipe (FIFO), not a file"},
        {{"--catalogue", Path("pipe.png"), "--scene", "4"},
         Path("pipe.png") + " is a named pipe (FIFO), not a file"},
        {{"--catalogue", dir_.path(), "--scene", "4"}, dir_.path() + " is a folder, not a file"},
        {{"--image", Path("huge.png")},
         "The picture is 16384 x 16384 pixels (268.4 megapixels); pictures over 150.0 megapixels are "
         "refused"},
    };
    for (const Case& c : cases) {
        // The second argument is the path in each case, so a failure shows which input caused it.
        SCOPED_TRACE(c.args[1]);
        const e2e::RunResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("9223372036854775807"), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace tessaro::test

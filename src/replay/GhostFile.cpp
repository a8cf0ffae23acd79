/*
 * Turns a run into a checksummed byte string and back, and keeps that string on disk. Saving goes
 * through encode, writeDurably to a temporary file, rename, then flushFolder; loading reads a
 * bounded number of bytes and hands them to decode. Writer and Reader spell out the byte order, so
 * files do not depend on the machine's own. encode and decode must agree field by field, and a
 * change to the layout needs a new kVersion as well as new size constants. Failures come back as a
 * message in error, which load and save log.
 */
#include "replay/GhostFile.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "platform/engine/Log.h"

namespace {

constexpr char kMagic[4] = {'P', 'K', 'G', 'H'};
// Magic 4, version 2, wheel count 2, then level, car, seconds, step and pose count at 4 each: 28
// bytes. It must match what encode writes, because decode finds the poses by it.
constexpr std::size_t kHeaderBytes = 28;
// Three floats, four 16-bit rotation parts and 6 bytes a wheel: 12 + 8 + 24 = 44.
constexpr std::size_t kPoseBytes = 12 + 8 + CarPose::kWheels * 6;
constexpr std::size_t kCrcBytes = 4;

// The common reflected CRC-32, one table lookup a byte. The table is built on the first call, and
// the inverted start value makes leading zero bytes count too.
std::uint32_t crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class Writer {
public:
    std::string out;
    void u16(std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
};

// Mirrors Writer and steps at_ past each value. It does no bounds check, so a caller must know the
// bytes are there before it reads; decode tests the length first.
class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}
    std::uint16_t u16() {
        const auto* p = reinterpret_cast<const unsigned char*>(in_.data() + at_);
        at_ += 2;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t u32() {
        const auto* p = reinterpret_cast<const unsigned char*>(in_.data() + at_);
        at_ += 4;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32() {
        const std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    std::string_view in_;
    std::size_t at_ = 0;
};

// NaN and infinities become 0. The limit keeps the product inside 16 bits: steer at 327 degrees
// times 100 gives 32700, below 32767.
std::int16_t quantise(float v, float scale, float limit) {
    const float clamped = std::fmax(-limit, std::fmin(limit, std::isfinite(v) ? v : 0.0f));
    return static_cast<std::int16_t>(std::lround(clamped * scale));
}

// The spin wrapped into [0, 360) degrees, as a fraction of a turn over 65536.
std::uint16_t spinBits(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    float turn = std::fmod(degrees, 360.0f) / 360.0f;
    // fmod keeps the sign, so -90 degrees gives -0.25, which becomes 0.75 and is stored as 49152.
    if (turn < 0.0f) turn += 1.0f;
    // A turn just under 1 can round to 65536; the mask wraps that to 0, the same angle.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(std::lround(turn * 65536.0f)) & 0xFFFFu);
}

// A course fits well within this; anything beyond is a damaged file, not a place.
constexpr float kFarthest = 1.0e5f;

bool finitePoint(const pk::Vec3& p) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(p[i]) || std::fabs(p[i]) > kFarthest) return false;
    return true;
}

std::string systemError() { return std::error_code(errno, std::generic_category()).message(); }

// Every byte of `bytes` on the disk under `path` before it returns true.
bool writeDurably(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        error = "cannot create " + path.string() + ": " + systemError();
        return false;
    }
    std::size_t done = 0;
    // write may take only part of the bytes, so the loop goes on from done; a call interrupted by
    // a signal is tried again.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The message is built before close, which may change errno.
            error = "cannot write " + path.string() + ": " + systemError();
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Without this the rename could reach the disk before the data, leaving a short file under the
    // final name after a power cut.
    if (::fsync(fd) != 0) {
        error = "cannot flush " + path.string() + ": " + systemError();
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = "cannot close " + path.string() + ": " + systemError();
        return false;
    }
    return true;
}

// The rename itself is on the disk once the folder is flushed; a folder that cannot be
// opened for that (some file systems) still has the rename, only less surely after a power cut.
void flushFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string GhostFile::encode(const Run& run) {
    Writer w;
    w.out.reserve(kHeaderBytes + run.poses.size() * kPoseBytes + kCrcBytes);
    w.out.append(kMagic, sizeof kMagic);
    w.u16(kVersion);
    w.u16(CarPose::kWheels);
    w.i32(run.level);
    w.i32(run.car);
    w.f32(run.seconds);
    w.f32(kStepSeconds);
    w.u32(static_cast<std::uint32_t>(run.poses.size()));
    for (const CarPose& p : run.poses) {
        for (int i = 0; i < 3; ++i) w.f32(p.position[i]);
        const pk::Quat q = glm::normalize(p.rotation);
        for (float c : {q.x, q.y, q.z, q.w}) w.i16(quantise(c, 32767.0f, 1.0f));
        for (const CarPose::Wheel& wheel : p.wheels) {
            w.i16(quantise(wheel.steerDegrees, 100.0f, 327.0f));
            w.u16(spinBits(wheel.spinDegrees));
            w.i16(quantise(wheel.travel, 1000.0f, 32.0f));
        }
    }
    w.u32(crc32(w.out));
    return std::move(w.out);
}

std::optional<GhostFile::Run> GhostFile::decode(std::string_view bytes, std::string& error) {
    // Enough for the header and checksum, so the fixed reads below stay inside the bytes.
    if (bytes.size() < kHeaderBytes + kCrcBytes) {
        error = "too short (" + std::to_string(bytes.size()) + " bytes)";
        return std::nullopt;
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a ghost file";
        return std::nullopt;
    }
    Reader r(bytes.substr(sizeof kMagic));
    const std::uint16_t version = r.u16();
    if (version != kVersion) {
        error = "version " + std::to_string(version) + ", this game reads version " + std::to_string(kVersion);
        return std::nullopt;
    }
    const std::uint16_t wheels = r.u16();
    if (wheels != CarPose::kWheels) {
        error = std::to_string(wheels) + " wheels a pose";
        return std::nullopt;
    }
    Run run;
    run.level = r.i32();
    run.car = r.i32();
    run.seconds = r.f32();
    const float step = r.f32();
    const std::uint32_t count = r.u32();
    // Bounded before the count is used for a size, so a damaged header cannot ask for a huge
    // allocation.
    if (count > kMaxPoses) {
        error = std::to_string(count) + " poses, more than " + std::to_string(kMaxPoses);
        return std::nullopt;
    }
    // With 100 poses: 28 + 4400 + 4 = 4432 bytes. The match must be exact, so a cut or padded file
    // is refused.
    const std::size_t expected = kHeaderBytes + static_cast<std::size_t>(count) * kPoseBytes + kCrcBytes;
    if (bytes.size() != expected) {
        error = std::to_string(bytes.size()) + " bytes for " + std::to_string(count) + " poses (" +
                std::to_string(expected) + " expected)";
        return std::nullopt;
    }
    const std::string_view body = bytes.substr(0, expected - kCrcBytes);
    if (Reader(bytes.substr(body.size())).u32() != crc32(body)) {
        error = "its checksum does not match";
        return std::nullopt;
    }
    // A matching checksum only shows the bytes are as written; the values themselves are tested
    // from here on.
    if (run.level < 0 || run.car < 0 || count == 0) {
        error = "level " + std::to_string(run.level) + ", car " + std::to_string(run.car) + ", " +
                std::to_string(count) + " poses";
        return std::nullopt;
    }
    if (!std::isfinite(run.seconds) || run.seconds <= 0.0f || run.seconds > kMaxPoses * kStepSeconds) {
        error = "a time of " + std::to_string(run.seconds) + " s";
        return std::nullopt;
    }
    // Exact comparison works because encode stores the bits of this same constant.
    if (step != kStepSeconds) {
        error = "a step of " + std::to_string(step) + " s";
        return std::nullopt;
    }
    Reader p(bytes.substr(kHeaderBytes, static_cast<std::size_t>(count) * kPoseBytes));
    run.poses.resize(count);
    for (CarPose& pose : run.poses) {
        for (int i = 0; i < 3; ++i) pose.position[i] = p.f32();
        float c[4];
        for (float& v : c) v = static_cast<float>(p.i16()) / 32767.0f;
        const pk::Quat q(c[3], c[0], c[1], c[2]);
        const float length = glm::length(q);
        // Rounding leaves a stored unit rotation with a length near 1; one below 0.5 has no usable
        // direction, and all zeros would divide by zero.
        pose.rotation = length > 0.5f ? q / length : pk::identityRotation();
        for (CarPose::Wheel& wheel : pose.wheels) {
            wheel.steerDegrees = static_cast<float>(p.i16()) / 100.0f;
            wheel.spinDegrees = static_cast<float>(p.u16()) * (360.0f / 65536.0f);
            wheel.travel = static_cast<float>(p.i16()) / 1000.0f;
        }
        if (!finitePoint(pose.position)) {
            error = "a pose out of any course";
            return std::nullopt;
        }
    }
    return run;
}

std::filesystem::path GhostFile::pathFor(const std::filesystem::path& dataFolder, int level) {
    return dataFolder / "ghosts" / ("level" + std::to_string(level) + ".ghost");
}

std::optional<GhostFile::Run> GhostFile::load(const std::filesystem::path& file) {
    std::error_code ec;
    // With ec given this does not throw, and a lookup that fails counts as no file.
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        pk::Log::error("The ghost file " + file.string() + " cannot be read; playing without it");
        return std::nullopt;
    }
    // Only as much as the largest run can take: a huge file is damaged, not read whole.
    constexpr std::size_t kLargest = kHeaderBytes + kMaxPoses * kPoseBytes + kCrcBytes;
    // One byte beyond the largest run, so that an oversized file still fails decode's length test
    // instead of being cut to a fitting size.
    std::string bytes(kLargest + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::string error;
    std::optional<Run> run = decode(bytes, error);
    if (!run) pk::Log::error("The ghost file " + file.string() + " is damaged (" + error + "); ignoring it");
    return run;
}

bool GhostFile::save(const std::filesystem::path& file, const Run& run) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The folder being there already is no error, so ec is tested rather than the returned bool.
    if (ec) {
        pk::Log::error("The ghost of level " + std::to_string(run.level) + " is not stored: cannot make " +
                       file.parent_path().string() + ": " + ec.message());
        return false;
    }
    // Beside the final file, so the rename stays within one file system and replaces the old run
    // in one step.
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    std::string error;
    if (!writeDurably(temporary, encode(run), error)) {
        std::filesystem::remove(temporary, ec);
        pk::Log::error("The ghost of level " + std::to_string(run.level) + " is not stored: " + error);
        return false;
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        // Kept first because remove overwrites ec.
        const std::string why = ec.message();
        std::filesystem::remove(temporary, ec);
        pk::Log::error("The ghost of level " + std::to_string(run.level) + " is not stored: cannot rename into " +
                       file.string() + ": " + why);
        return false;
    }
    // The new run is in place by now, so a failed flush does not turn the result false.
    flushFolder(file.parent_path());
    return true;
}

/*
 * Converts between WAVE files and mono float buffers. Reading loads the whole file, walks its
 * chunks while remembering the format and where the samples lie, and decodes only after the walk,
 * so the two chunks may come in either order. Writing builds the complete file in memory and puts
 * it out in one call. Numbers are assembled byte by byte, so the result doesn't depend on the
 * machine's byte order.
 */
#include "platform/audio/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace pk {

namespace {
// The top byte is widened before its shift because 0x80 or more, shifted by 24 as an int, would
// run into the sign bit.
std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
}
void put16(std::string& s, std::uint16_t v) {
    s += char(v & 0xff);
    s += char(v >> 8);
}
}  // namespace

std::optional<SampleBuffer> WaveFile::read(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return std::nullopt;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length test comes first so that both comparisons stay inside the bytes read.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "is not a WAVE file";
        return std::nullopt;
    }
    int channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = le32(&bytes[at + 4]);
        const unsigned char* body = &bytes[at + 8];
        const std::size_t room = bytes.size() - (at + 8);
        // Comparing with the room left keeps every later read of this chunk's body within the
        // file.
        if (size > room) {
            error = "is cut short";
            return std::nullopt;
        }
        // Sixteen bytes cover the last field read here, the bit depth at offset 14.
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            if (le16(body) != 1) {
                error = "is not plain PCM";
                return std::nullopt;
            }
            channels = le16(body + 2);
            rate = int(le32(body + 4));
            bits = le16(body + 14);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            data = body;
            dataSize = size;
        }
        // Chunks are padded to an even length: a body of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!data || channels < 1 || channels > 2 || bits != 16 || rate < 8000 || rate > 192000) {
        error = "has no 16-bit mono or stereo sound at a usable rate";
        return std::nullopt;
    }
    SampleBuffer sound;
    sound.rate = rate;
    // Whole frames only: 10 bytes of stereo make 2 frames, and the last 2 bytes are dropped.
    const std::size_t frames = dataSize / (2u * channels);
    sound.samples.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        // Averaging the channels, rather than adding them, keeps the result within -1..1.
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += float(std::int16_t(le16(data + 2 * (f * channels + c)))) / 32768.0f;
        sound.samples[f] = sum / float(channels);
    }
    return sound;
}

bool WaveFile::write(const std::string& path, const SampleBuffer& sound) {
    const auto dataBytes = std::uint32_t(sound.samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The 36 bytes are the form name (4), the format chunk (8 + 16) and the data chunk's header
    // (8).
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, std::uint32_t(sound.rate));
    // Bytes per second, then below it bytes per frame and bits per sample, all for one 16-bit
    // channel.
    put32(out, std::uint32_t(sound.rate) * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    // Clamping comes before scaling so that a sample of 1.5 becomes 32767 instead of wrapping to a
    // negative value.
    for (float s : sound.samples) put16(out, std::uint16_t(std::int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    return bool(file);
}

}  // namespace pk

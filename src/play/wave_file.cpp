/*
 * Turns the bytes of a WAVE file into samples with their format, and such samples back into file
 * bytes. The reader loads the whole file, then walks its chunks in order, keeping the format and
 * the samples and stepping over other chunks. It stops at the first fault and returns its
 * description, so the wave is complete only when the returned text is empty. The writer puts out
 * the layout the reader accepts, and both go through little-endian helpers that do no bounds
 * checks.
 */
#include "play/wave_file.h"

#include <cstdint>

#include "platform/files.h"

namespace quendo {

namespace {

std::uint32_t u32_at(const std::string& b, std::size_t at) {
    auto byte = [&](std::size_t i) {
        // Without the unsigned char step, a byte from 0x80 up would be sign-extended where char is
        // signed. The bytes 44 AC 00 00 give 0xAC44, or 44100.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i]));
    };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

int u16_at(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void put_u16(std::string& out, int v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::string read_pcm_wave(const std::string& path, pcm_wave& wave) {
    wave = pcm_wave{};
    std::string b;
    if (!files::read_all(path, b)) return "cannot be read";
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return "not a RIFF WAVE file";
    if (u32_at(b, 4) != b.size() - 8) return "the RIFF size is not the file's";
    bool format = false, data = false;
    for (std::size_t at = 12; at < b.size();) {
        if (b.size() - at < 8) return "a chunk header is cut off";
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = u32_at(b, at + 4);
        at += 8;
        // Compared with the bytes left, since at never exceeds the file size here and the
        // subtraction cannot wrap.
        if (size > b.size() - at) return "the chunk '" + id + "' runs past the end";
        if (id == "fmt ") {
            if (size < 16) return "the format chunk is too short";
            if (u16_at(b, at) != 1) return "not PCM samples";
            wave.channels = u16_at(b, at + 2);
            wave.sample_rate = static_cast<int>(u32_at(b, at + 4));
            wave.bits = u16_at(b, at + 14);
            const int block = wave.channels * wave.bits / 8;
            // 16-bit stereo at 44100 needs a block of 4 and a byte rate of 176400.
            if (wave.channels < 1 || (wave.bits != 8 && wave.bits != 16) || wave.sample_rate <= 0 ||
                u16_at(b, at + 12) != block ||
                u32_at(b, at + 8) != static_cast<std::uint32_t>(wave.sample_rate * block))
                return "an inconsistent format chunk";
            format = true;
        } else if (id == "data") {
            if (!format) return "samples before the format chunk";
            wave.samples = b.substr(at, size);
            data = true;
        }
        // An odd chunk is followed by a pad byte its size leaves out; if the last pad is absent,
        // at passes the end and the loop stops.
        at += size + (size & 1);
    }
    if (!format) return "no format chunk";
    if (!data || wave.samples.empty()) return "no samples";
    if (wave.samples.size() % static_cast<std::size_t>(wave.channels * wave.bits / 8) != 0)
        return "a sample is cut off";
    return "";
}

std::string pcm_wave_bytes(const pcm_wave& wave) {
    const int block = wave.channels * wave.bits / 8;
    const auto data = static_cast<std::uint32_t>(wave.samples.size());
    std::string out = "RIFF";
    // The 36 is 4 for WAVE, 24 for the format chunk and 8 for the data header; 5 sample bytes give
    // 42 in a 50-byte file.
    put_u32(out, 36 + data + (data & 1));
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);
    put_u16(out, wave.channels);
    put_u32(out, static_cast<std::uint32_t>(wave.sample_rate));
    put_u32(out, static_cast<std::uint32_t>(wave.sample_rate * block));
    put_u16(out, block);
    put_u16(out, wave.bits);
    out += "data";
    put_u32(out, data);
    out += wave.samples;
    if (data & 1) out.push_back('\0');
    return out;
}

}  // namespace quendo

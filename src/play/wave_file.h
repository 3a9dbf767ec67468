// WAVE files of plain PCM samples, as the voice clips, the piece click and the opening music
// are: reading one whole with its format checked, and writing samples back as a file.
#pragma once

#include <string>

namespace quendo {

struct pcm_wave {
    int channels = 0;
    int sample_rate = 0;
    int bits = 0;         // bits per sample: 8 or 16
    std::string samples;  // the bytes of the data chunk
};

// Reads a RIFF WAVE file of PCM samples. "" when it was read, else what is wrong with it
// (the file cannot be read, a chunk runs past the end, a compressed format, no samples).
std::string read_pcm_wave(const std::string& path, pcm_wave& wave);
// The bytes of a WAVE file holding the samples: the 44-byte header and the data.
std::string pcm_wave_bytes(const pcm_wave& wave);

}  // namespace quendo

// The body of a WAV file, which an OutputFile writes whole or not at all (output_file.h).
#include "files/wav.h"

#include <limits>

namespace files {

namespace {

void PutLittleEndian(std::FILE* file, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFFu), file);
}

}  // namespace

// A canonical RIFF/WAVE file: a 16-byte PCM format chunk and one data chunk, padded to an even
// length as RIFF requires.
std::string WavRecorder::WriteBody(std::FILE* file) const {
  constexpr std::uint32_t kHeaderBytes = 36;
  if (samples_.size() > std::numeric_limits<std::uint32_t>::max() - kHeaderBytes - 1) {
    return "the recording is too long for a WAV file";
  }
  const auto data_size = static_cast<std::uint32_t>(samples_.size());
  const std::uint32_t pad = data_size % 2;
  std::fputs("RIFF", file);
  PutLittleEndian(file, kHeaderBytes + data_size + pad, 4);
  std::fputs("WAVEfmt ", file);
  PutLittleEndian(file, 16, 4);           // format chunk size
  PutLittleEndian(file, 1, 2);            // PCM
  PutLittleEndian(file, 1, 2);            // mono
  PutLittleEndian(file, kSampleRate, 4);  // samples per second
  PutLittleEndian(file, kSampleRate, 4);  // bytes per second
  PutLittleEndian(file, 1, 2);            // bytes per sample frame
  PutLittleEndian(file, 8, 2);            // bits per sample
  std::fputs("data", file);
  PutLittleEndian(file, data_size, 4);
  std::fwrite(samples_.data(), 1, samples_.size(), file);
  if (pad != 0) std::fputc(0, file);
  return {};
}

}  // namespace files

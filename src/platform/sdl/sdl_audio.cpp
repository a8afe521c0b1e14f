#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

namespace zerath {

namespace {

constexpr int kSampleRate = 48000;
constexpr int kBufferSamples = 512;  // about 10 ms: a tick of the program

void fillAudio(void* generator, Uint8* stream, int bytes) {
  static_cast<ToneGenerator*>(generator)->fill(reinterpret_cast<float*>(stream),
                                               bytes / static_cast<int>(sizeof(float)));
}

}  // namespace

bool SdlAudio::open() {
  if (device_ != 0) return true;
  if (!subsystemStarted_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystemStarted_ = true;
  }
  // The generator must exist before the device can call it; its sample rate
  // is fixed because SDL converts whatever rate the device really has.
  tone_ = std::make_unique<ToneGenerator>(kSampleRate);
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = fillAudio;
  want.userdata = tone_.get();
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    close();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the callback to return
  device_ = 0;
  tone_.reset();
  if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystemStarted_ = false;
}

void SdlAudio::setTone(int hz) {
  if (tone_) tone_->setTone(hz);
}

}  // namespace zerath

#include "platform/tone_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/shared_library.h"

namespace velm {

namespace {

constexpr int kRate = 44100;
constexpr int kBufferSamples = 512;  // about 12 ms: a tone starts and stops that quickly
constexpr std::int16_t kAmplitude = 6000;

// Keeps standard error away from the terminal while it lives: sound libraries report the
// devices they cannot open there, which would land in the middle of the editor's screen.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

void NoLog(void*, int, SDL_LogPriority, const char*) {}

// Blocks, while it lives, the signals sent to the whole program on the calling thread, so
// that the threads the sound libraries start meanwhile inherit that and leave those signals
// to the main thread: the terminal monitor's stop and end handlers must not run while the
// main thread is still writing to the terminal, and a save holds them until it is done.
// (Faults such as SIGSEGV are the faulting thread's own and stay open.)
class SignalsLeftToTheMainThread {
 public:
  SignalsLeftToTheMainThread() {
    sigset_t held;
    sigemptyset(&held);
    for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                          SIGTSTP, SIGCONT, SIGWINCH, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF})
      sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &old_);
  }
  ~SignalsLeftToTheMainThread() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsLeftToTheMainThread(const SignalsLeftToTheMainThread&) = delete;
  SignalsLeftToTheMainThread& operator=(const SignalsLeftToTheMainThread&) = delete;

 private:
  sigset_t old_{};
};

// The few functions of SDL2 the tones use, from the library loaded at the first tone.
struct SdlAudio {
  decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction = nullptr;
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_TLSCleanup) TLSCleanup = nullptr;
};

// The sound library's functions, or nullptr when it cannot be loaded.
const SdlAudio* LoadSdl() {
  const auto& sdl = LoadFunctionsOnce<SdlAudio>(
      "libSDL2-2.0.so.0", [](const SharedLibrary& library, SdlAudio& f, std::string* error) {
        return library.Bind(f.LogSetOutputFunction, "SDL_LogSetOutputFunction", error) &&
               library.Bind(f.SetHint, "SDL_SetHint", error) &&
               library.Bind(f.InitSubSystem, "SDL_InitSubSystem", error) &&
               library.Bind(f.QuitSubSystem, "SDL_QuitSubSystem", error) &&
               library.Bind(f.OpenAudioDevice, "SDL_OpenAudioDevice", error) &&
               library.Bind(f.PauseAudioDevice, "SDL_PauseAudioDevice", error) &&
               library.Bind(f.CloseAudioDevice, "SDL_CloseAudioDevice", error) &&
               library.Bind(f.TLSCleanup, "SDL_TLSCleanup", error);
      });
  return sdl.ok ? &sdl.functions : nullptr;
}

bool OverSsh() {
  return std::getenv("SSH_CONNECTION") != nullptr || std::getenv("SSH_TTY") != nullptr;
}

}  // namespace

struct ToneOutput::Callback {
  static void Fill(void* user, Uint8* stream, int length) {
    auto& tones = *static_cast<ToneOutput*>(user);
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const int count = length / static_cast<int>(sizeof(std::int16_t));
    const int hz = tones.hz_.load(std::memory_order_relaxed);
    const int rate = tones.rate_.load(std::memory_order_relaxed);
    if (hz < kLowestHz || hz > kHighestHz || hz > rate / 2) {
      tones.phase_ = 0;  // the next tone starts at the beginning of its period
      std::memset(stream, 0, static_cast<std::size_t>(length));
      return;
    }
    const double step = static_cast<double>(hz) / rate;
    for (int i = 0; i < count; ++i) {
      samples[i] = tones.phase_ < 0.5 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
      tones.phase_ += step;
      if (tones.phase_ >= 1) tones.phase_ -= 1;
    }
  }
};

std::unique_ptr<ToneOutput> ToneOutput::Open() {
  if (OverSsh() && std::getenv("SDL_AUDIODRIVER") == nullptr) return nullptr;
  return std::unique_ptr<ToneOutput>(new ToneOutput);
}

bool ToneOutput::StartOpening() {
  if (opening_.exchange(true)) return false;
  // The opener, and the threads the sound library starts from it, are born with the
  // program's signals blocked.
  const SignalsLeftToTheMainThread held;
  opener_ = std::thread([this] {
    OpenDevice();
    open_done_.set_value();
  });
  return true;
}

void ToneOutput::OpenDevice() {
  const SdlAudio* loaded = LoadSdl();
  if (loaded == nullptr) return;
  const SdlAudio& sdl = *loaded;
  // SDL keeps per-thread state (its error text) for a thread it did not start until told to
  // free it; this thread ends here.
  struct FreeThreadState {
    const SdlAudio& sdl;
    ~FreeThreadState() { sdl.TLSCleanup(); }
  } free_thread_state{sdl};
  QuietStandardError quiet;
  sdl.LogSetOutputFunction(NoLog, nullptr);
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the terminal monitor keeps its own
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = Callback::Fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device =
      sdl.OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  rate_.store(have.freq);
  device_ = device;
  sdl.PauseAudioDevice(device, 0);
}

int ToneOutput::SampleRate() {
  StartOpening();
  if (opener_.joinable()) opener_.join();
  return rate_.load();
}

ToneOutput::~ToneOutput() {
  if (opener_.joinable()) opener_.join();
  if (device_ == 0) return;
  const SdlAudio& sdl = *LoadSdl();  // loaded, since a device is open
  QuietStandardError quiet;
  sdl.CloseAudioDevice(device_);
  sdl.QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace velm

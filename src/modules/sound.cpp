// The alert player: a Qt event loop on the alert thread that keeps one audio output open while
// sounds play. Each sound is decoded, brought to the output's rate and channels, and added to the
// mixer as a sink of its own, so sounds that arrive close together overlap. An output that has had
// nothing to play for 30 seconds is closed; the next sound opens the device that is the default
// then, so a device plugged in meanwhile is used.
#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QIODevice>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtMultimedia/QAudioBuffer>
#include <QtMultimedia/QAudioDecoder>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioFormat>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QMediaDevices>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/module.hpp"
#include "ui/sound_mix.hpp"
#include "ui/sound_module.hpp"

namespace modules::sound {

namespace {

using ui::sound::Bytes;
using ui::sound::Layout;
using ui::sound::Mixer;
using ui::sound::Pcm;

constexpr std::chrono::seconds kIdleWait{30};

void say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// The mixer as the audio output reads it: always as much as asked for, silence where nothing plays,
// in the output's own sample format.
class MixerDevice final : public QIODevice {
 public:
  MixerDevice(Mixer& mixer, QAudioFormat format) : mixer_(mixer), format_(std::move(format)) {}
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return std::numeric_limits<qint32>::max() + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 max) override {
    const int sample_bytes = format_.bytesPerSample();
    if (sample_bytes <= 0 || max <= 0) return 0;
    const auto frame_bytes = static_cast<qint64>(sample_bytes) * format_.channelCount();
    const auto count = static_cast<std::size_t>(max / frame_bytes) * static_cast<std::size_t>(format_.channelCount());
    mix_.resize(count);
    mixer_.read(mix_.data(), count);
    for (std::size_t i = 0; i < count; ++i) write_sample(data + i * static_cast<std::size_t>(sample_bytes), mix_[i]);
    return static_cast<qint64>(count) * sample_bytes;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  void write_sample(char* at, float v) const {
    switch (format_.sampleFormat()) {
      case QAudioFormat::UInt8: {
        const auto s = static_cast<unsigned char>(std::lround(v * 127.0f) + 128);
        std::memcpy(at, &s, 1);
        return;
      }
      case QAudioFormat::Int16: {
        const auto s = static_cast<std::int16_t>(std::lround(v * 32767.0f));
        std::memcpy(at, &s, 2);
        return;
      }
      case QAudioFormat::Int32: {
        const auto s = static_cast<std::int32_t>(std::llround(static_cast<double>(v) * 2147483647.0));
        std::memcpy(at, &s, 4);
        return;
      }
      default: std::memcpy(at, &v, 4); return;
    }
  }

  Mixer& mixer_;
  QAudioFormat format_;
  std::vector<float> mix_;
};

std::string audio_error_text(QAudio::Error e) {
  switch (e) {
    case QAudio::OpenError: return "the audio device could not be opened";
    case QAudio::IOError: return "the audio device could not be written";
    case QAudio::UnderrunError: return "the audio device ran out of samples";
    case QAudio::FatalError: return "the audio device failed";
    case QAudio::NoError: break;
  }
  return "no output device";
}

// MP3, Ogg and whatever else the media backend reads, as float samples at `out`'s layout when
// the backend converts, else in its own.
std::optional<Pcm> decode_with_backend(const Bytes& bytes, Layout out, std::string& error) {
  QAudioDecoder decoder;
  QAudioFormat wanted;
  wanted.setSampleRate(out.rate);
  wanted.setChannelCount(out.channels);
  wanted.setSampleFormat(QAudioFormat::Float);
  decoder.setAudioFormat(wanted);
  QBuffer source;
  source.setData(QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
  source.open(QIODevice::ReadOnly);
  decoder.setSourceDevice(&source);
  Pcm pcm;
  bool have_layout = false;
  std::optional<std::string> failed;
  QEventLoop wait;
  QObject::connect(&decoder, &QAudioDecoder::bufferReady, &wait, [&] {
    const QAudioBuffer buffer = decoder.read();
    const QAudioFormat f = buffer.format();
    if (!buffer.isValid() || f.bytesPerSample() <= 0) return;
    if (!have_layout) pcm.layout = {f.sampleRate(), f.channelCount()}, have_layout = true;
    const char* data = buffer.constData<char>();
    const qsizetype samples = buffer.byteCount() / f.bytesPerSample();
    for (qsizetype i = 0; i < samples; ++i) pcm.samples.push_back(f.normalizedSampleValue(data + i * f.bytesPerSample()));
  });
  QObject::connect(&decoder, &QAudioDecoder::finished, &wait, [&] { wait.quit(); });
  QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &wait, [&](QAudioDecoder::Error) {
    failed = decoder.errorString().toStdString();
    if (failed->empty()) failed = "the sound could not be decoded";
    wait.quit();
  });
  decoder.start();
  if (decoder.error() != QAudioDecoder::NoError) {
    error = decoder.errorString().toStdString();
    if (error.empty()) error = "the sound could not be decoded";
    return std::nullopt;
  }
  wait.exec();
  decoder.stop();
  if (failed) {
    error = *failed;
    return std::nullopt;
  }
  if (pcm.samples.empty()) {
    error = "the sound holds no audio";
    return std::nullopt;
  }
  return pcm;
}

// What the alert thread keeps between sounds: the open output (or none) and the sinks playing on
// it, in the mixer.
struct Player {
  Mixer mixer;
  std::unique_ptr<MixerDevice> device;
  std::unique_ptr<QAudioSink> output;
  Layout layout;
  QTimer idle;
  std::deque<std::pair<Bytes, float>> pending;
  bool handling = false;

  // Opens the system's default output; the reason in words when there is none or it refuses.
  std::optional<std::string> open_output() {
    const QAudioDevice speaker = QMediaDevices::defaultAudioOutput();
    if (speaker.isNull()) return "no output device";
    QAudioFormat format = speaker.preferredFormat();
    if (format.sampleRate() <= 0 || format.channelCount() <= 0) {
      format.setSampleRate(44'100);
      format.setChannelCount(2);
    }
    if (speaker.isFormatSupported([&] { QAudioFormat f = format; f.setSampleFormat(QAudioFormat::Float); return f; }()))
      format.setSampleFormat(QAudioFormat::Float);
    else if (format.sampleFormat() == QAudioFormat::Unknown)
      format.setSampleFormat(QAudioFormat::Int16);
    device = std::make_unique<MixerDevice>(mixer, format);
    device->open(QIODevice::ReadOnly);
    output = std::make_unique<QAudioSink>(speaker, format);
    output->start(device.get());
    if (output->error() != QAudio::NoError) {
      const std::string why = audio_error_text(output->error());
      close_output();
      return why;
    }
    layout = {format.sampleRate(), format.channelCount()};
    return std::nullopt;
  }

  void close_output() {
    if (output) output->stop();
    output.reset();
    device.reset();
  }

  // One message: the sound's bytes and its volume.
  void play_message(const Bytes& bytes, float volume) {
    mixer.drop_finished();
    if (!output) {
      if (auto why = open_output()) {
        say("alert sound skipped: no audio output (" + *why + ")");
        return;
      }
    }
    std::string error;
    const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto pcm = ui::sound::is_wav(view) ? ui::sound::decode_wav(view, error) : decode_with_backend(bytes, layout, error);
    if (!pcm) {
      say("alert sound skipped: " + error);
      return;
    }
    mixer.add(pcm->layout == layout ? std::move(pcm->samples) : ui::sound::convert_pcm(*pcm, layout), volume);
  }

  // Messages are taken one at a time: decoding may run the thread's loop, which can deliver the
  // next message before this one is done.
  void receive(Bytes bytes, float volume) {
    pending.emplace_back(std::move(bytes), volume);
    if (handling) return;
    handling = true;
    while (!pending.empty()) {
      auto [b, v] = std::move(pending.front());
      pending.pop_front();
      play_message(b, v);
    }
    handling = false;
    idle.start();
  }

  // The wait ended with no message: the output closes once nothing plays on it.
  void idle_ended() {
    if (mixer.drop_finished() == 0) close_output();
    else idle.start();
  }
};

// The alert thread's player, set while its loop runs.
std::atomic<Player*> g_player{nullptr};
std::atomic<QObject*> g_host{nullptr};

void serve(void (*ready)()) {
  if (!QCoreApplication::instance()) return;
  QEventLoop loop;
  QObject host;
  Player player;
  player.idle.setSingleShot(true);
  player.idle.setInterval(kIdleWait);
  QObject::connect(&player.idle, &QTimer::timeout, &host, [&player] { player.idle_ended(); });
  g_player.store(&player);
  g_host.store(&host);
  ready();
  loop.exec();
  g_host.store(nullptr);
  g_player.store(nullptr);
  player.mixer.clear();
  player.close_output();
}

void play(Bytes bytes, float volume) {
  QObject* host = g_host.load();
  if (!host || !bytes || bytes->empty()) return;
  QMetaObject::invokeMethod(
      host,
      [bytes = std::move(bytes), volume] {
        if (Player* p = g_player.load()) p->receive(bytes, volume);
      },
      Qt::QueuedConnection);
}

const Table table{sizeof(Table), &serve, &play};

}  // namespace

}  // namespace modules::sound

VASDEL_MODULE_ENTRY(sound, modules::sound::table)

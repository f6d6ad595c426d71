// The alert player: a Qt event loop on the alert thread, one media player per sound, fed from
// memory. The output device is looked up per sound, so a device plugged in later is used by
// the next one.
#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QMediaPlayer>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "ui/sound_module.hpp"
#include "core/module.hpp"

namespace modules::sound {

namespace {

using ui::sound::Bytes;

// The alert thread's object, set while its loop runs: the media players live on that thread.
std::atomic<QObject*> g_host{nullptr};

void say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

void play_on_thread(Bytes bytes, float volume) {
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    // Each skipped sound says so: the line is what tells a user with sound on why nothing played.
    say("alert sound skipped: no audio output (no output device)");
    return;
  }
  auto* media = new QMediaPlayer(g_host.load());
  auto* output = new QAudioOutput(device, media);
  output->setVolume(std::clamp(volume, 0.0f, 1.0f));
  media->setAudioOutput(output);
  auto* buffer = new QBuffer(media);
  buffer->setData(QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())));
  buffer->open(QIODevice::ReadOnly);
  QObject::connect(media, &QMediaPlayer::errorOccurred, media, [media](QMediaPlayer::Error, const QString& text) {
    say("alert sound skipped: " + text.toStdString());
    media->deleteLater();
  });
  QObject::connect(media, &QMediaPlayer::mediaStatusChanged, media, [media](QMediaPlayer::MediaStatus s) {
    if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia) media->deleteLater();
  });
  media->setSourceDevice(buffer);
  media->play();
}

void serve(void (*ready)()) {
  if (!QCoreApplication::instance()) return;
  QEventLoop loop;
  QObject host;
  g_host.store(&host);
  ready();
  loop.exec();
  g_host.store(nullptr);
}

void play(Bytes bytes, float volume) {
  QObject* host = g_host.load();
  if (!host || !bytes || bytes->empty()) return;
  QMetaObject::invokeMethod(host, [bytes = std::move(bytes), volume] { play_on_thread(bytes, volume); },
                            Qt::QueuedConnection);
}

const Table table{sizeof(Table), &serve, &play};

}  // namespace

}  // namespace modules::sound

VASDEL_MODULE_ENTRY(sound, modules::sound::table)

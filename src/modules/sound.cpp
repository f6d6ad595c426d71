// The alert player: a thread of its own with a Qt event loop, one media player per sound, fed
// from memory. The output device is looked up per sound, so a device plugged in later is used by
// the next one.
#include <pthread.h>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QMediaPlayer>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "modules/sound.hpp"
#include "core/module.hpp"

namespace modules::sound {

namespace {

using ui::sound::Bytes;

struct Player {
  std::mutex mutex;
  std::condition_variable ready_cv;
  QObject* host = nullptr;  // lives on the player thread
  bool started = false;
};

// Never destroyed: the player thread and the loader's thread are detached and may still call in
// while the process exits, after static destructors would have torn a plain static down.
Player& player() {
  static Player& p = *new Player;
  return p;
}

void say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

void play_on_thread(Bytes bytes, float volume) {
  Player& p = player();
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    // Each skipped sound says so: the line is what tells a user with sound on why nothing played.
    say("alert sound skipped: no audio output (no output device)");
    return;
  }
  auto* media = new QMediaPlayer(p.host);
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

void start_thread() {
  std::thread([] {
    pthread_setname_np(pthread_self(), "alert-sounds");
    QEventLoop loop;
    QObject host;
    {
      std::lock_guard lock(player().mutex);
      player().host = &host;
    }
    player().ready_cv.notify_all();
    loop.exec();
  }).detach();
}

void play(Bytes bytes, float volume) {
  if (!bytes || bytes->empty() || !QCoreApplication::instance()) return;
  Player& p = player();
  {
    std::unique_lock lock(p.mutex);
    if (!p.started) {
      p.started = true;
      start_thread();
    }
    p.ready_cv.wait(lock, [&p] { return p.host != nullptr; });
  }
  QMetaObject::invokeMethod(p.host, [bytes = std::move(bytes), volume] { play_on_thread(bytes, volume); },
                            Qt::QueuedConnection);
}

const Table table{sizeof(Table), &play};

}  // namespace

}  // namespace modules::sound

VASDEL_MODULE_ENTRY(sound, modules::sound::table)

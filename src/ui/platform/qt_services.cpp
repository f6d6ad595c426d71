/*
 * Supplies the clipboard, file choosers, opening of links and files, notifications and desktop
 * appearance by wrapping Qt and D-Bus calls in classes that qt_services hands out behind their
 * interfaces. Failures to open something travel two ways: as a failed result when known at once,
 * or through the open-failed listener when the launcher process ends badly later. Notifications
 * are sent without waiting, so a tag's service id arrives after show has returned, and the
 * notifier's map and set bridge that gap. Appearance and motion settings come from blocking portal
 * reads with short timeouts, and the answers are kept after the first asking.
 */
#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QMimeData>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusVariant>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPalette>
#include <QtWidgets/QFileDialog>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "core/log.hpp"

#include "ui/notification_text.hpp"
#include "ui/platform/qt_services.hpp"

namespace ui::platform {

namespace {

class QtClipboard final : public Clipboard {
 public:
  // Puts every form the item has into one QMimeData, so the pasting program picks the one it
  // understands. An image whose bytes Qt cannot decode is left out while the text and paths still
  // go through.
  void write(ClipboardItem item) override {
    auto* mime = new QMimeData();
    if (auto text = item.text()) mime->setText(QString::fromStdString(*text));
    if (const auto* image = item.image()) {
      QImage decoded;
      if (decoded.loadFromData(reinterpret_cast<const uchar*>(image->bytes.data()),
                               static_cast<int>(image->bytes.size())))
        mime->setImageData(decoded);
    }
    const auto paths = item.paths();
    if (!paths.empty()) {
      QList<QUrl> urls;
      for (const auto& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p.string())));
      mime->setUrls(urls);
    }
    // The clipboard takes ownership of the data here, which is why it is never deleted in this
    // class.
    QGuiApplication::clipboard()->setMimeData(mime);
  }
  // Collects entries in the order paths, image, text. Gives none rather than an empty item when
  // the clipboard holds nothing that could be read.
  std::optional<ClipboardItem> read() const override {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return std::nullopt;
    ClipboardItem item;
    if (mime->hasUrls()) {
      std::vector<std::filesystem::path> paths;
      // Addresses that are not local files are skipped; if that leaves no path, no paths entry is
      // added.
      for (const QUrl& u : mime->urls())
        if (u.isLocalFile()) paths.emplace_back(u.toLocalFile().toStdString());
      if (!paths.empty()) item.entries.emplace_back(std::move(paths));
    }
    if (mime->hasImage()) {
      const QImage image = qvariant_cast<QImage>(mime->imageData());
      // The image is encoded again as PNG in memory, whatever format it was offered in. The byte
      // count is passed along with the pointer because PNG data contains zero bytes.
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      if (!image.isNull() && image.save(&buffer, "PNG"))
        item.entries.emplace_back(ClipboardImage{"png", std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))});
    }
    if (mime->hasText()) item.entries.emplace_back(mime->text().toStdString());
    if (item.entries.empty()) return std::nullopt;
    return item;
  }
};

class QtPathPrompts final : public PathPrompts {
 public:
  // Returns as soon as the dialog is shown; the answer comes later from the event loop, with none
  // when the user cancels. The dialog deletes itself on closing, so nothing here keeps a pointer
  // to it.
  void prompt_for_paths(const PathPromptOptions& o, PathPromptAnswer answer) override {
    auto* dialog = new QFileDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Folder mode is used only when files are not wanted: a request for both gets the file
    // chooser.
    if (o.directories && !o.files) {
      dialog->setFileMode(QFileDialog::Directory);
      dialog->setOption(QFileDialog::ShowDirsOnly, true);
    } else {
      dialog->setFileMode(o.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (o.prompt) dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(*o.prompt));
    // The callback is moved into the handler because this function has returned by the time it
    // runs. The dialog is also the connection's context, so the handler goes away with it.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
      if (result != QDialog::Accepted) return answer(std::nullopt);
      std::vector<std::filesystem::path> paths;
      for (const QString& f : dialog->selectedFiles()) paths.emplace_back(f.toStdString());
      answer(std::move(paths));
    });
    dialog->open();
  }
};

// What the user is told when nothing on the computer takes an address.
std::string no_program_for(const QUrl& u) {
  return u.scheme().compare("mailto", Qt::CaseInsensitive) == 0
             ? "Could not open the address: no mail program is set up on this computer."
             : "Could not open the link: no web browser is set up on this computer.";
}

// The same for a file: a page wants a web browser; the words say where the file is, so that it can
// be opened by hand.
OpenFailure no_program_for(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of a non-ASCII name can be. "Report.HTML" gives ".html" and gets the browser message.
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (ext == ".html" || ext == ".htm")
    return {"Could not open the page: no web browser is set up on this computer. It is saved at", p};
  // The sentence stops at "at" because the path follows as the failure's second part.
  return {"Could not open " + p.filename().string() + ": no program on this computer opens it. It is at", p};
}

class QtOpener final : public Opener {
 public:
  core::Result<void> open_url(const std::string& url) override {
    auto openable = openable_url(url);
    if (!openable) return refused("Could not open the link: only web and mail addresses are opened.");
    // Strict mode makes a malformed address invalid instead of letting Qt repair it into a
    // different one.
    const QUrl u(QString::fromStdString(*openable), QUrl::StrictMode);
    if (!u.isValid() || u.scheme().isEmpty()) return refused("Could not open the link: it is not a valid address.");
    return hand_over(u, {no_program_for(u), std::nullopt});
  }
  core::Result<void> open_path(const std::filesystem::path& p) override {
    return hand_over(QUrl::fromLocalFile(QString::fromStdString(p.string())), no_program_for(p));
  }
  // Blocks the caller for up to two seconds on the file manager. An error reply or a timeout falls
  // through to opening the parent folder, just as a missing session bus does.
  core::Result<void> reveal_path(const std::filesystem::path& p) override {
    // The file managers' shared interface selects the file; without one, the folder opens.
    auto bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
      QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                         "org.freedesktop.FileManager1", "ShowItems");
      call << QStringList{QUrl::fromLocalFile(QString::fromStdString(p.string())).toString()} << QString();
      const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
      if (reply.type() == QDBusMessage::ReplyMessage) return {};
    }
    // A bare name has no parent to open, so the path itself is opened.
    return open_path(p.has_parent_path() ? p.parent_path() : p);
  }

 private:
  core::Result<void> refused(const std::string& message) const { return refused(OpenFailure{message, std::nullopt}); }
  // Tells the listener and also returns the failure, so a caller that ignores the result still
  // leaves the user informed.
  core::Result<void> refused(const OpenFailure& failure) const {
    report_open_failed(failure);
    return core::fail(failure.whole());
  }
  // To the desktop, `message` told when nothing there takes it. The desktop's launcher is started
  // and forgotten by the toolkit, so a desktop without a browser (or without a program for a file)
  // would take it and show nothing: it is run here and its answer watched.
  core::Result<void> hand_over(const QUrl& u, OpenFailure message) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Success here means only that a launcher was found: whether it worked is known later, and
    // then only the listener hears of it.
    if (const QString launcher = QStandardPaths::findExecutable("xdg-open"); !launcher.isEmpty()) {
      watch_launcher(launcher, u.toString(QUrl::FullyEncoded), std::move(message));
      return {};
    }
#endif
    if (!QDesktopServices::openUrl(u)) return refused(message);
    return {};
  }
  // The launcher says with its exit status whether a program took the address. One that is still
  // running after a few seconds is a browser it waits for: how that one ends says nothing.
  void watch_launcher(const QString& launcher, const QString& target, OpenFailure message) {
    // Owned by the application rather than the opener, so the watch goes on if the opener is
    // destroyed first.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const auto started = std::chrono::steady_clock::now();
    const auto listener = open_failed_listener();
    // Captures the listener and message by value and not `this`, for the same reason.
    const auto tell = [listener, message = std::move(message)] {
      if (listener && *listener) (*listener)(message);
    };
    // An exit code of 3 after one second is reported; the same code after eight seconds is not. A
    // crash counts like a nonzero code.
    QObject::connect(process, &QProcess::finished, process, [process, started, tell](int code, QProcess::ExitStatus status) {
      if ((status != QProcess::NormalExit || code != 0) && std::chrono::steady_clock::now() - started < std::chrono::seconds(5))
        tell();
      process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
      // A process that failed to start never emits finished, so it is reported and deleted here.
      // Other errors are left to the finished handler; handling them here too could tell the user
      // twice.
      if (error != QProcess::FailedToStart) return;
      tell();
      process->deleteLater();
    });
    // Started last, so that both handlers are connected before anything can go wrong.
    process->start(launcher, {target});
  }
};

}  // namespace

// Notifications through the desktop's notification service on the session bus.
class DBusNotifier final : public QObject, public Notifier {
  Q_OBJECT

 public:
  explicit DBusNotifier(std::string app_name) : app_name_(std::move(app_name)) {}

  // Success means the request was sent, not that the notification appeared: an error from the
  // service is only logged.
  core::Result<void> show(const SystemNotification& notification) override {
    const SystemNotification n = shown_notification(notification);
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return core::fail("no session bus for notifications");
    listen(bus);
    // The list alternates keys and labels; "default" is the click on the notification itself. One
    // action with id "open" and label "Open" gives "default", "", "open", "Open".
    QStringList actions{"default", ""};
    for (const auto& a : n.actions) actions << QString::fromStdString(a.id) << QString::fromStdString(a.label);
    const auto old = ids_.find(n.tag);
    // An id of 0 asks the service for a new notification; a known id replaces the one already
    // shown for the tag.
    const uint replaces = old == ids_.end() ? 0 : old->second;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    call << QString::fromStdString(app_name_) << replaces << QString() << QString::fromStdString(n.title)
         << QString::fromStdString(n.body) << actions << QVariantMap() << -1;
    // Asked without waiting: a slow notification service must not hold up the UI thread. The id
    // it answers is what later replaces or withdraws the notification.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    // The watcher is a child of the notifier and the notifier is the context, so an answer
    // arriving after its destruction runs nothing. The tag is copied because `n` is gone by then.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, tag = n.tag](QDBusPendingCallWatcher* w) {
      const QDBusPendingReply<uint> reply = *w;
      w->deleteLater();
      if (reply.isError()) {
        core::log::warn("notification not shown: {}", reply.error().message().toStdString());
        return;
      }
      // Withdrawn while the id was on its way: the notification is closed and its id is not
      // recorded. Erasing the mark uses it up.
      if (withdrawn_.erase(tag) > 0) {
        close(reply.value());
        return;
      }
      ids_[tag] = reply.value();
    });
    // withdraw also leaves a mark for a tag that was already closed or never shown. Without
    // clearing it, this new notification would be closed as soon as its id arrived.
    withdrawn_.erase(n.tag);
    return {};
  }

  void withdraw(const std::string& tag) override {
    auto it = ids_.find(tag);
    if (it == ids_.end()) {
      // Still on its way: it is closed as soon as its id arrives.
      withdrawn_.insert(tag);
      return;
    }
    close(it->second);
    ids_.erase(it);
  }

 private Q_SLOTS:
  // Turns the service's id back into the caller's tag. Ids not in the map are ignored, and a click
  // on the notification itself is passed on without an action.
  void on_action(uint id, const QString& key) {
    for (const auto& [tag, nid] : ids_)
      if (nid == id) {
        // Copied because a handler that withdraws this notification erases the map entry `tag`
        // refers to. Returning right after the call keeps the loop from going on over a changed
        // map.
        const std::string t = tag;
        std::optional<std::string> action;
        if (key != "default") action = key.toStdString();
        activated({t, action});
        return;
      }
  }
  void on_closed(uint id, uint) {
    // Once the id is forgotten, the next show with that tag starts a new notification instead of
    // replacing a closed one.
    std::erase_if(ids_, [id](const auto& e) { return e.second == id; });
  }

 private:
  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";
  static constexpr const char* kInterface = "org.freedesktop.Notifications";
  // The service's answers about the notifications shown, listened for from the first one on
  // (before it is sent, so no answer about it can come first): a start has the session bus
  // connected on another thread and waits for none of it.
  void listen(QDBusConnection& bus) {
    // exchange gives the old value, so only the first call connects; connecting again would
    // deliver each signal twice.
    if (std::exchange(listening_, true)) return;
    bus.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(on_action(uint, QString)));
    bus.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(on_closed(uint, uint)));
  }
  static void close(uint id) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification");
    call << id;
    // Sent without waiting for a reply, so withdrawing does not hold up the caller.
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
  }
  std::string app_name_;
  // Tag to service id, for notifications whose id has arrived and which have been neither closed
  // nor withdrawn.
  std::map<std::string, uint> ids_;
  // Tags withdrawn while no id was known for them.
  std::set<std::string> withdrawn_;
  bool listening_ = false;
};

namespace {

// One value of the desktop portal's settings, unwrapped from its variant (twice by older
// portals); none when no portal answers.
std::optional<QVariant> read_portal_setting(const QString& space, const QString& key) {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                     "org.freedesktop.portal.Settings", "Read");
  call << space << key;
  // Blocks the calling thread for up to half a second for each setting read.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  QVariant v = reply.arguments().front();
  // Each pass peels one variant layer, so single and double wrapping both end at the plain value.
  while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
    v = qvariant_cast<QDBusVariant>(v).variant();
  return v;
}

// The portal's settings as the motion reading takes them.
std::optional<DesktopSetting> portal_setting(const std::string& space, const std::string& key) {
  const auto v = read_portal_setting(QString::fromStdString(space), QString::fromStdString(key));
  if (!v) return std::nullopt;
  // Tested before the number conversion, since a QVariant bool also converts to a double: true
  // would become 1.0, and read_motion_settings would no longer recognise the animation switch.
  if (v->userType() == QMetaType::Bool) return DesktopSetting{v->toBool()};
  bool ok = false;
  const double number = v->toDouble(&ok);
  if (!ok) return std::nullopt;
  return DesktopSetting{number};
}

// The desktop portal's appearance settings when a portal answers; the palette otherwise.
class QtSystemLook final : public SystemLook {
 public:
  // Scheme 1 is dark and 2 is light. For any other value, including the 0 kept when no portal
  // answers, the palette's window colour decides: a lightness below one half counts as dark.
  bool dark() const override {
    load();
    if (scheme_ == 1) return true;
    if (scheme_ == 2) return false;
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
  }
  std::optional<Hsla> accent_color() const override {
    load();
    return accent_;
  }

 private:
  void load() const {
    if (loaded_) return;
    // Set before the reads, so a portal that does not answer is not waited for again. Changes made
    // on the desktop later are not picked up by this object.
    loaded_ = true;
    if (auto v = read_portal_setting("org.freedesktop.appearance", "color-scheme")) scheme_ = v->toUInt();
    if (auto v = read_portal_setting("org.freedesktop.appearance", "accent-color");
        v && v->userType() == qMetaTypeId<QDBusArgument>()) {
      const QDBusArgument arg = qvariant_cast<QDBusArgument>(*v);
      // A component left unread stays at -1, which accent_from turns into no colour.
      double r = -1, g = -1, b = -1;
      arg.beginStructure();
      arg >> r >> g >> b;
      arg.endStructure();
      accent_ = accent_from(r, g, b);
    }
  }
  mutable bool loaded_ = false;
  mutable uint scheme_ = 0;
  mutable std::optional<Hsla> accent_;
};

}  // namespace

// Stops at the first usable answer, so at most one field is set. A reduced-motion value of 0 is an
// answer too: the animation settings are then not asked.
MotionSettings read_motion_settings(const DesktopSettingsReader& read) {
  MotionSettings out;
  const auto number = [](const std::optional<DesktopSetting>& v) -> std::optional<double> {
    if (v && std::holds_alternative<double>(*v)) return std::get<double>(*v);
    return std::nullopt;
  };
  // The check for a negative value also guards the cast below, as converting a negative double to
  // an unsigned integer is undefined.
  if (const auto v = number(read("org.freedesktop.appearance", "reduced-motion")); v && *v >= 0) {
    out.reduced_motion = static_cast<std::uint32_t>(*v);
    return out;
  }
  if (const auto v = read("org.gnome.desktop.interface", "enable-animations"); v && std::holds_alternative<bool>(*v)) {
    out.enable_animations = std::get<bool>(*v);
    return out;
  }
  out.animation_speed_factor = number(read("org.kde.kdeglobals.KDE", "AnimationDurationFactor"));
  return out;
}

// Follows the order in which the settings are read. A reduced_motion of 1 gives true and 0 gives
// false; animations switched off give true; a speed factor of 0 gives true and 0.5 gives false.
std::optional<bool> reduced_motion_from(const MotionSettings& settings) {
  if (settings.reduced_motion) return *settings.reduced_motion == 1;
  if (settings.enable_animations) return !*settings.enable_animations;
  if (settings.animation_speed_factor) return *settings.animation_speed_factor <= 0;
  return std::nullopt;
}

std::optional<bool> read_desktop_reduced_motion() {
  return reduced_motion_from(read_motion_settings(portal_setting));
}

std::optional<bool> desktop_reduced_motion() {
  // The first call may block for three portal reads, up to about a second and a half.
  // Initialisation of a static is thread-safe, and an answer of none is kept as well.
  static const std::optional<bool> answer = read_desktop_reduced_motion();
  return answer;
}

std::optional<Hsla> accent_from(double r, double g, double b) {
  // Written as a test for being inside the range so that NaN, which fails both comparisons, is
  // rejected too.
  const auto unit = [](double x) { return x >= 0 && x <= 1; };
  if (!unit(r) || !unit(g) || !unit(b)) return std::nullopt;
  return to_hsla(Rgba{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1});
}

// The services are given by position, so their order must match PlatformServices. Creating them
// makes no D-Bus call: the bus is first used when a service needs it.
PlatformServices qt_services(const std::string& app_name) {
  return {std::make_shared<QtClipboard>(), std::make_shared<QtPathPrompts>(), std::make_shared<QtOpener>(),
          std::make_shared<DBusNotifier>(app_name), std::make_shared<QtSystemLook>()};
}

}  // namespace ui::platform

#include "qt_services.moc"

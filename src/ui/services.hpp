#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "ui/geometry.hpp"

// What the program asks of the operating system besides windows: the clipboard, path prompts,
// opening things, notifications. Each service is a small interface; the Qt platform gives the
// system's ones, the headless platform (tests) gives in-memory ones that record what was asked.
namespace ui {

// ---- Clipboard ----

struct ClipboardImage {
  std::string format;  // "png", "jpeg" ...
  std::string bytes;
  bool operator==(const ClipboardImage&) const = default;
};

// One entry of a clipboard item: text, an image, or paths of files the system put there.
using ClipboardEntry = std::variant<std::string, ClipboardImage, std::vector<std::filesystem::path>>;

struct ClipboardItem {
  std::vector<ClipboardEntry> entries;

  static ClipboardItem from_text(std::string text);
  // The text entries joined (none when there is none).
  std::optional<std::string> text() const;
  const ClipboardImage* image() const;
  std::vector<std::filesystem::path> paths() const;
  bool operator==(const ClipboardItem&) const = default;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void write(ClipboardItem item) = 0;
  // None when the clipboard holds nothing this program can read.
  virtual std::optional<ClipboardItem> read() const = 0;
  void write_text(std::string text);
  std::optional<std::string> read_text() const;
};

// A clipboard inside the process (tests, headless runs).
class MemoryClipboard final : public Clipboard {
 public:
  void write(ClipboardItem item) override;
  std::optional<ClipboardItem> read() const override;

 private:
  std::optional<ClipboardItem> item_;
};

// ---- Path prompts ----

struct PathPromptOptions {
  bool files = true;
  bool directories = false;
  bool multiple = false;
  // The label of the confirming button ("Add space", "Attach").
  std::optional<std::string> prompt;
};
// The chosen paths in the system's order, or none when the user cancelled.
using PathPromptAnswer = std::function<void(std::optional<std::vector<std::filesystem::path>>)>;

class PathPrompts {
 public:
  virtual ~PathPrompts() = default;
  // Shows the system's chooser without blocking; `answer` runs later on the UI thread.
  virtual void prompt_for_paths(const PathPromptOptions& options, PathPromptAnswer answer) = 0;
};

// Keeps the prompts until the test answers them, oldest first.
class FakePathPrompts final : public PathPrompts {
 public:
  struct Request {
    PathPromptOptions options;
    PathPromptAnswer answer;
  };
  void prompt_for_paths(const PathPromptOptions& options, PathPromptAnswer answer) override {
    requests_.push_back({options, std::move(answer)});
  }
  const std::vector<Request>& requests() const { return requests_; }
  // Answers the oldest open prompt; false when none is open.
  bool answer(std::optional<std::vector<std::filesystem::path>> paths);

 private:
  std::vector<Request> requests_;
};

// ---- Opening things ----

// What an opener hands to the system for `url`: only web and mail addresses (http, https and
// mailto, in any letter case) with no control character; a mail address loses its query (mail
// programs attach the files a query names). Anything else is refused with a text.
core::Result<std::string> openable_url(std::string_view url);

// What the system could not open, in plain words; for a file, also the file, which the user may
// open by hand ("… It is saved at" and the path).
struct OpenFailure {
  std::string message;
  std::optional<std::filesystem::path> file;
  // The message with the file, as one sentence.
  std::string whole() const { return file ? message + " " + file->string() + "." : message; }
};

class Opener {
 public:
  virtual ~Opener() = default;
  // In the system's web browser (or the URL's registered handler); what openable_url refuses is
  // never handed on.
  virtual core::Result<void> open_url(const std::string& url) = 0;
  // With the application the system associates with the file.
  virtual core::Result<void> open_path(const std::filesystem::path& path) = 0;
  // Shows the file selected in the system's file manager.
  virtual core::Result<void> reveal_path(const std::filesystem::path& path) = 0;

  // Told, on the UI thread, in plain words, of an address the system could not open: refused at
  // once, or given up by the desktop's launcher after `open_url` had taken it. None: nobody is.
  void on_open_failed(std::function<void(const OpenFailure& failure)> listener) {
    open_failed_ = std::make_shared<const std::function<void(const OpenFailure&)>>(std::move(listener));
  }

 protected:
  using FailureListener = std::shared_ptr<const std::function<void(const OpenFailure&)>>;
  const FailureListener& open_failed_listener() const { return open_failed_; }
  void report_open_failed(const OpenFailure& failure) const {
    if (open_failed_ && *open_failed_) (*open_failed_)(failure);
  }
  void report_open_failed(const std::string& message) const { report_open_failed(OpenFailure{message, std::nullopt}); }

 private:
  FailureListener open_failed_;
};

class FakeOpener final : public Opener {
 public:
  struct Call {
    enum class Kind : std::uint8_t { Url, Path, Reveal } kind;
    std::string target;
    bool operator==(const Call&) const = default;
  };
  core::Result<void> open_url(const std::string& url) override {
    auto openable = openable_url(url);
    if (!openable) return std::unexpected(openable.error());
    return record(Call::Kind::Url, std::move(*openable));
  }
  core::Result<void> open_path(const std::filesystem::path& p) override { return record(Call::Kind::Path, p.string()); }
  core::Result<void> reveal_path(const std::filesystem::path& p) override {
    return record(Call::Kind::Reveal, p.string());
  }
  const std::vector<Call>& calls() const { return calls_; }

 private:
  core::Result<void> record(Call::Kind k, std::string target) {
    calls_.push_back({k, std::move(target)});
    return {};
  }
  std::vector<Call> calls_;
};

// ---- System notifications ----

struct NotificationAction {
  std::string id;
  std::string label;
  bool operator==(const NotificationAction&) const = default;
};

struct SystemNotification {
  // A later notification with the same tag replaces the earlier one; `withdraw` takes it away.
  std::string tag;
  std::string title;
  std::string body;
  std::vector<NotificationAction> actions;
  bool operator==(const SystemNotification&) const = default;
};

// The user clicked a notification (`action` none) or one of its buttons.
struct NotificationActivation {
  std::string tag;
  std::optional<std::string> action;
  bool operator==(const NotificationActivation&) const = default;
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual core::Result<void> show(const SystemNotification& notification) = 0;
  virtual void withdraw(const std::string& tag) = 0;
  // Runs on the UI thread, possibly while no window is open.
  void set_activation_handler(std::function<void(const NotificationActivation&)> handler) {
    handler_ = std::move(handler);
  }

 protected:
  void activated(const NotificationActivation& a) const {
    if (handler_) handler_(a);
  }

 private:
  std::function<void(const NotificationActivation&)> handler_;
};

class FakeNotifier final : public Notifier {
 public:
  core::Result<void> show(const SystemNotification& n) override;
  void withdraw(const std::string& tag) override;
  // The notifications on screen, oldest first.
  const std::vector<SystemNotification>& shown() const { return shown_; }
  // As if the user clicked the notification or one of its buttons.
  void activate(const NotificationActivation& a) const { activated(a); }

 private:
  std::vector<SystemNotification> shown_;
};

// ---- System look ----

class SystemLook {
 public:
  virtual ~SystemLook() = default;
  virtual bool dark() const = 0;
  // The accent colour the system reports; none when it reports none.
  virtual std::optional<Hsla> accent_color() const = 0;
};

class FakeSystemLook final : public SystemLook {
 public:
  bool dark() const override { return dark_; }
  std::optional<Hsla> accent_color() const override { return accent_; }
  void set(bool dark, std::optional<Hsla> accent) {
    dark_ = dark;
    accent_ = accent;
  }

 private:
  bool dark_ = true;
  std::optional<Hsla> accent_;
};

// The services an app uses; tests swap in their own.
struct PlatformServices {
  std::shared_ptr<Clipboard> clipboard;
  std::shared_ptr<PathPrompts> path_prompts;
  std::shared_ptr<Opener> opener;
  std::shared_ptr<Notifier> notifier;
  std::shared_ptr<SystemLook> look;

  // The in-memory set.
  static PlatformServices fakes();
};

}  // namespace ui
